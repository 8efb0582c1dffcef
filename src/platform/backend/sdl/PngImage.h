#pragma once
// RGBA pictures in memory and as PNG files: screenshots, and the tests that look at them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace Tavrix::Platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top, 4 bytes a pixel

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left corner; nothing outside reads as clear.
    Color Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
        const std::uint8_t* p =
            &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    }
};

// False (and the reason in `error`) when the file cannot be written.
bool WritePng(const std::string& path, const RgbaImage& image, std::string* error = nullptr);
std::optional<RgbaImage> ReadPng(const std::string& path, std::string* error = nullptr);

}  // namespace Tavrix::Platform

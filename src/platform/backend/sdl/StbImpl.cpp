// The one place the stb single-header libraries are compiled. They are third-party C code, so our warning flags
// are relaxed for them alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wshadow"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#pragma GCC diagnostic pop

#include "platform/backend/sdl/PngImage.h"

namespace Tavrix::Platform {

// Checks the picture before handing it to stb, which takes a bare pointer and cannot tell how long
// the buffer is. A 2 by 2 picture must hold exactly 16 bytes.
bool WritePng(const std::string& path, const RgbaImage& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        if (error) *error = "the picture is empty or its size does not match its pixels";
        return false;
    }
    // The last argument is the row stride in bytes; rows are packed without padding, top row
    // first.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Every result has four channels whatever the file holds, so the pixels fit RgbaImage directly.
// Formats other than PNG fail, as their decoders are not compiled in.
std::optional<RgbaImage> ReadPng(const std::string& path, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // Asking for 4 makes stb expand grey or RGB pixels and fill in opaque alpha; `channels`
    // receives the file's own count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = std::string("cannot read ") + path + ": " + stbi_failure_reason();
        return std::nullopt;
    }
    RgbaImage image;
    image.width = w;
    image.height = h;
    // The pixels are copied into the vector because stb's buffer has to go back through its own
    // free function.
    image.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace Tavrix::Platform

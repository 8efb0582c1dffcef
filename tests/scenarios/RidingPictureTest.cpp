// What a player sees while riding, drawn for real (offscreen GL) through the application as `tavrix --screenshot`
// makes it: the town's building fronts must stand in the picture on both sides of the road.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "content/StreetScenery.h"
#include "platform/backend/sdl/PngImage.h"

namespace fs = std::filesystem;
using namespace Tavrix;
using Platform::Color;

namespace {

Color Chroma(const Color& c) {
    const float top = std::max({c.r, c.g, c.b, 1e-3f});
    return {c.r / top, c.g / top, c.b / top, 1.f};
}

// The wall colours as the toon light draws them: in the sun, in the shade and in the band between.
std::vector<Color> LitWallChromas() {
    const Color ambient{0.45f, 0.45f, 0.5f, 1.f}, sun = Color::Hex(0xfff4e0);
    const Color mid{(ambient.r + sun.r) / 2, (ambient.g + sun.g) / 2, (ambient.b + sun.b) / 2, 1.f};
    std::vector<Color> out;
    for (const Color& wall : Content::StreetWallColors()) {
        for (const Color& light : {ambient, sun, mid}) {
            const Color lit = Chroma({wall.r * light.r, wall.g * light.g, wall.b * light.b, 1.f});
            // A shade close to grey could be the road or a pavement: only clearly coloured walls count.
            if (std::max({lit.r, lit.g, lit.b}) - std::min({lit.r, lit.g, lit.b}) > 0.12f) out.push_back(lit);
        }
    }
    return out;
}

// The share of pixels of columns [x0, x1) in the upper half of the picture — the street ahead, where the fronts
// line it; the car and the ride's bubble are below — that are a building wall.
float WallShare(const Platform::RgbaImage& image, int x0, int x1, const std::vector<Color>& walls) {
    int seen = 0, wall = 0;
    for (int y = 0; y < image.height / 2; y += 2) {
        for (int x = x0; x < x1; x += 2) {
            ++seen;
            const Color c = image.Pixel(x, y);
            if (std::max({c.r, c.g, c.b}) < 0.16f) continue;
            const Color k = Chroma(c);
            for (const Color& w : walls) {
                if (std::fabs(k.r - w.r) < 0.05f && std::fabs(k.g - w.g) < 0.05f && std::fabs(k.b - w.b) < 0.05f) {
                    ++wall;
                    break;
                }
            }
        }
    }
    return seen ? static_cast<float>(wall) / static_cast<float>(seen) : 0.f;
}

int RunGame(std::vector<std::string> args, const fs::path& dataDir) {
    args.insert(args.end(), {"--headless", "--autoplay", "--data-dir", dataDir.string(), "--log-level", "off",
                             "--seed", "3"});
    App::ParseResult parsed = App::ParseCommandLine(args);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    std::ostringstream out, err;
    const int code = App::Application(parsed.options).Run(out, err);
    EXPECT_EQ(code, 0) << err.str();
    return code;
}

TEST(RidingPictureTest, TheSecondLevelsRideShowsBuildingsOnBothSidesOfTheRoad) {
    const fs::path dir = fs::temp_directory_path() / ("tavrix-riding-picture-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Level 1 played through headless, then level 2 ridden for a few seconds and drawn.
    ASSERT_EQ(RunGame({"--levels", "1"}, dir), 0);
    const std::string picture = (dir / "riding.png").string();
    ASSERT_EQ(RunGame({"--frames", "500", "--screenshot", picture}, dir), 0);
    std::string error;
    auto image = Platform::ReadPng(picture, &error);
    ASSERT_TRUE(image) << error;

    const auto walls = LitWallChromas();
    const int third = image->width / 3;
    const float left = WallShare(*image, 0, third, walls);
    const float right = WallShare(*image, image->width - third, image->width, walls);
    EXPECT_GT(left, 0.05f) << "left third: " << left << " of it building walls (picture kept in " << picture << ")";
    EXPECT_GT(right, 0.05f) << "right third: " << right << " of it building walls (picture kept in " << picture
                            << ")";
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace

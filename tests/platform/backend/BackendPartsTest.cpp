// The window backend's pieces that need no window: frame-time figures, text, the interface atlas, the geometry
// of filled and sliced images, shadow outlines, window-to-screen points and the audio device queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/AudioSystem.h"
#include "platform/backend/AtlasFixture.h"
#include "platform/backend/sdl/DesktopRunner.h"
#include "platform/backend/sdl/DynamicGeometry.h"
#include "platform/backend/sdl/FontLocator.h"
#include "platform/backend/sdl/FrameStats.h"
#include "platform/backend/sdl/SdlAudioBackend.h"
#include "platform/backend/sdl/ShadowHulls.h"
#include "platform/backend/sdl/TextLayout.h"
#include "platform/backend/sdl/UiAtlas.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderWorld.h"
#include "platform/widgets/WidgetDrawList.h"

namespace Tavrix::Testing {
namespace {

using namespace Platform;

TEST(FrameStats, PercentilesAreNearestRank) {
    struct Case {
        std::vector<double> values;
        double percent;
        double expected;
    };
    const Case cases[] = {
        {{}, 50, 0},
        {{7}, 99, 7},
        {{5, 1, 4, 2, 3}, 50, 3},
        {{5, 1, 4, 2, 3}, 100, 5},
        {{5, 1, 4, 2, 3}, 0, 1},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 90, 9},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 99, 10},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(FrameStats::Percentile(c.values, c.percent), c.expected) << c.percent;
    }
    FrameStats stats;
    for (int i = 1; i <= 100; ++i) stats.Add(i / 1000.0, i / 10000.0);
    EXPECT_DOUBLE_EQ(stats.FrameTimes().p50, 50.0);
    EXPECT_DOUBLE_EQ(stats.FrameTimes().p99, 99.0);
    EXPECT_DOUBLE_EQ(stats.FrameTimes().max, 100.0);
    EXPECT_DOUBLE_EQ(stats.CpuTimes().p90, 9.0);
}

TEST(TextDecoding, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        const char* bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"Taxi", U"Taxi"},
        {"caf\xC3\xA9", U"caf\u00E9"},
        {"\xE2\x82\xAC"
         "5",
         U"\u20AC5"},
        {"a\xFF"
         "b",
         U"a\uFFFDb"},
        {"\xE2\x82", U"\uFFFD\uFFFD"},  // cut short
        {"\xC3(", U"\uFFFD("},          // not a continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.bytes;
}

// The real interface font: its metrics decide how text lays out.
class WithAtlas : public WithSharedAtlas<::testing::Test> {};

TEST_F(WithAtlas, GlyphsAndSpritesAreInTheAtlas) {
    for (char32_t c : std::u32string(U"AZaz09$%\u00E9\u20AC\u2605")) {
        const Glyph* g = atlas->FindGlyph(c);
        ASSERT_NE(g, nullptr);
        EXPECT_GT(g->advance, 0.f);
        EXPECT_GT(g->rect.w, 0);
    }
    EXPECT_EQ(atlas->FindGlyph(U' ')->rect.w, 0);
    // A character the font lacks still draws something.
    EXPECT_NE(atlas->FindGlyph(U'\U0001F600'), nullptr);

    const RgbaImage& img = atlas->image();
    const AtlasRect& white = atlas->white();
    EXPECT_EQ(img.Pixel(white.x + 2, white.y + 2), Color::White());
    // A sprite is found by its own name; any other name is a rounded panel.
    EXPECT_NE(&atlas->FindSprite("coin"), &atlas->FindSprite("star"));
    EXPECT_EQ(&atlas->FindSprite("Whatever"), &atlas->FindSprite("panel"));
    EXPECT_GT(atlas->FindSprite("panel").border, 0.f);
}

TEST_F(WithAtlas, TextWrapsAlignsAndShrinks) {
    TextStyle style;
    style.pixelSize = 24.f;
    // Wide enough for one line.
    TextLayoutResult one = LayoutText(*atlas, U"Hold to drive", {0, 0, 1000, 100}, style);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_EQ(one.quads.size(), 11u);  // spaces have no quad

    // Narrow: words move to new lines and stay inside the box.
    TextLayoutResult narrow = LayoutText(*atlas, U"the quick brown fox jumps", {0, 0, 90, 400}, style);
    EXPECT_GE(narrow.lineCount, 3);
    for (const GlyphQuad& q : narrow.quads) EXPECT_LE(q.x1, 90.f + 2.f);
    // A word longer than the box is broken between letters rather than overflowing.
    TextLayoutResult longWord = LayoutText(*atlas, U"Supercalifragilistic", {0, 0, 60, 400}, style);
    EXPECT_GE(longWord.lineCount, 3);
    // Line breaks are kept.
    EXPECT_EQ(LayoutText(*atlas, U"one\ntwo", {0, 0, 1000, 100}, style).lineCount, 2);

    // Centred: the same space left and right; right-aligned ends at the box's edge.
    style.horizontal = TextHAlign::Center;
    style.vertical = TextVAlign::Middle;
    TextLayoutResult centred = LayoutText(*atlas, U"OK", {100, 50, 200, 80}, style);
    float left = centred.quads.front().x0 - 100.f, right = 300.f - centred.quads.back().x1;
    EXPECT_NEAR(left, right, 3.f);
    float top = centred.quads.front().y0 - 50.f, bottom = 130.f - centred.quads.front().y1;
    EXPECT_NEAR(top, bottom, 6.f);
    style.horizontal = TextHAlign::Right;
    TextLayoutResult righted = LayoutText(*atlas, U"OK", {100, 50, 200, 80}, style);
    // Glyph boxes carry the distance field's margin beyond the ink.
    const float margin = UiAtlas::kSdfPadding * style.pixelSize / UiAtlas::kBakePixels;
    EXPECT_NEAR(righted.quads.back().x1, 300.f, margin + 1.f);

    // Shrink to fit: a long string in a small box comes out smaller but inside it.
    style = TextStyle{};
    style.pixelSize = 40.f;
    style.wrap = false;
    style.shrinkToFit = true;
    TextLayoutResult shrunk = LayoutText(*atlas, U"A rather long label", {0, 0, 150, 60}, style);
    EXPECT_LT(shrunk.pixelSize, 40.f);
    EXPECT_LE(shrunk.width, 151.f);
}

// Area of the triangles a batch holds, in its x/y plane.
float Area(const DynamicBatch& batch) {
    float area = 0.f;
    for (std::size_t i = 0; i + 2 < batch.vertices.size(); i += 3) {
        const DynamicVertex& a = batch.vertices[i];
        const DynamicVertex& b = batch.vertices[i + 1];
        const DynamicVertex& c = batch.vertices[i + 2];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

WidgetDrawItem ImageItem(float x, float y, float w, float h) {
    WidgetDrawItem item;
    item.kind = WidgetDrawItem::Kind::Image;
    item.corners = {Vec2{x, y}, Vec2{x, y + h}, Vec2{x + w, y + h}, Vec2{x + w, y}};
    item.bounds = {x, y, w, h};
    item.color = item.tint = Color::White();
    return item;
}

TEST_F(WithAtlas, FilledImagesShowTheirShare) {
    WidgetGeometry geometry(*atlas, 540, 960);
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float expectedArea;  // of a 100 × 50 image
        float minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, true, 0.5f, 2500, 10, 60, 20, 70},
        {FillMethod::Horizontal, 1, true, 0.25f, 1250, 85, 110, 20, 70},
        {FillMethod::Vertical, 0, true, 0.2f, 1000, 10, 110, 20, 30},
        {FillMethod::Vertical, 1, true, 0.5f, 2500, 10, 110, 45, 70},
        {FillMethod::Radial360, 0, true, 0.25f, 1250, 10, 60, 20, 45},    // from the bottom, clockwise: lower left
        {FillMethod::Radial360, 0, false, 0.25f, 1250, 60, 110, 20, 45},  // anticlockwise: lower right
        {FillMethod::Radial360, 2, true, 0.5f, 2500, 60, 110, 20, 70},    // from the top, clockwise: the right half
        {FillMethod::Radial360, 0, true, 1.f, 5000, 10, 110, 20, 70},
    };
    for (const Case& c : cases) {
        WidgetDrawItem item = ImageItem(10, 20, 100, 50);
        item.imageType = ImageType::Filled;
        item.fillMethod = c.method;
        item.fillOrigin = c.origin;
        item.fillClockwise = c.clockwise;
        item.fillAmount = c.amount;
        DynamicBatch batch;
        geometry.Add(batch, item);
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
        EXPECT_NEAR(Area(batch), c.expectedArea, 1.f);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const DynamicVertex& v : batch.vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        EXPECT_NEAR(minX, c.minX, 0.01f);
        EXPECT_NEAR(maxX, c.maxX, 0.01f);
        EXPECT_NEAR(minY, c.minY, 0.01f);
        EXPECT_NEAR(maxY, c.maxY, 0.01f);
    }
    // Nothing to fill, nothing drawn; a Simple image ignores its fill amount.
    WidgetDrawItem empty = ImageItem(0, 0, 100, 50);
    empty.imageType = ImageType::Filled;
    empty.fillAmount = 0.f;
    DynamicBatch none;
    geometry.Add(none, empty);
    EXPECT_TRUE(none.vertices.empty());
    empty.imageType = ImageType::Simple;
    geometry.Add(none, empty);
    EXPECT_NEAR(Area(none), 5000.f, 0.5f);
}

TEST_F(WithAtlas, PanelsAreNineSlicedWithCornersKeptAtTheirSize) {
    WidgetGeometry geometry(*atlas, 540, 960);
    for (Vec2 size : {Vec2{300, 100}, Vec2{600, 200}}) {
        WidgetDrawItem item = ImageItem(0, 0, size.x, size.y);
        item.texture = "panel";
        item.canvasScale = 0.5f;
        DynamicBatch batch;
        geometry.Add(batch, item);
        ASSERT_EQ(batch.vertices.size(), 9u * 6u);
        EXPECT_NEAR(Area(batch), size.x * size.y, 1.f);
        // The first cell is the bottom-left corner: the same on screen at either size.
        float cornerX = std::max({batch.vertices[0].x, batch.vertices[1].x, batch.vertices[2].x});
        EXPECT_NEAR(cornerX, atlas->FindSprite("panel").border * 0.5f * 1.1f, 0.01f);
    }
}

TEST(ShadowOutline, ConvexHullKeepsTheOutsideOnly) {
    std::vector<Vec2> hull = ShadowHulls::ConvexHull({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}});
    ASSERT_EQ(hull.size(), 4u);
    float area = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const Vec2& a = hull[i];
        const Vec2& b = hull[(i + 1) % hull.size()];
        area += a.x * b.y - b.x * a.y;
    }
    EXPECT_NEAR(area * 0.5f, 1.f, 1e-5f);  // positive: anticlockwise
    EXPECT_LT(ShadowHulls::ConvexHull({{0, 0}, {1, 1}, {2, 2}}).size(), 3u);
}

TEST(ShadowOutline, ABoxCastsItsFootprintUnderAHighSunAndALongerShadowUnderALowOne) {
    auto mesh = std::shared_ptr<const Mesh>(Meshes::Box({2.f, 4.f, 2.f}));
    MeshDraw draw;
    draw.mesh = mesh;
    draw.world = glm::translate(Mat4(1.f), Vec3{10.f, 2.f, 0.f});
    const Color shade{0, 0, 0, 0.25f};
    ShadowHulls hulls;
    DynamicBatch overhead;
    hulls.Build({&draw}, kUp, {0, 5, -20}, {}, shade, {0, 0}, overhead);
    // Seen from above the fan lies in the x/z plane: measure it there.
    auto areaXZ = [](const DynamicBatch& b) {
        float area = 0;
        for (std::size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
            const auto& p = b.vertices[i];
            const auto& q = b.vertices[i + 1];
            const auto& r = b.vertices[i + 2];
            area += std::fabs((q.x - p.x) * (r.z - p.z) - (r.x - p.x) * (q.z - p.z)) * 0.5f;
        }
        return area;
    };
    EXPECT_NEAR(areaXZ(overhead), 4.f, 1e-3f);
    for (const DynamicVertex& v : overhead.vertices) {
        EXPECT_NEAR(v.y, 0.015f, 1e-4f);  // just above the box's foot
        EXPECT_EQ(v.mode, kShadowMode);
    }
    // A sun at 45° stretches it by the box's height; an unchanged scene reuses the outline.
    DynamicBatch slanted;
    hulls.Build({&draw}, Normalized(Vec3{1.f, 1.f, 0.f}), {0, 5, -20}, {}, shade, {0, 0}, slanted);
    EXPECT_EQ(hulls.rebuiltLastFrame(), 1);
    EXPECT_NEAR(areaXZ(slanted), 4.f + 4.f * 2.f, 1e-3f);
    DynamicBatch again;
    hulls.Build({&draw}, Normalized(Vec3{1.f, 1.f, 0.f}), {0, 5, -20}, {}, shade, {0, 0}, again);
    EXPECT_EQ(hulls.rebuiltLastFrame(), 0);
    EXPECT_EQ(again.vertices.size(), slanted.vertices.size());
    // Flat things and a sun on the horizon cast nothing.
    DynamicBatch low;
    hulls.Build({&draw}, Normalized(Vec3{1.f, 0.05f, 0.f}), {0, 5, -20}, {}, shade, {0, 0}, low);
    EXPECT_TRUE(low.vertices.empty());
    MeshDraw flat = draw;
    flat.mesh = std::shared_ptr<const Mesh>(Meshes::Plane(5.f, 5.f));
    DynamicBatch none;
    hulls.Build({&flat}, kUp, {0, 5, -20}, {}, shade, {0, 0}, none);
    EXPECT_TRUE(none.vertices.empty());
}

TEST(InterfaceFont, TheAssetsFolderComesFirstAndAMissingFontIsExplained) {
    namespace fs = std::filesystem;
    const std::string system = FindFontFile();
    ASSERT_FALSE(system.empty());
    fs::path assets = fs::path(::testing::TempDir()) / "tavrix-font-assets";
    fs::create_directories(assets / "fonts");
    fs::copy_file(system, assets / "fonts" / kUiFontFile, fs::copy_options::overwrite_existing);
    EXPECT_EQ(FindFontFile({assets.string()}), (assets / "fonts" / kUiFontFile).string());

    std::vector<std::string> candidates = FontCandidates({"/nowhere"}, "NoSuchFont.ttf");
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front(), "/nowhere/fonts/NoSuchFont.ttf");
    EXPECT_TRUE(FindFontFile({"/nowhere"}, "NoSuchFont.ttf").empty());
    std::string message = MissingFontMessage(candidates, "NoSuchFont.ttf");
    EXPECT_NE(message.find("NoSuchFont.ttf"), std::string::npos);
    EXPECT_NE(message.find("/usr/share/fonts/truetype/dejavu/NoSuchFont.ttf"), std::string::npos);
    EXPECT_NE(message.find("fonts-dejavu-core"), std::string::npos);
    fs::remove_all(assets);
}

TEST(WindowPoints, TopLeftPointsBecomeBottomLeftPixels) {
    struct Case {
        Vec2 point, window, drawable, expected;
    };
    const Case cases[] = {
        {{0, 0}, {540, 960}, {540, 960}, {0, 960}},
        {{100, 200}, {540, 960}, {540, 960}, {100, 760}},
        {{540, 960}, {540, 960}, {540, 960}, {540, 0}},
        {{100, 200}, {540, 960}, {1080, 1920}, {200, 1520}},  // a high-DPI screen: two pixels a point
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopRunner::WindowToScreen(c.point, c.window, c.drawable), c.expected);
}

TEST(AudioDevice, QueuesWithACushionAndHoldsWhenPaused) {
    // SDL's dummy driver plays into nothing at the real rate: the queue logic is what is tested.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlAudioBackend device;
    std::string error;
    if (!device.Open(&error)) GTEST_SKIP() << "no audio driver at all here: " << error;
    EXPECT_TRUE(device.WantsSamples());
    std::vector<float> frame(735, 0.25f);
    device.QueueSamples(frame.data(), static_cast<int>(frame.size()));
    // Ran dry at the start: a cushion of silence went first.
    EXPECT_EQ(device.underruns(), 1);
    EXPECT_GE(device.QueuedSamples(), 735);
    EXPECT_LE(device.QueuedSamples(),
              735 + static_cast<int>(SdlAudioBackend::kCushionSeconds * static_cast<float>(device.sampleRate())) + 1);
    // Far ahead of the picture: the backlog is dropped rather than left to lag.
    std::vector<float> second(device.sampleRate(), 0.f);
    device.QueueSamples(second.data(), static_cast<int>(second.size()));
    device.QueueSamples(frame.data(), static_cast<int>(frame.size()));
    EXPECT_LE(device.QueuedSamples(), 735 + 1);
    // The game's pause and the window's focus both hold the device; it plays again only when neither does.
    device.SetPaused(true);
    EXPECT_FALSE(device.WantsSamples());
    EXPECT_EQ(device.QueuedSamples(), 0);
    device.SetFocusPaused(true);
    device.SetPaused(false);
    EXPECT_FALSE(device.WantsSamples());
    device.SetFocusPaused(false);
    EXPECT_TRUE(device.WantsSamples());
    device.Close();
    EXPECT_FALSE(device.WantsSamples());
}

}  // namespace
}  // namespace Tavrix::Testing

// The interface atlas's drawn sprites: every name the content gives an image or a world sprite draws a shape of
// its own (never the plain panel by mistake), and the shapes themselves are whole and distinct. Each run also
// leaves two sheets in the temp dir to look at: every atlas sprite, and every content sprite in its own colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>

#include "content/Content.h"
#include "content/LevelBuilder.h"
#include "platform/backend/AtlasFixture.h"
#include "platform/backend/sdl/FontLocator.h"
#include "platform/backend/sdl/UiAtlas.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/widgets/Sprite.h"
#include "support/TestWorld.h"

namespace Tavrix::Testing {
namespace {

using namespace Platform;
namespace fs = std::filesystem;

std::string AssetsDir() { return TAVRIX_SOURCE_ASSETS; }

// A sheet of sprites drawn the way the backend's shader draws them: distance fields as a smooth edge in the
// tint, pictures multiplied by it.
class Sheet {
public:
    Sheet(int columns, int cell) : columns(columns), cell(cell) {}

    void Add(const UiAtlas& atlas, const AtlasSprite& sprite, Color tint, Color background) {
        const int index = count++;
        const int ox = (index % columns) * cell, oy = (index / columns) * cell;
        Grow(oy + cell);
        const RgbaImage& src = atlas.image();
        const float fit = static_cast<float>(cell - 8) / static_cast<float>(std::max(sprite.rect.w, sprite.rect.h));
        const float scale = std::min(fit, 1.f);
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                Color out = background;
                const float sx = (static_cast<float>(x) - static_cast<float>(cell) * 0.5f) / scale +
                                 static_cast<float>(sprite.rect.w) * 0.5f;
                const float sy = (static_cast<float>(y) - static_cast<float>(cell) * 0.5f) / scale +
                                 static_cast<float>(sprite.rect.h) * 0.5f;
                if (sx >= 0 && sy >= 0 && sx < static_cast<float>(sprite.rect.w) &&
                    sy < static_cast<float>(sprite.rect.h)) {
                    const Color t =
                        src.Pixel(sprite.rect.x + static_cast<int>(sx), sprite.rect.y + static_cast<int>(sy));
                    Color c = tint;
                    if (sprite.sdf) {
                        c.a *= std::clamp((t.a - 0.5f) * 16.f * scale + 0.5f, 0.f, 1.f);
                    } else {
                        c = {t.r * tint.r, t.g * tint.g, t.b * tint.b, t.a * tint.a};
                    }
                    out = {c.r * c.a + out.r * (1 - c.a), c.g * c.a + out.g * (1 - c.a), c.b * c.a + out.b * (1 - c.a),
                           1.f};
                }
                std::uint8_t* p =
                    &image.rgba[(static_cast<std::size_t>(oy + y) * static_cast<std::size_t>(image.width) +
                                 static_cast<std::size_t>(ox + x)) *
                                4];
                p[0] = static_cast<std::uint8_t>(std::lround(out.r * 255.f));
                p[1] = static_cast<std::uint8_t>(std::lround(out.g * 255.f));
                p[2] = static_cast<std::uint8_t>(std::lround(out.b * 255.f));
                p[3] = 255;
            }
        }
    }

    std::string Write(const std::string& file) const {
        const std::string path = (fs::path(::testing::TempDir()) / file).string();
        std::string error;
        EXPECT_TRUE(WritePng(path, image, &error)) << error;
        std::cout << "sprite sheet: " << path << "\n";
        return path;
    }

private:
    void Grow(int height) {
        if (height <= image.height) return;
        image.width = columns * cell;
        image.height = height;
        image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 96);
    }

    int columns, cell, count = 0;
    RgbaImage image;
};

class AtlasIcons : public WithSharedAtlas<TestWorld> {};

TEST_F(AtlasIcons, EverySpriteTheContentNamesIsDrawn) {
    {
        ScopedLogCapture quiet;
        ASSERT_EQ(Content::Install(engine(), AssetsDir()), "");
    }
    const Content::ContentCatalog* catalog = Content::InstalledCatalog(engine());
    ASSERT_NE(catalog, nullptr);
    // Levels are built when first asked for; their road markings are world sprites.
    for (const auto& level : catalog->levels) {
        ASSERT_NE(Resources::LoadTemplate(Content::LevelTemplateName(level.number)), nullptr) << level.number;
    }

    // Images draw a sprite's texture.
    Sheet sheet(8, 136);
    std::vector<Sprite*> sprites = Resources::Store().All<Sprite>();
    ASSERT_FALSE(sprites.empty());
    for (const Sprite* s : sprites) {
        if (s->texture.empty()) continue;
        EXPECT_NE(atlas->SpriteNameFor(s->texture), "") << s->name << " (" << s->texture << ") falls back to the panel";
        sheet.Add(*atlas, atlas->FindSprite(s->texture), s->color, Color::Hex(0x8d99ae));
    }
    sheet.Write("tavrix-content-sprites.png");

    // Every sprite an interface image names is one of those.
    std::function<void(const Content::WidgetNode&)> named = [&](const Content::WidgetNode& n) {
        if (!n.sprite.empty()) {
            EXPECT_NE(Resources::Store().Find<Sprite>(n.sprite), nullptr) << n.name << ": " << n.sprite;
        }
        for (const auto& c : n.children) named(c);
    };
    named(catalog->interface.layout);

    // World sprites are drawn by the sprite's name: it must show what an image of that sprite would.
    int worldSprites = 0;
    for (ObjectTemplate* tmpl : Resources::Store().AllTemplates()) {
        for (const SpriteRenderer* r : tmpl->root().GetComponentsInChildren<SpriteRenderer>(true)) {
            if (r->sprite.empty()) continue;
            ++worldSprites;
            const std::string_view drawn = atlas->SpriteNameFor(r->sprite);
            EXPECT_NE(drawn, "") << r->sprite << " in " << tmpl->root().name << " falls back to the panel";
            if (const Sprite* s = Resources::Store().Find<Sprite>(r->sprite); s && !s->texture.empty()) {
                EXPECT_EQ(drawn, atlas->SpriteNameFor(s->texture)) << r->sprite;
            }
        }
    }
    EXPECT_GT(worldSprites, 0);
}

TEST_F(AtlasIcons, ASpriteIsFoundByItsExactName) {
    struct Case {
        const char* name;
        const char* sprite;  // empty: the panel
    };
    const Case cases[] = {
        {"coin", "coin"},
        {"speakeroff", "speakeroff"},
        {"city", "city"},
        {"pedestriancrossing", "pedestriancrossing"},
        // Near misses are not guessed at: they show as the panel.
        {"Coin", ""},
        {"icon:coin", ""},
        {"CoinImage", ""},
        {"Whatever", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(atlas->SpriteNameFor(c.name), c.sprite) << c.name;
        const std::string expected = *c.sprite ? c.sprite : "panel";
        EXPECT_EQ(&atlas->FindSprite(c.name), &atlas->FindSprite(expected)) << c.name;
    }
}

TEST_F(AtlasIcons, DrawnSpritesAreWholeAndDistinct) {
    const RgbaImage& img = atlas->image();
    Sheet sheet(8, 264);
    const std::vector<std::string> names = atlas->spriteNames();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const AtlasSprite& s = atlas->FindSprite(name);
        sheet.Add(*atlas, s, Color::White(), Color::Hex(0x5c6175));
        // Something is drawn.
        int inside = 0;
        for (int y = 0; y < s.rect.h; ++y) {
            for (int x = 0; x < s.rect.w; ++x) inside += img.Pixel(s.rect.x + x, s.rect.y + y).a > 0.5f ? 1 : 0;
        }
        EXPECT_GT(inside, 0);
        // Nothing is cut off at the cell's edge (sliced panels and the solid square fill theirs by design).
        if (s.border == 0.f && name != "square") {
            float edge = 0.f;
            for (int i = 0; i < s.rect.w; ++i) {
                edge = std::max(
                    {edge, img.Pixel(s.rect.x + i, s.rect.y).a, img.Pixel(s.rect.x + i, s.rect.y + s.rect.h - 1).a});
            }
            for (int i = 0; i < s.rect.h; ++i) {
                edge = std::max(
                    {edge, img.Pixel(s.rect.x, s.rect.y + i).a, img.Pixel(s.rect.x + s.rect.w - 1, s.rect.y + i).a});
            }
            EXPECT_LT(edge, 0.5f);
        }
    }
    sheet.Write("tavrix-atlas-sprites.png");

    // No two sprites are the same drawing (a name wired to a copy of another shape).
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            const AtlasRect& a = atlas->FindSprite(names[i]).rect;
            const AtlasRect& b = atlas->FindSprite(names[j]).rect;
            if (a.w != b.w || a.h != b.h) continue;
            int differing = 0;
            for (int y = 0; y < a.h; ++y) {
                for (int x = 0; x < a.w; ++x) {
                    const Color p = img.Pixel(a.x + x, a.y + y), q = img.Pixel(b.x + x, b.y + y);
                    const bool coverage = (p.a > 0.5f) != (q.a > 0.5f);
                    const bool colour = p.a > 0.5f && q.a > 0.5f &&
                                        std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.25f;
                    differing += coverage || colour ? 1 : 0;
                }
            }
            EXPECT_GT(differing, a.w * a.h / 50) << names[i] << " looks like " << names[j];
        }
    }
}

// The sprites are shaded on several threads: a second build must give the very same texture, texel for texel.
TEST_F(AtlasIcons, EveryBuildGivesTheSameTexture) {
    UiAtlas again;
    std::string error;
    ASSERT_TRUE(again.Build(FindFontFile(), &error)) << error;
    ASSERT_EQ(again.image().width, atlas->image().width);
    ASSERT_EQ(again.image().height, atlas->image().height);
    const auto& a = atlas->image().rgba;
    const auto& b = again.image().rgba;
    const auto [first, second] = std::mismatch(a.begin(), a.end(), b.begin());
    EXPECT_TRUE(first == a.end()) << "texel " << (first - a.begin()) / 4 << " differs";
}

}  // namespace
}  // namespace Tavrix::Testing

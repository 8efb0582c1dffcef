/*
 * Turns the laid-out widget tree into a flat list of draw items. CollectWidgetDrawItems first runs
 * the widget system's layout, then walks the canvases in draw order and, for each enabled graphic,
 * works out screen corners, clip and colour before copying what its kind (image or text) needs.
 * Items are appended as the walk meets them, so list order is paint order. Without a current
 * engine the list is empty.
 */
#include "platform/widgets/WidgetDrawList.h"

#include "platform/core/Engine.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/WidgetSystem.h"
#include "platform/widgets/WidgetWalk.h"

namespace Tavrix::Platform {
namespace {

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The tint of a selectable on the same object that draws through this graphic.
Color TintOf(const SceneObject& o, const Graphic& g) {
    // The first enabled match wins, so tints of several selectables do not combine; white leaves
    // the graphic's colour as it is.
    for (const auto& c : o.components()) {
        auto* s = ComponentCast<const Selectable>(c.get());
        if (s && s->enabled() && s->TargetGraphic() == &g) return s->CurrentTint();
    }
    return Color::White();
}

}  // namespace

std::vector<WidgetDrawItem> CollectWidgetDrawItems() {
    std::vector<WidgetDrawItem> items;
    if (!Engine::HasCurrent()) return items;
    WidgetSystem& widgets = Widgets();
    widgets.Layout();
    Detail::WalkCanvases(widgets.CanvasesInDrawOrder(), [&](SceneObject& o, const Detail::WidgetWalkState& s) {
        if (s.alpha <= 0.f) return false;  // nothing below a fully transparent group shows
        auto* rt = o.GetComponent<RectTransform>();
        // Returning true keeps the walk going: an object without a rectangle draws nothing itself,
        // but its children still may.
        if (!rt) return true;
        for (const auto& c : o.components()) {
            auto* g = ComponentCast<const Graphic>(c.get());
            if (!g || !g->enabled() || g->IsDestroyPending()) continue;
            WidgetDrawItem item;
            item.source = g;
            item.object = &o;
            item.canvas = s.canvas;
            item.canvasScale = s.canvas->scaleFactor();
            Rect r = rt->rect();
            const Vec2 local[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
            // Seeded inside out so the first corner replaces both. A rectangle from (-50, -20) to
            // (50, 20), turned 90 degrees and moved to (200, 200), gets bounds (180, 150) to (220,
            // 250).
            Vec2 lo{1e30f}, hi{-1e30f};
            for (int i = 0; i < 4; ++i) {
                Vec4 p = s.matrix * Vec4(local[i], 0.f, 1.f);
                item.corners[static_cast<std::size_t>(i)] = {p.x, p.y};
                lo = glm::min(lo, Vec2{p.x, p.y});
                hi = glm::max(hi, Vec2{p.x, p.y});
            }
            item.bounds = Rect::MinMax(lo, hi);
            item.clipped = s.clipped;
            item.clip = s.clip;
            item.color = Multiply(g->color, TintOf(o, *g));
            // Group and renderer alpha fade only the alpha channel: 0.8 with a tint alpha of 0.5
            // and a group alpha of 0.5 gives 0.2.
            item.color.a *= s.alpha * g->rendererAlpha;
            if (item.color.a <= 0.f) continue;
            if (auto* image = ComponentCast<const Image>(g)) {
                item.kind = WidgetDrawItem::Kind::Image;
                item.tint = item.color;
                if (image->sprite) {
                    item.sprite = image->sprite->name;
                    item.texture = image->sprite->texture;
                    item.tint = Multiply(item.color, image->sprite->color);
                }
                item.imageType = image->type;
                item.fillMethod = image->fillMethod;
                // Other image types count as full, so a leftover fill amount of 0 cannot drop them
                // at the check below.
                item.fillAmount = image->type == ImageType::Filled ? image->fillAmount() : 1.f;
                item.fillOrigin = image->fillOrigin;
                item.fillClockwise = image->fillClockwise;
                if (item.fillAmount <= 0.f) continue;
            } else if (auto* text = ComponentCast<const Text>(g)) {
                if (text->text.empty()) continue;
                item.kind = WidgetDrawItem::Kind::Text;
                item.tint = item.color;
                item.text = text->text;
                // Pixels per canvas unit upward, so scaled and rotated labels keep their look.
                item.fontSize = static_cast<float>(text->fontSize) * glm::length(Vec3(s.matrix[1]));
                item.alignment = text->alignment;
                item.fontStyle = text->fontStyle;
                item.font = text->font;
            } else {
                // A graphic that is neither image nor text yields no item.
                continue;
            }
            items.push_back(std::move(item));
        }
        return true;
    });
    return items;
}

}  // namespace Tavrix::Platform

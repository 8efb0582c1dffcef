#pragma once
// A sprite: a named picture for images. There is no binary art: a sprite is a size, a colour and the name of a
// texture the window backend may draw (empty: a plain rectangle of the colour). Registered in Resources by name.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace Tavrix::Platform {

struct Sprite {
    std::string name;
    Vec2 size{100.f, 100.f};  // pixels, the image's native size
    Color color = Color::White();
    std::string texture;

    // Makes a sprite and registers it in the current engine's resources under `name` (replacing one of that name).
    static std::shared_ptr<const Sprite> Register(const std::string& name, Vec2 size = {100.f, 100.f},
                                                  Color color = Color::White(), std::string texture = {});
    // Null (with an error in the log) when no sprite has that name.
    static std::shared_ptr<const Sprite> Find(std::string_view name);
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace Tavrix::Platform

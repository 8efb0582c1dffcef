/*
 * Creates sprites and looks them up by name in the current engine's resource store.
 */
#include "platform/widgets/Sprite.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace Tavrix::Platform {

std::shared_ptr<const Sprite> Sprite::Register(const std::string& name, Vec2 size, Color color, std::string texture) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->size = size;
    sprite->color = color;
    sprite->texture = std::move(texture);
    // Without a current engine the sprite is still returned, but Find will not know it.
    if (Engine::HasCurrent()) Resources::Store().Add<Sprite>(name, sprite);
    return sprite;
}

std::shared_ptr<const Sprite> Sprite::Find(std::string_view name) {
    // Returns null without logging, unlike a name that is not found.
    if (!Engine::HasCurrent()) return nullptr;
    auto found = Resources::Store().FindShared<Sprite>(name);
    if (!found) Log::Error("no sprite named '", name, "'");
    return found;
}

}  // namespace Tavrix::Platform

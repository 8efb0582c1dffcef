#pragma once
// The level's data for its clients: what each one says and how each one looks. A level holds one Client per
// checkpoint, in checkpoint order; looks are shared data assets, so many clients can point at one.
#include <memory>
#include <string>

#include "platform/core/ObjectTemplate.h"
#include "platform/render/Material.h"
#include "platform/widgets/Sprite.h"

namespace Tavrix {

struct ClientProperties {
    Platform::SpritePtr clientSprite;  // portrait in the message panel
    Platform::ObjectTemplate* characterTemplate = nullptr;
    std::shared_ptr<Platform::Material> defaultMaterial;
    std::shared_ptr<Platform::Material> transparentMaterial;  // while fading out
    std::string clientAvatar;                                 // rig of the character's animation set
};

struct Client {
    std::string callMessage;   // while waiting
    std::string greetMessage;  // on boarding
    std::shared_ptr<const ClientProperties> clientProperties;
};

}  // namespace Tavrix

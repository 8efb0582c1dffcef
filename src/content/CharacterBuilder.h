#pragma once
// The people of the town as object templates: clients ("Client <look>"), pedestrians ("Pedestrian <look>") and the
// police officer ("Police"). A character stands on its feet at its origin, facing +Z:
//   child 0 Armature  the bones (hips, torso, head, arms, legs) its parts swing with;
//   child 1 Ragdoll   the body collider and the ragdoll over the bones;
//   child 2 Model     the pedestrians' animator; its child 0 the skinned mesh.
// Also the clients' looks (ClientProperties) and the animation sets they use.
#include <map>
#include <memory>
#include <string>

#include "content/ContentAssets.h"
#include "game/Client.h"
#include "platform/core/ObjectTemplate.h"

namespace Tavrix::Content {

struct CharacterTemplates {
    std::map<std::string, Platform::ObjectTemplate*> clients;      // by look
    std::map<std::string, Platform::ObjectTemplate*> pedestrians;  // by look
    Platform::ObjectTemplate* police = nullptr;
    std::map<std::string, std::shared_ptr<const ClientProperties>> clientLooks;
};

// Animation sets: "Client" (bool "Move" walks with root motion), "Pedestrian" and "PedestrianTexting" ("move" as
// trigger and bool, "jump" as bool), "Police" (triggers "stop" and "go").
void RegisterCharacterAnimations();
CharacterTemplates BuildCharacters(ContentAssets& assets);

}  // namespace Tavrix::Content

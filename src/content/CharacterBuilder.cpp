/*
 * Builds the templates for clients, pedestrians and the police officer, and registers the
 * animation sets that drive them. BuildPerson makes one skeleton, ragdoll and skinned mesh for any
 * look, and the role decides layer, tag, materials and animator. BuildCharacters runs it over the
 * table of looks and also publishes a ClientProperties record for each client. The controller
 * names given to SetController are those registered in RegisterCharacterAnimations, which Install
 * calls first.
 */
#include "content/CharacterBuilder.h"

#include "content/CharacterLooks.h"
#include "content/LowPolyMeshes.h"
#include "content/PhysicsParts.h"
#include "platform/core/Resources.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/AnimatorController.h"
#include "platform/widgets/Sprite.h"

namespace Tavrix::Content {

using namespace Platform;

namespace {

// Which bone each bone hangs from (-1: the armature itself).
constexpr int kBoneParent[kPersonBoneCount] = {-1, 0, 1, 1, 1, 0, 0};
// Indexed like kBoneParent and the result of PersonBonePositions, so a change of order has to be
// made in all three.
const char* const kBoneNames[kPersonBoneCount] = {"Hips", "Torso", "Head", "ArmL", "ArmR", "LegL", "LegR"};

enum class Role { Client, Pedestrian, Police };

ObjectTemplate& BuildPerson(const std::string& name, const CharacterLook& look, Role role, ContentAssets& assets) {
    ObjectTemplate& tmpl = Resources::Store().CreateTemplate(name);
    SceneObject& root = tmpl.root();
    root.layer = role == Role::Client ? Layers::Clients : Layers::Pedestrians;

    SceneObject& armature = root.AddChild("Armature");
    const auto positions = PersonBonePositions(look);
    std::vector<SceneObject*> bones(kPersonBoneCount, nullptr);
    // A parent must stand before its children in kBoneParent, because its pointer is read from
    // bones while the list is still being filled.
    for (int i = 0; i < kPersonBoneCount; ++i) {
        SceneObject& parent = kBoneParent[i] < 0 ? armature : *bones[static_cast<std::size_t>(kBoneParent[i])];
        SceneObject& bone = parent.AddChild(kBoneNames[i]);
        Vec3 parentAt = kBoneParent[i] < 0 ? Vec3{0.f} : positions[static_cast<std::size_t>(kBoneParent[i])];
        // The positions share one space, that of the armature, so the parent's is subtracted to
        // get a local offset: a torso at height 1.0 and a head at 1.5 give the head a local height
        // of 0.5.
        bone.transform().SetLocalPosition(positions[static_cast<std::size_t>(i)] - parentAt);
        bones[static_cast<std::size_t>(i)] = &bone;
    }

    SceneObject& ragdoll = root.AddChild("Ragdoll");
    ragdoll.layer = root.layer;
    // Pedestrians (and the officer) are what the player must not hit; a client's body only fades into the car.
    if (role != Role::Client) ragdoll.tag = "Enemy";
    AddRagdoll(ragdoll, armature, look.height, role != Role::Client);

    SceneObject& model = root.AddChild("Model");
    SceneObject& meshObject = model.AddChild("Mesh");
    auto& skin = meshObject.AddComponent<SkinnedMeshRenderer>();
    skin.mesh = PersonMesh(look, role == Role::Pedestrian);
    for (SceneObject* b : bones) skin.bones.emplace_back(&b->transform());
    // Takes the pose as it stands, so it must come after the bones have been placed and listed;
    // moving a bone between the two would shift the skin bound to it.
    skin.BindToCurrentPose();
    if (role == Role::Pedestrian) {
        // Two materials, because PersonMesh was asked for its pedestrian form above; the other
        // roles pass false and get a single material.
        skin.SetMaterials({assets.pedestrianShirts.front(), assets.white});
        auto& anim = model.AddComponent<Animator>();
        anim.SetController("Pedestrian");
        anim.applyRootMotion = false;
    } else if (role == Role::Police) {
        skin.SetMaterials({assets.white});
        // The officer's animator sits on the root, while a pedestrian's sits on Model. Clients get
        // none here.
        root.AddComponent<Animator>().SetController("Police");
    } else {
        skin.SetMaterials({assets.characterDefault});
    }
    return tmpl;
}

}  // namespace

void RegisterCharacterAnimations() {
    auto& client = AnimatorController::Register("Client");
    client.AddState("Idle", 1.2f).AddState("Walk", 0.8f, true, 1.4f);
    client.WhenBool("Move", true, "Idle", "Walk").WhenBool("Move", false, "Walk", "Idle");

    // Both sets share the same rules and differ only in the name of the walking state, so code
    // that drives a pedestrian need not know which set is in use.
    for (const char* name : {"Pedestrian", "PedestrianTexting"}) {
        auto& p = AnimatorController::Register(name);
        const bool texting = std::string(name) == "PedestrianTexting";
        p.AddState("Idle", 1.2f)
            .AddState(texting ? "WalkTexting" : "Walk", 0.8f, true, 0.f)
            .AddState("Jump", 0.6f, false);
        const std::string walk = texting ? "WalkTexting" : "Walk";
        p.OnTrigger("move", "Idle", walk);
        p.WhenBool("jump", true, "", "Jump");
        p.WhenBool("move", false, walk, "Idle");
        // Together with the trigger above, this lets either form of "move" start the walk, but
        // only the bool can end it.
        p.WhenBool("move", true, "Idle", walk);
        // A jump ends in the walk, not in Idle; if "move" is false by then, the rule above takes
        // the figure on to Idle.
        p.AfterState("Jump", walk);
    }

    auto& police = AnimatorController::Register("Police");
    police.AddState("Idle", 1.5f).AddState("Stop", 0.5f, true).AddState("Go", 1.f, true);
    police.OnTrigger("stop", "", "Stop").OnTrigger("go", "", "Go");

    auto& present = AnimatorController::Register("RewardPresent");
    // Open does not loop, so it runs for its 0.8 once and AfterState then moves on to Opened.
    present.AddState("Closed", 1.f).AddState("Open", 0.8f, false).AddState("Opened", 1.f);
    present.OnTrigger("open", "Closed", "Open").AfterState("Open", "Opened").OnTrigger("reset", "", "Closed");

    auto& card = AnimatorController::Register("DealCard");
    card.AddState("Shown", 1.f).AddState("Exit", 0.6f, false).AddState("Gone", 1.f);
    card.OnTrigger("exit", "Shown", "Exit").AfterState("Exit", "Gone").OnTrigger("reset", "", "Shown");
}

CharacterTemplates BuildCharacters(ContentAssets& assets) {
    CharacterTemplates out;
    for (const auto& look : CharacterLooks()) {
        // The officer gets one template and skips the rest, so no client or pedestrian map holds a
        // "police" entry.
        if (look.name == "police") {
            out.police = &BuildPerson("Police", look, Role::Police, assets);
            continue;
        }
        out.clients[look.name] = &BuildPerson("Client " + look.name, look, Role::Client, assets);
        out.pedestrians[look.name] = &BuildPerson("Pedestrian " + look.name, look, Role::Pedestrian, assets);

        auto properties = std::make_shared<ClientProperties>();
        properties->clientSprite = Sprite::Register("Client " + look.name, {256, 256}, look.shirt, "portrait");
        // Must follow the line that fills out.clients, since operator[] on a missing key would
        // quietly insert a null pointer.
        properties->characterTemplate = out.clients[look.name];
        properties->defaultMaterial = assets.characterDefault;
        properties->transparentMaterial = assets.characterTransparent;
        properties->clientAvatar = "Humanoid";
        Resources::Store().Add<ClientProperties>("ClientProperties " + look.name, properties);
        // The store and this map share one record, not two copies.
        out.clientLooks[look.name] = properties;
    }
    return out;
}

}  // namespace Tavrix::Content

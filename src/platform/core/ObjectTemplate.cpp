/*
 * Copies object trees and keeps templates that are filled late. A copy takes two passes: the first
 * builds the objects and records each original with its copy in the map, the second points the
 * copied components' references through that map. A template's pending fill runs at the first
 * root() call, and the recipe kept beside it lets Release() drop the tree and have it built again.
 */
#include "platform/core/ObjectTemplate.h"

namespace Tavrix::Platform {
struct TreeCopy {
    static std::unique_ptr<SceneObject> CopyTree(const SceneObject& original, CloneMap& map) {
        auto copy = std::make_unique<SceneObject>(original.name);
        copy->tag = original.tag;
        copy->layer = original.layer;
        map.Add(&original, copy.get());
        map.Add(&original.transform(), &copy->transform());
        copy->transform().SetLocalPosition(original.transform().localPosition());
        copy->transform().SetLocalRotation(original.transform().localRotation());
        copy->transform().SetLocalScale(original.transform().localScale());
        for (const auto& c : original.components()) {
            // The new object already has a transform of its own, mapped above, so the original's
            // is not cloned.
            if (c.get() == &original.transform() || c->IsDestroyPending()) continue;
            auto cloned = c->CloneComponent();
            map.Add(c.get(), cloned.get());
            copy->AttachComponent(std::move(cloned));
        }
        for (const auto& child : original.children()) {
            if (child->IsDestroyPending()) continue;
            auto childCopy = CopyTree(*child, map);
            childCopy->parent_ = copy.get();
            copy->children_.push_back(std::move(childCopy));
        }
        copy->activeSelf_ = original.activeSelf();
        return copy;
    }

    static void RemapTree(SceneObject& copy, const CloneMap& map) {
        for (const auto& c : copy.components()) c->RemapRefs(map);
        for (const auto& child : copy.children()) RemapTree(*child, map);
    }
};

std::unique_ptr<SceneObject> CloneTree(const SceneObject& original, CloneMap& map) {
    auto copy = TreeCopy::CopyTree(original, map);
    copy->RefreshActiveInHierarchy();
    // Remapping waits for the whole tree, since a component may refer to an object copied after
    // it.
    TreeCopy::RemapTree(*copy, map);
    return copy;
}

ObjectTemplate::ObjectTemplate(std::string name) : root_(std::make_unique<SceneObject>(std::move(name))) {}

SceneObject& ObjectTemplate::root() const {
    if (pendingFill_) {
        // Moved out first: the fill sees a template that counts as filled, so a stray lookup cannot recurse.
        auto fill = std::move(pendingFill_);
        // A moved-from function may still test as set, so it is cleared by hand.
        pendingFill_ = nullptr;
        fill(*root_);
    }
    return *root_;
}

void ObjectTemplate::FillOnFirstUse(std::function<void(SceneObject& root)> fill) {
    pendingFill_ = fill;
    recipe_ = std::move(fill);
}

void ObjectTemplate::Modify(std::function<void(SceneObject& root)> edit) {
    if (recipe_) {
        // Edits nest in call order: after two calls the recipe runs fill, first edit, second edit.
        // An edit therefore runs again on each rebuild and must bear repeating.
        recipe_ = [fill = recipe_, edit](SceneObject& root) {
            fill(root);
            edit(root);
        };
    }
    if (!pendingFill_) {
        edit(*root_);
        return;
    }
    pendingFill_ = [fill = std::move(pendingFill_), edit = std::move(edit)](SceneObject& root) {
        fill(root);
        edit(root);
    };
}

bool ObjectTemplate::Release() {
    // An unfilled tree has nothing to drop, and one without a recipe could not be rebuilt.
    if (pendingFill_ || !recipe_) return false;
    // The old tree dies here, so references obtained from root() end with it.
    root_ = std::make_unique<SceneObject>(root_->name);
    pendingFill_ = recipe_;
    return true;
}
ObjectTemplate::~ObjectTemplate() = default;

}  // namespace Tavrix::Platform

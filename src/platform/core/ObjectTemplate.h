#pragma once
// Templates: prototype object trees registered by name, copied whole by Instantiate.
//
// A copy gets a copy of every component (through its copy constructor); every Ref that pointed inside the
// original tree is moved to the matching object of the copy (each component lists its references in RemapRefs).
// References to objects outside the tree are kept as they are. Data written into a template is seen by every
// later copy and by everyone who reads the template.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Platform {

class CloneMap {
public:
    void Add(const Object* original, Object* copy) { map[original] = copy; }
    Object* Find(const Object* original) const {
        auto it = map.find(original);
        return it == map.end() ? nullptr : it->second;
    }

    template <class T>
    void Remap(Ref<T>& ref) const {
        if (T* target = ref.Get()) {
            if (Object* copy = Find(static_cast<const Object*>(target))) ref = Ref<T>(static_cast<T*>(copy));
        }
    }
    template <class T>
    void Remap(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) Remap(r);
    }

private:
    std::unordered_map<const Object*, Object*> map;
};

// A deep copy of a tree, outside any scene, with its internal references remapped.
std::unique_ptr<SceneObject> CloneTree(const SceneObject& original, CloneMap& map);

class ObjectTemplate {
public:
    explicit ObjectTemplate(std::string name);
    ~ObjectTemplate();
    ObjectTemplate(const ObjectTemplate&) = delete;
    ObjectTemplate& operator=(const ObjectTemplate&) = delete;

    const std::string& name() const { return root_->name; }
    // The tree; a template declared with FillOnFirstUse is filled here the first time anyone asks.
    SceneObject& root() const;
    template <class T>
    T* GetComponent() const {
        return root().GetComponent<T>();
    }

    // Content with many large templates (a whole town per level) declares them all at start-up and builds only
    // those a run uses. `fill` receives the empty root; it must not ask for this template itself.
    void FillOnFirstUse(std::function<void(SceneObject& root)> fill);
    bool filled() const { return !pendingFill_; }
    // Changes the template: at once when it is built, else right after its fill (so an edit does not build it).
    // A template that is released and built again gets every edit again.
    void Modify(std::function<void(SceneObject& root)> edit);
    // Drops the built tree of a template declared with FillOnFirstUse, to be built again (fill and edits) the next
    // time anyone asks: for content too large to keep every piece a long run has used. Copies already made are
    // not touched; pointers into the template's own tree (root(), GetComponent) end here. False when there is
    // nothing to drop or no fill to build it again with.
    bool Release();

private:
    std::unique_ptr<SceneObject> root_;
    mutable std::function<void(SceneObject&)> pendingFill_;
    std::function<void(SceneObject&)> recipe_;  // the fill and every edit since, for a rebuild after Release
};

}  // namespace Tavrix::Platform

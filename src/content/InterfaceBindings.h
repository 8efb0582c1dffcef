#pragma once
// The interface of a game scene, as the scene builder laid it out: every element the interface manager has a field
// for, by that field's name. The manager binds its fields from here (Object("startButton"), Get<Image>("...")),
// so the layout can change without touching the manager, and a field with no element is easy to spot
// (Missing()). Lists of elements (the stars, the progression markers, a car category's pages) are stored under
// the field name with an index: "stars[0]".
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectTemplate.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Content {

class InterfaceBindings : public Platform::ComponentOf<InterfaceBindings> {
public:
    void Bind(const std::string& field, Platform::SceneObject& object);
    Platform::SceneObject* Object(const std::string& field) const;
    template <class T>
    T* Get(const std::string& field) const {
        Platform::SceneObject* o = Object(field);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // The elements of a list field in order: "stars" gives stars[0], stars[1], ...
    std::vector<Platform::SceneObject*> List(const std::string& field) const;
    bool Has(const std::string& field) const { return Object(field) != nullptr; }
    // Of the given field names, those that have no live element.
    std::vector<std::string> Missing(const std::vector<std::string>& fields) const;
    std::vector<std::string> Fields() const;

    void RemapRefs(const Platform::CloneMap& map) override;

private:
    std::map<std::string, Platform::Ref<Platform::SceneObject>> fields_;
};

}  // namespace Tavrix::Content

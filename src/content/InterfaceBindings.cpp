/*
 * Keeps interface elements in a map from field name to reference and answers lookups from it. List
 * fields live under indexed names, so both the list and the missing check build on the single-name
 * lookup.
 */
#include "content/InterfaceBindings.h"

namespace Tavrix::Content {

void InterfaceBindings::Bind(const std::string& field, Platform::SceneObject& object) { fields_[field] = &object; }

Platform::SceneObject* InterfaceBindings::Object(const std::string& field) const {
    auto it = fields_.find(field);
    return it == fields_.end() ? nullptr : it->second.Get();
}

// Stops at the first index without an element: with stars[0] and stars[2] bound, only stars[0] is
// returned.
std::vector<Platform::SceneObject*> InterfaceBindings::List(const std::string& field) const {
    std::vector<Platform::SceneObject*> out;
    for (int i = 0;; ++i) {
        Platform::SceneObject* o = Object(field + "[" + std::to_string(i) + "]");
        if (!o) break;
        out.push_back(o);
    }
    return out;
}

// A list field counts as present once its [0] element is found.
std::vector<std::string> InterfaceBindings::Missing(const std::vector<std::string>& fields) const {
    std::vector<std::string> out;
    for (const auto& f : fields) {
        if (!Has(f) && List(f).empty()) out.push_back(f);
    }
    return out;
}

std::vector<std::string> InterfaceBindings::Fields() const {
    std::vector<std::string> out;
    for (const auto& [name, ref] : fields_) out.push_back(name);
    return out;
}

void InterfaceBindings::RemapRefs(const Platform::CloneMap& map) {
    for (auto& [name, ref] : fields_) map.Remap(ref);
}

}  // namespace Tavrix::Content

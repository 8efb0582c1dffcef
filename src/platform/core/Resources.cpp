#include "platform/core/Resources.h"

#include "platform/core/Engine.h"

namespace Tavrix::Platform {

ObjectTemplate& ResourceStore::CreateTemplate(const std::string& name) {
    auto& slot = templates[name];
    slot = std::make_unique<ObjectTemplate>(name);
    return *slot;
}

ObjectTemplate* ResourceStore::FindTemplate(std::string_view name) const {
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second.get();
}

std::vector<ObjectTemplate*> ResourceStore::AllTemplates() const {
    std::vector<ObjectTemplate*> out;
    for (auto& [name, t] : templates) out.push_back(t.get());
    return out;
}

void ResourceStore::UnloadUnusedAssets() {
    // Everything here is registered by name and may be loaded by name again, so nothing is released; generated
    // meshes and clips are small. The request is counted so tests can see the game asked at the right moment.
    ++unloadRequests_;
}

void ResourceStore::Clear() {
    templates.clear();
    assets.clear();
}

ResourceStore& Resources::Store() { return Engine::Current().resources(); }
ObjectTemplate* Resources::LoadTemplate(std::string_view name) { return Store().FindTemplate(name); }
void Resources::UnloadUnusedAssets() { Store().UnloadUnusedAssets(); }

}  // namespace Tavrix::Platform

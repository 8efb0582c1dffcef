#pragma once
// Resources by name: object templates, and assets of any type (materials, sprites, clips, meshes) that the
// facilities and the content register. Owned by the current engine.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/ObjectTemplate.h"

namespace Tavrix::Platform {

class ResourceStore {
public:
    ObjectTemplate& CreateTemplate(const std::string& name);
    ObjectTemplate* FindTemplate(std::string_view name) const;
    std::vector<ObjectTemplate*> AllTemplates() const;

    template <class T>
    T& Add(const std::string& name, std::shared_ptr<T> asset) {
        T& ref = *asset;
        assets[std::type_index(typeid(T))][name] = std::move(asset);
        return ref;
    }
    template <class T>
    T* Find(std::string_view name) const {
        auto byType = assets.find(std::type_index(typeid(T)));
        if (byType == assets.end()) return nullptr;
        auto it = byType->second.find(std::string(name));
        return it == byType->second.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    std::shared_ptr<T> FindShared(std::string_view name) const {
        auto byType = assets.find(std::type_index(typeid(T)));
        if (byType == assets.end()) return nullptr;
        auto it = byType->second.find(std::string(name));
        return it == byType->second.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    template <class T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        auto byType = assets.find(std::type_index(typeid(T)));
        if (byType == assets.end()) return out;
        for (auto& [name, a] : byType->second) out.push_back(static_cast<T*>(a.get()));
        return out;
    }

    // Releases assets that nothing outside the store holds. Counted, so tests can see it was asked for.
    void UnloadUnusedAssets();
    int unloadRequests() const { return unloadRequests_; }
    void Clear();

private:
    std::map<std::string, std::unique_ptr<ObjectTemplate>, std::less<>> templates;
    std::map<std::type_index, std::map<std::string, std::shared_ptr<void>>> assets;
    int unloadRequests_ = 0;
};

// The current engine's store, by the names the game uses.
class Resources {
public:
    static ObjectTemplate* LoadTemplate(std::string_view name);
    template <class T>
    static T* Load(std::string_view name) {
        return Store().Find<T>(name);
    }
    static void UnloadUnusedAssets();
    static ResourceStore& Store();
};

}  // namespace Tavrix::Platform


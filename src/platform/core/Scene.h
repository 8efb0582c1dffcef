#pragma once
// A scene: a set of root objects. Objects created in a scene that is still loading stay dormant (no component is
// called) until the scene is activated.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace Tavrix::Platform {

class ObjectTemplate;

class Scene {
public:
    Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }

    SceneObject& CreateObject(std::string name);
    SceneObject& Instantiate(const ObjectTemplate& tmpl);
    SceneObject& Instantiate(const ObjectTemplate& tmpl, const Vec3& position, const Quat& rotation);
    std::vector<SceneObject*> GetRootGameObjects() const;
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

private:
    friend class SceneManager;
    friend class SceneObject;
    friend class Transform;
    friend class Engine;
    friend SceneObject& AdoptRoot(Scene& scene, std::unique_ptr<SceneObject> root);
    friend std::vector<std::unique_ptr<SceneObject>>* OwnerList(SceneObject&);

    int buildIndex_;
    std::string name_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace Tavrix::Platform

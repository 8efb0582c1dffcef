#pragma once
// Scenes by build index (0 the loading scene, 1 and 2 the game scenes), loaded in the background.
//
// A load builds the new scene one build step per frame while it stays dormant; progress climbs to 0.9. It is
// activated at the start of the first frame after that in which allowSceneActivation is true: in Single mode every
// other scene is unloaded first (its objects are destroyed, except those kept by DontDestroyOnLoad), then the new
// scene's objects wake (Awake, OnEnable), progress reaches 1, isDone turns true and sceneLoaded is raised — before
// any Start of the new objects.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/StaticEvent.h"

namespace Tavrix::Platform {

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    float progress_ = 0.f;
    bool done_ = false;
};

class SceneManager {
public:
    using BuildStep = std::function<void(Scene&)>;

    SceneManager();
    ~SceneManager();

    void RegisterScene(int buildIndex, std::string name, std::vector<BuildStep> steps);
    bool HasScene(int buildIndex) const { return registered.count(buildIndex) != 0; }
    int sceneCountInBuildSettings() const { return static_cast<int>(registered.size()); }

    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Builds and activates at the start of the next frame.
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);

    Scene& GetActiveScene() const { return *active; }
    void SetActiveScene(Scene& scene) { active = &scene; }
    Scene& dontDestroyOnLoadScene() const { return *persistent; }
    std::vector<Scene*> LoadedScenes() const;
    bool IsLoading() const { return !pending.empty(); }

    // Raised after a scene has been activated.
    StaticEvent<Scene&, LoadSceneMode> sceneLoaded;

    // The frame loop's first phase.
    void ProcessLoads();
    // Tears every scene down (engine shutdown).
    void UnloadAll();

private:
    struct Pending {
        int buildIndex;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> scene;
        std::size_t stepsDone = 0;
        bool immediate = false;
    };
    struct Registered {
        std::string name;
        std::vector<BuildStep> steps;
    };

    void Activate(Pending& p);

    std::map<int, Registered> registered;
    std::vector<std::unique_ptr<Scene>> loaded;
    std::unique_ptr<Scene> persistent;
    Scene* active = nullptr;
    std::vector<Pending> pending;
};

}  // namespace Tavrix::Platform

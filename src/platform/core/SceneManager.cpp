#include "platform/core/SceneManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"

namespace Tavrix::Platform {

SceneManager::SceneManager() {
    // Until the first scene is loaded, objects land in an untitled scene, as they do in an empty editor.
    auto untitled = std::make_unique<Scene>(-1, "Untitled");
    untitled->loaded_ = true;
    active = untitled.get();
    loaded.push_back(std::move(untitled));
    persistent = std::make_unique<Scene>(-2, "DontDestroyOnLoad");
    persistent->loaded_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(int buildIndex, std::string name, std::vector<BuildStep> steps) {
    registered[buildIndex] = Registered{std::move(name), std::move(steps)};
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    auto it = registered.find(buildIndex);
    if (it == registered.end()) {
        Log::Error("scene with build index ", buildIndex, " is not in the build");
        op->done_ = true;
        return op;
    }
    Pending p;
    p.buildIndex = buildIndex;
    p.mode = mode;
    p.op = op;
    p.scene = std::make_unique<Scene>(buildIndex, it->second.name);
    pending.push_back(std::move(p));
    return op;
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    auto op = LoadSceneAsync(buildIndex, mode);
    if (!pending.empty() && pending.back().op == op) pending.back().immediate = true;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : loaded) out.push_back(s.get());
    out.push_back(persistent.get());
    return out;
}

void SceneManager::ProcessLoads() {
    // Loads finish in the order they were asked for; a later one waits while an earlier one is held.
    while (!pending.empty()) {
        Pending& p = pending.front();
        const auto& steps = registered[p.buildIndex].steps;
        std::size_t budget = p.immediate ? steps.size() : 1;
        while (p.stepsDone < steps.size() && budget-- > 0) {
            steps[p.stepsDone](*p.scene);
            ++p.stepsDone;
        }
        p.op->progress_ = steps.empty() ? 0.9f : 0.9f * static_cast<float>(p.stepsDone) / steps.size();
        if (p.stepsDone < steps.size() || !p.op->allowSceneActivation) return;
        Pending done = std::move(p);
        pending.erase(pending.begin());
        Activate(done);
    }
}

void SceneManager::Activate(Pending& p) {
    Engine& engine = Engine::Current();
    Scene& scene = *p.scene;
    if (p.mode == LoadSceneMode::Single) {
        // Unload everything else; the persistent scene stays. Whatever an OnDestroy creates lands in the new scene.
        std::vector<std::unique_ptr<Scene>> old = std::move(loaded);
        loaded.clear();
        active = &scene;
        for (auto& s : old) {
            while (!s->roots_.empty()) engine.DestroyNow(*s->roots_.back());
        }
    }
    scene.loaded_ = true;
    loaded.push_back(std::move(p.scene));
    if (p.mode == LoadSceneMode::Single || !active) active = &scene;
    // A snapshot: a root that moves itself out of the scene while it wakes (DontDestroyOnLoad in Awake) must not
    // make the loop skip the root after it.
    std::vector<Ref<SceneObject>> roots;
    roots.reserve(scene.roots_.size());
    for (const auto& root : scene.roots_) roots.emplace_back(root.get());
    for (const Ref<SceneObject>& ref : roots) {
        SceneObject* root = ref.Get();
        if (!root) continue;
        root->RefreshActiveInHierarchy();
        if (root->activeInHierarchy()) engine.BringToLife(*root);
    }
    p.op->progress_ = 1.f;
    p.op->done_ = true;
    Log::Info("scene ", scene.buildIndex(), " (", scene.name(), ") loaded");
    sceneLoaded.Raise(scene, p.mode);
}

void SceneManager::UnloadAll() {
    Engine& engine = Engine::Current();
    pending.clear();
    for (auto& scene : loaded) {
        while (!scene->roots_.empty()) engine.DestroyNow(*scene->roots_.back());
    }
    while (!persistent->roots_.empty()) engine.DestroyNow(*persistent->roots_.back());
    loaded.clear();
    active = nullptr;
}

}  // namespace Tavrix::Platform

#include "game/LoadGame.h"

#include "game/GameController.h"
#include "game/Level.h"
#include "persistence/RemoteConfigLoader.h"
#include "persistence/SaveKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/SaveStore.h"

namespace Tavrix {

void LoadGame::Awake() {
    remoteConfigs = Platform::SaveStore::Current().Exists(SaveKeys::remoteConfigs, SaveKeys::remoteConfigsFile);
    StartSequence(LoadScene());
}

Platform::TimedSequence LoadGame::LoadScene() {
    co_await Platform::WaitSeconds{0.05f};

    Platform::SaveStore& store = Platform::SaveStore::Current();
    if (customLvl) {
        level = debugLevel;
        store.Save(SaveKeys::level, level);
    } else if (GameController* controller = GameController::Instance()) {
        level = controller->level;
    } else if (store.Exists(SaveKeys::level)) {
        level = store.Load(SaveKeys::level, level);
    }
    // Only the controller knows how many levels there are; it brings a level past the end into range and, if that
    // changes the scene, comes back here.
    if (level < 1) {
        Platform::Log::Error("level ", level, " does not exist; loading level 1");
        level = 1;
    }

    auto operation = Platform::Engine::Current().scenes().LoadSceneAsync(GameSceneForLevel(level));
    // The first launch waits for the remote values; later launches go on as soon as the scene has loaded.
    if (!remoteConfigs) operation->allowSceneActivation = false;
    while (!operation->isDone()) {
        if (Platform::Slider* slider = loadingSlider.Get()) slider->SetValue(operation->progress());
        if (RemoteConfigLoader::fetchCompleted) operation->allowSceneActivation = true;
        co_await Platform::NextFrame();
    }
}

}  // namespace Tavrix

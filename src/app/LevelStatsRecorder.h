#pragma once
// Keeps the figures of each level of a run (LevelRecord) by watching the game's own state once a frame, as the run
// reporter does, and writes each finished level as one JSON line, flushed at once so a run cut short keeps what it
// had. Used by `--level-report FILE`, which the balance report gives every game it runs.
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/LevelRecord.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"

namespace Tavrix::App {

class LevelStatsRecorder final : public Platform::EngineSystem {
public:
    // After the run reporter, so both see a level finish in the same frame.
    int Order() const override { return 1001; }
    void EndOfFrame() override;

    // False when the file cannot be written.
    bool Open(const std::string& path);
    const std::vector<LevelRecord>& records() const { return written; }

private:
    void Begin(int level, int wallet);
    void Finish(int wallet);

    std::ofstream file;
    std::vector<LevelRecord> written;
    bool recording = false;
    int recordedLevel = 0;  // the controller's level index of the record being kept
    LevelRecord current;
    int walletSeen = 0;  // the wallet at the last frame
    double simulatedStart = 0.0;
    std::chrono::steady_clock::time_point wallStart;

    // The attempt in view: its level object, whether it was set up by a revive, what has been counted of it.
    Platform::Handle levelObject;
    bool revived = false, riding = false, crashed = false, completedSeen = false;
    std::vector<bool> droppedOff;
};

}  // namespace Tavrix::App

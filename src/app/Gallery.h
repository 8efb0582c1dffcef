#pragma once
// `tavrix --gallery DIR`: a scripted session played offscreen that keeps one picture of every stage a player meets —
// loading, consent, the start menu, the tyre smoke as the car pulls away, a ride with its pickup, message and
// drop-off, a crash with the revive offer and the game-over screen, the level-complete screen, then the menus, and on
// the later levels the challenges, a car deal and a gift — in DIR/NN-name.png, and DIR/index.html showing them side
// by side with their names.
//
// The gallery acts as a player does: it taps the interface's own buttons through the input facility and lets the
// autopilot drive. A stage whose screen the game does not show (its button opens nothing yet, or the moment did not
// come in this session) is listed as missing with the reason; nothing is drawn in its place.
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/sdl/PngImage.h"

namespace Tavrix {
class GameController;
class UIManager;
}  // namespace Tavrix
namespace Tavrix::Platform {
class SceneObject;
}

namespace Tavrix::App {

class Autopilot;

class Gallery {
public:
    struct Picture {
        std::string name;   // file stem and caption, e.g. "riding"
        std::string file;   // relative to the gallery folder; empty when missing
        std::string missing;  // why there is no picture
    };

    // `autopilot` drives the rides; the gallery pauses it while it looks at screens.
    Gallery(std::string folder, Autopilot& autopilot);
    ~Gallery();
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    // Creates the folder; false with a message when it cannot be written.
    bool Prepare(std::string* error);
    // Looks at the frame just drawn (`frame` reads it only when a picture is kept). False once the script is over.
    bool AfterFrame(const std::function<Platform::RgbaImage()>& frame);
    // Marks every stage not reached as missing and writes index.html; false with a message when it cannot.
    bool Finish(std::string* error);

    const std::vector<Picture>& pictures() const { return shots; }

private:
    struct Stage;

    bool Keep(const std::string& name, const std::function<Platform::RgbaImage()>& frame);
    void Miss(const std::string& name, const std::string& why);
    bool Tap(Platform::SceneObject* button);

    std::string folder;
    Autopilot& autopilot;
    std::vector<Picture> shots;
    std::vector<Stage> script;
    std::size_t current = 0;
    double stageStarted = -1.0;  // real time the current stage began waiting
    double settleUntil = -1.0;   // a stage's moment has come; the picture is kept once its animations settle
    int pendingRelease = 0;      // frames until a tap's pointer is lifted
    bool seekingRideStarted = false;  // the ride meant to crash has begun
    bool failed = false;
    std::string writeError;
};

}  // namespace Tavrix::App

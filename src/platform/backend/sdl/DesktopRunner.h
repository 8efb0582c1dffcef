#pragma once
// Running the engine in a desktop window: the SDL window (portrait 540×960 by default, resizable, high-DPI aware,
// F11 for fullscreen) with an OpenGL 3.3 core context, the GL renderer, the audio device and the event pump that
// feeds the input facility. The application builds its engine and scenes, opens a runner on it and calls Run().
//
// Events, as a phone would deliver them: a mouse button, a touch or any key held is a finger on the screen (F11
// only toggles fullscreen); losing focus raises Engine::SendApplicationPause(true) and releases every pointer and
// key, regaining it SendApplicationPause(false); closing the window raises SendApplicationQuit and ends the loop.
//
// Works with a visible window, under Xvfb, and with no display at all (SDL's offscreen driver over EGL): a hidden
// runner falls back to the offscreen driver by itself when no other can make a window.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/FrameStats.h"
#include "platform/backend/sdl/PngImage.h"
#include "platform/core/Math.h"

namespace Tavrix::Platform {

class Engine;
class GlRenderBackend;

// What the window tells the runner, in its own words (the SDL pump translates into these, and tests can send them).
struct WindowEvent {
    enum class Kind {
        Quit,  // the window was closed
        FocusLost,
        FocusGained,
        Minimised,
        Restored,
        Resized,
        MouseDown,
        MouseUp,
        MouseMove,
        FingerDown,
        FingerMove,
        FingerUp,
        KeyDown,
        KeyUp,
        ToggleFullscreen  // F11
    };
    Kind kind = Kind::Quit;
    Vec2 position{0.f};  // mouse: window points from the top-left; fingers: 0 … 1 across the window, from the top-left
    int button = 1;      // mouse buttons 1 (left), 2 (middle), 3 (right)…
    long long finger = 0;
    int key = 0;  // key code (SDL's: printable keys are their character)
};

struct DesktopOptions {
    std::string title = "Tavrix";
    int width = 540;  // window size in points (pixels on a screen without scaling)
    int height = 960;
    bool fullscreen = false;
    bool hidden = false;  // no window on screen (screenshots, tests, benchmarks)
    bool vsync = true;
    int msaaSamples = 4;
    bool audio = true;
    // Folders that may hold fonts/DejaVuSans.ttf before the system's font folders are tried.
    std::vector<std::string> assetDirs;

    // Stop after this many frames / seconds of real time (0: no limit).
    long long frameLimit = 0;
    double secondsLimit = 0.0;
    // Frames per second to hold to when vsync is not there (or off); 0: the game's target, else 60. Negative: as
    // fast as possible.
    int maxFps = 0;
    // Every frame advances the clock by exactly 1 / fixedFps instead of the measured time (reproducible pictures
    // and benchmarks); 0 measures.
    int fixedFps = 0;

    // Writes frame `screenshotFrame` (1 = the first) to this PNG file and stops.
    std::string screenshotPath;
    long long screenshotFrame = 60;
    // Prints the frame-time percentiles when the run ends.
    bool fpsReport = false;
};

class DesktopRunner {
public:
    explicit DesktopRunner(DesktopOptions options = {});
    ~DesktopRunner();
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;

    // Makes the window, the GL context, the renderer and (when asked) the audio device, and installs them in the
    // engine's render, audio and input systems. False, with a message a person can act on, when there is no way
    // to make a GL 3.3 context or the font cannot be found.
    bool Open(Engine& engine, std::string* error);
    bool isOpen() const;

    // Runs frames until the window is closed or a limit is reached; prints the frame-time report to `report` when
    // asked. Returns 0, or 1 when a screenshot was asked for and could not be written.
    int Run(std::ostream& report);
    // One frame: events, the engine's frame (drawn and shown), the frame limiter. False once the run should end.
    bool Step();
    // Raised SendApplicationQuit (when the window was closed) and freed everything; done by the destructor too.
    void Close();

    bool quitRequested() const;
    long long framesRun() const;
    bool screenshotSaved() const;
    const FrameStats& stats() const;
    GlRenderBackend* renderer() const;
    // The frame last drawn (rows from the top).
    RgbaImage ReadFrame() const;
    // Where SDL put us: "x11", "wayland", "offscreen"…, and the GL renderer's name.
    std::string videoDriver() const;
    std::string glRenderer() const;

    // Resizes the window (in points); the drawing, the cameras and the interface follow from the next frame.
    void SetWindowSize(int width, int height);

    // What the runner does with a window event; the event pump calls this for every event SDL delivers.
    void HandleEvent(const WindowEvent& event);

    // A window point (top-left
    // origin) in a window of `windowSize` points drawn at `drawableSize` pixels, as Input's screen pixels
    // (bottom-left origin).
    static Vec2 WindowToScreen(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Tavrix::Platform

/*
 * Opens an SDL window with an OpenGL context, gives the engine its renderer and audio, and drives
 * it frame by frame. Step pumps SDL events, which Translate turns into WindowEvents and
 * HandleEvent passes to the input system, then runs one engine frame and waits out any frame rate
 * cap. Run repeats Step until a quit, a finished screenshot or a limit. Close undoes Open: the
 * backends leave the engine before the renderer is shut down, and the GL context goes last. Both
 * public entry points and SDL feed the same HandleEvent, so events can also be supplied directly.
 */
#include "platform/backend/sdl/DesktopRunner.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <ostream>
#include <thread>

#include "platform/audio/AudioSystem.h"
#include "platform/backend/sdl/DesktopServices.h"
#include "platform/backend/sdl/FontLocator.h"
#include "platform/backend/sdl/GlRenderBackend.h"
#include "platform/backend/sdl/SdlAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"

namespace Tavrix::Platform {

namespace {

// The mouse and the fingers share one set of pointer ids; fingers count from 1 so they never
// collide with the mouse.
constexpr int kMousePointer = 0;
constexpr int kFirstTouchPointer = 1;

// Counts the calling thread's CPU time only, so time asleep in the frame cap or spent by other
// threads is not included.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The steady clock does not jump when the system time is changed. Its origin is arbitrary, so only
// differences between two readings mean something.
double WallSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

// Scales window units to drawable pixels and flips y, so the origin moves from the top left to the
// bottom left. With an 800×600 window and a 1600×1200 drawable, (100, 50) becomes (200, 1200 −
// 100) = (200, 1100). An empty window size falls back to scale 1 instead of dividing by zero.
Vec2 DesktopRunner::WindowToScreen(Vec2 p, Vec2 windowSize, Vec2 drawableSize) {
    float sx = windowSize.x > 0 ? drawableSize.x / windowSize.x : 1.f;
    float sy = windowSize.y > 0 ? drawableSize.y / windowSize.y : 1.f;
    return {p.x * sx, drawableSize.y - p.y * sy};
}

// The runner's whole state, so that SDL and GL types stay within this source. `engine` is borrowed
// and is null before Open and after Close.
struct DesktopRunner::Impl {
    DesktopOptions options;
    Engine* engine = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // True once TryWindow has started SDL's video, so CloseWindow does not quit a subsystem that
    // never started.
    bool sdlVideo = false;
    std::shared_ptr<GlRenderBackend> renderer;
    std::shared_ptr<SdlAudioBackend> audio;
    std::unique_ptr<DesktopServices> services;  // rumble and the browser, while the window is open

    bool open = false;
    // `quit` ends the stepping; `quitSent` makes sure the engine hears of it once, whether the
    // quit comes from an event or from Close.
    bool quit = false;
    bool quitSent = false;
    bool minimised = false;
    // The last focus state acted on, which lets SetFocus drop repeats.
    bool focusPaused = false;
    bool vsyncActive = false;
    bool fullscreen = false;
    int drawableW = 0, drawableH = 0;
    Uint32 mouseButtons = 0;
    // SDL finger id to the pointer id given to the input system, for fingers now down.
    std::map<long long, int> fingers;
    int nextFinger = kFirstTouchPointer;

    long long frames = 0;
    double lastFrameStart = 0.0;
    double startWall = 0.0;
    bool screenshotRequested = false;
    bool screenshotDone = false;
    bool screenshotOk = false;
    FrameStats stats;

    std::string driverName, rendererName;

    // Order matters: the font is looked for before any window appears, and the renderer starts
    // only when a GL context is current. A failure in any of these undoes what was opened and
    // returns false. Audio is different: without it the run goes on silently.
    bool Open(Engine& e, std::string* error) {
        engine = &e;
        std::string fontPath = FindFontFile(options.assetDirs);
        if (fontPath.empty()) {
            if (error) *error = MissingFontMessage(FontCandidates(options.assetDirs, kUiFontFile), kUiFontFile);
            return false;
        }
        if (!OpenWindow(error)) {
            // Video is quit here, as no window was made; the renderer failure below keeps it
            // loaded for a later try.
            CloseWindow(true);
            return false;
        }
        Memory::KeepLargeBlocksOutOfHeap(Memory::kLargeBlockBytesWhileDrawing);
        renderer = std::make_shared<GlRenderBackend>();
        std::string why;
        if (!renderer->Initialise(fontPath, &why, options.msaaSamples)) {
            if (error) *error = "the renderer cannot start: " + why;
            renderer.reset();
            CloseWindow();
            return false;
        }
        // The hooks capture `this`, so the renderer must not be asked to draw once this Impl is
        // gone.
        GlRenderBackend::Hooks hooks;
        hooks.frameVisible = [this] { return !minimised; };
        hooks.drawableSize = [this](int& w, int& h) {
            w = drawableW;
            h = drawableH;
        };
        hooks.present = [this] { SDL_GL_SwapWindow(window); };
        renderer->SetHooks(std::move(hooks));
        // The size has to be known before the renderer is handed over, since the drawableSize hook
        // reads these fields.
        RefreshSize();
        e.System<RenderSystem>().SetBackend(renderer);

        services = std::make_unique<DesktopServices>();
        if (options.audio) {
            audio = std::make_shared<SdlAudioBackend>();
            std::string audioWhy;
            if (audio->Open(&audioWhy)) {
                e.System<AudioSystem>().SetBackend(audio);
            } else {
                Log::Info("audio: ", audioWhy, "; playing silent");
                audio.reset();
            }
        }
        if (!options.screenshotPath.empty())
            Log::Info("screenshot of frame ", options.screenshotFrame, " to ", options.screenshotPath);
        open = true;
        // Taken at the end of opening, so start-up time does not count towards `secondsLimit`.
        startWall = lastFrameStart = WallSeconds();
        return true;
    }

    // One attempt at a window with a 3.3 core context. On failure it leaves whatever it had made
    // in the fields, and the caller must call CloseWindow.
    bool TryWindow(std::string* error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (error) *error = std::string("SDL cannot start its video: ") + SDL_GetError();
            return false;
        }
        sdlVideo = true;
        // An extra hold on the GL library, taken once and shared by all runners. SDL counts these
        // loads, so destroying the window does not unload the driver while this one is held.
        if (!glLibraryHeld && SDL_GL_LoadLibrary(nullptr) == 0) glLibraryHeld = true;
        // SDL reads these attributes when it makes the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The scene is drawn offscreen; the window's own buffer needs no depth.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
        // Hidden wins over fullscreen, here and in the `fullscreen` field below.
        if (options.fullscreen && !options.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(1, options.width), std::max(1, options.height), flags);
        if (!window) {
            if (error) *error = std::string("SDL cannot make a window: ") + SDL_GetError();
            return false;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            if (error) *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        // Epoxy gives the version as major × 10 + minor, so 3.3 is 33. It asks the current
        // context, hence the MakeCurrent first.
        if (epoxy_gl_version() < 33) {
            if (error)
                *error = "the OpenGL context is version " + std::to_string(epoxy_gl_version()) + ", 3.3 is needed";
            return false;
        }
        fullscreen = options.fullscreen && !options.hidden;
        return true;
    }

    bool OpenWindow(std::string* error) {
        // SDL can invent touches from the mouse and mouse events from touches. Both are off, or
        // one press could reach the input system as two pointers. The third hint keeps a
        // fullscreen window up when it loses focus.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        std::string firstError;
        if (!TryWindow(&firstError)) {
            // SDL picks its video driver when the subsystem starts, so video must be fully quit
            // before another driver can be tried.
            CloseWindow(true);
            // A driver named in the environment is the user's choice: its failure is reported, not
            // replaced by the fallback.
            const char* chosen = std::getenv("SDL_VIDEODRIVER");
            // Nobody will look at a hidden window: with no display to put it on, draw offscreen (EGL).
            if (!options.hidden || (chosen && *chosen)) {
                if (error) *error = firstError;
                return false;
            }
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            std::string second;
            bool made = TryWindow(&second);
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // only this window falls back
            if (!made) {
                if (error) *error = firstError + "; with the offscreen driver: " + second;
                return false;
            }
        }
        driverName = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
        const auto* glName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const auto* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        rendererName = std::string(glName ? glName : "?") + " (" + (glVersion ? glVersion : "?") + ")";
        vsyncActive = false;
        if (options.vsync && !options.hidden) {
            // Adaptive vsync where the driver has it, else plain vsync.
            vsyncActive = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        } else {
            SDL_GL_SetSwapInterval(0);
        }
        // These drivers have no display to pace the swap, even if the interval was accepted.
        // Clearing the flag lets FrameRateCap apply its own limit.
        if (driverName == "offscreen" || driverName == "dummy") vsyncActive = false;
        Log::Info("window: ", driverName, ", ", rendererName, vsyncActive ? ", vsync" : "");
        return true;
    }

    // SDL's video and the GL driver stay loaded once a window has been made, for the rest of the process
    // (unless the window failed and another driver is to be tried): unloading them costs the next window its
    // start-up again and leaves the driver's own allocations with no module to name them by.
    static inline bool glLibraryHeld = false;

    // The context goes before its window, and the GL library before the video subsystem it was
    // loaded through. Pointers and flags are cleared, so a second call does nothing. With
    // `quitVideo` false only the window and context go.
    void CloseWindow(bool quitVideo = false) {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        if (!quitVideo) return;
        if (glLibraryHeld) SDL_GL_UnloadLibrary();
        glLibraryHeld = false;
        if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdlVideo = false;
    }

    void RefreshSize() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        // A window may report an empty drawable; the last real size is kept so that later
        // coordinate conversions have something to scale by.
        if (w <= 0 || h <= 0) return;
        drawableW = w;
        drawableH = h;
        // Rendering and input get the same size, so a pointer position lands on the pixel drawn
        // there.
        engine->System<RenderSystem>().SetScreenSize(w, h);
        engine->System<InputSystem>().SetScreenSize(w, h);
    }

    Vec2 ToScreen(Vec2 windowPoint) const {
        int ww = drawableW, wh = drawableH;
        if (window) SDL_GetWindowSize(window, &ww, &wh);
        return WindowToScreen(windowPoint, {static_cast<float>(ww), static_cast<float>(wh)},
                              {static_cast<float>(drawableW), static_cast<float>(drawableH)});
    }

    void SetFocus(bool focused) {
        bool pause = !focused;
        // Several events can tell of the same change, such as a window losing focus and the app
        // going to the background; only the first gets through.
        if (pause == focusPaused) return;
        focusPaused = pause;
        InputSystem& input = engine->System<InputSystem>();
        if (pause) {
            // The button and finger records are cleared along with the held input, because the
            // matching releases may go to another window. If they do arrive later, HandleEvent and
            // HandleFinger find no record and ignore them.
            input.ReleaseAll();
            mouseButtons = 0;
            fingers.clear();
        }
        if (audio) audio->SetFocusPaused(pause);
        engine->SendApplicationPause(pause);
    }

    void RequestQuit() {
        // Only marks the end: the window stays open until Close, and Step returns false at its
        // next check.
        quit = true;
        if (!quitSent && engine) {
            quitSent = true;
            engine->SendApplicationQuit();
        }
    }

    // SDL's events in the runner's words; false for those it does not care about.
    static bool Translate(const SDL_Event& e, WindowEvent& out) {
        using Kind = WindowEvent::Kind;
        switch (e.type) {
            case SDL_QUIT:
                out.kind = Kind::Quit;
                return true;
            case SDL_APP_WILLENTERBACKGROUND:
                out.kind = Kind::FocusLost;
                return true;
            case SDL_APP_DIDENTERFOREGROUND:
                out.kind = Kind::FocusGained;
                return true;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // SDL may send both for one resize. That is harmless, as RefreshSize just
                    // reads the size again.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        out.kind = Kind::Resized;
                        return true;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        out.kind = Kind::Minimised;
                        return true;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    // An exposed window is visible again, so it also ends the minimised state in
                    // case no restore event comes.
                    case SDL_WINDOWEVENT_EXPOSED:
                        out.kind = Kind::Restored;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.kind = Kind::FocusLost;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.kind = Kind::FocusGained;
                        return true;
                    case SDL_WINDOWEVENT_CLOSE:
                        out.kind = Kind::Quit;
                        return true;
                    default:
                        return false;
                }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches also arrive as mouse events; the finger events carry them.
                if (e.button.which == SDL_TOUCH_MOUSEID) return false;
                out.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp;
                out.position = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                out.button = e.button.button;
                return true;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
                out.kind = Kind::MouseMove;
                out.position = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
                return true;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                out.kind = e.type == SDL_FINGERDOWN ? Kind::FingerDown
                                                    : (e.type == SDL_FINGERMOTION ? Kind::FingerMove : Kind::FingerUp);
                // Unlike mouse positions, these are fractions from 0 to 1, not window units;
                // HandleFinger scales them.
                out.position = {e.tfinger.x, e.tfinger.y};
                out.finger = static_cast<long long>(e.tfinger.fingerId);
                return true;
            case SDL_KEYDOWN:
                // A held key repeats its down event; dropping the repeats leaves one KeyDown per
                // press.
                if (e.key.repeat) return false;
                out.kind = e.key.keysym.sym == SDLK_F11 ? Kind::ToggleFullscreen : Kind::KeyDown;
                out.key = static_cast<int>(e.key.keysym.sym);
                return true;
            case SDL_KEYUP:
                // The press of F11 became ToggleFullscreen, so its release is dropped too; the
                // input system would otherwise see a key go up that never went down.
                if (e.key.keysym.sym == SDLK_F11) return false;
                out.kind = Kind::KeyUp;
                out.key = static_cast<int>(e.key.keysym.sym);
                return true;
            default:
                return false;
        }
    }

    void PumpEvents() {
        SDL_Event e;
        // Empties the whole queue, so the coming frame sees all input that has arrived so far.
        while (SDL_PollEvent(&e)) {
            WindowEvent event;
            if (Translate(e, event)) HandleEvent(event);
        }
    }

    void HandleEvent(const WindowEvent& e) {
        // Events before Open or after Close have no engine to go to and are dropped.
        if (!engine) return;
        InputSystem& input = engine->System<InputSystem>();
        using Kind = WindowEvent::Kind;
        switch (e.kind) {
            case Kind::Quit:
                RequestQuit();
                break;
            case Kind::FocusLost:
                SetFocus(false);
                break;
            case Kind::FocusGained:
                SetFocus(true);
                break;
            case Kind::Minimised:
                // A hidden window must not count as minimised: the frameVisible hook would then
                // report false and the rate would drop to 20 frames a second.
                if (!options.hidden) minimised = true;
                break;
            case Kind::Restored:
                minimised = false;
                RefreshSize();
                break;
            case Kind::Resized:
                RefreshSize();
                break;
            case Kind::MouseDown: {
                // Any button down is one finger; it lifts when the last button does.
                Uint32 bit = SDL_BUTTON(std::clamp(e.button, 1, 31));
                // With left down, right down, left up, right up, the pointer is pressed at the
                // first event and released at the last. The clamp to 1 … 31 keeps the button's bit
                // inside the mask.
                if (mouseButtons == 0) input.PressPointer(kMousePointer, ToScreen(e.position));
                mouseButtons |= bit;
                break;
            }
            case Kind::MouseUp: {
                // A release without a known press, for example after SetFocus cleared the mask,
                // must not lift a pointer that is not down.
                if (mouseButtons == 0) break;
                mouseButtons &= ~SDL_BUTTON(std::clamp(e.button, 1, 31));
                if (mouseButtons == 0) input.ReleasePointer(kMousePointer, ToScreen(e.position));
                break;
            }
            case Kind::MouseMove:
                if (mouseButtons != 0) input.MovePointer(kMousePointer, ToScreen(e.position));
                break;
            case Kind::FingerDown:
            case Kind::FingerMove:
            case Kind::FingerUp:
                HandleFinger(e, input);
                break;
            case Kind::KeyDown:
                input.KeyDown(e.key);
                break;
            case Kind::KeyUp:
                input.KeyUp(e.key);
                break;
            case Kind::ToggleFullscreen:
                ToggleFullscreen();
                break;
        }
    }

    void HandleFinger(const WindowEvent& f, InputSystem& input) {
        // Fingers come in fractions of the window, from its top-left corner.
        Vec2 at{f.position.x * static_cast<float>(drawableW), (1.f - f.position.y) * static_cast<float>(drawableH)};
        // With a 1000×800 drawable, a touch at (0.25, 0.1) lands at (250, 0.9 × 800 = 720),
        // measured from the bottom left like the mouse.
        if (f.kind == WindowEvent::Kind::FingerDown) {
            if (fingers.count(f.finger)) return;
            // Each touch gets a fresh id instead of the lowest free one, so a new touch is not
            // taken for the one just lifted. The count starts again at 1 after 1000000.
            int id = nextFinger++;
            if (nextFinger > 1000000) nextFinger = kFirstTouchPointer;
            fingers[f.finger] = id;
            input.PressPointer(id, at);
            return;
        }
        auto it = fingers.find(f.finger);
        // Moves and lifts of a finger not on record are ignored, as happens when focus was lost
        // while it was down.
        if (it == fingers.end()) return;
        if (f.kind == WindowEvent::Kind::FingerMove) {
            input.MovePointer(it->second, at);
        } else {
            input.ReleasePointer(it->second, at);
            fingers.erase(it);
        }
    }

    void ToggleFullscreen() {
        if (!window || options.hidden) return;
        fullscreen = !fullscreen;
        if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::Error("window: cannot switch fullscreen: ", SDL_GetError());
            // The switch failed, so the flag goes back to match the window and the next F11 tries
            // the same change again.
            fullscreen = !fullscreen;
        }
        RefreshSize();
    }

    // Frames per second to hold to, where 0 means no cap. The first rule that fits wins:
    // minimised, then `maxFps` (negative for uncapped), then a hidden fixed-step run, then the
    // game's own target rate. Failing those, vsync does the pacing, or 60 stands in for it.
    int FrameRateCap() const {
        // Nothing is drawn while minimised, so nothing waits for vsync: idle gently instead of spinning.
        if (minimised) return 20;
        if (options.maxFps < 0) return 0;
        if (options.maxFps > 0) return options.maxFps;
        if (options.fixedFps > 0 && options.hidden) return 0;  // nobody watches: as fast as it goes
        if (Time::targetFrameRate() > 0) return Time::targetFrameRate();
        return vsyncActive ? 0 : 60;
    }

    // Runs one frame and returns whether to go on; false also when not open or already quitting.
    // Events come first so that a quit ends the run without another frame.
    bool Step() {
        if (!open || quit) return false;
        const double frameStart = WallSeconds();
        const double cpuStart = ThreadCpuSeconds();
        // The first frame has no frame before it to measure from, so it is taken as 1/60 s.
        double measured = frames == 0 ? 1.0 / 60.0 : frameStart - lastFrameStart;
        lastFrameStart = frameStart;

        PumpEvents();
        if (quit) return false;

        // With `fixedFps` the game gets the same step whatever the real time: 50 always gives 0.02
        // s. Otherwise a long stall is cut to 1 s so that the game does not leap ahead.
        const float dt = options.fixedFps > 0 ? 1.f / static_cast<float>(options.fixedFps)
                                              : static_cast<float>(std::clamp(measured, 0.0, 1.0));
        ++frames;
        RenderSystem& render = engine->System<RenderSystem>();
        long long shotFrame = std::max<long long>(1, options.screenshotFrame);
        // A run shorter than the requested frame still takes its picture: frame 100 with a limit
        // of 30 becomes frame 30.
        if (options.frameLimit > 0) shotFrame = std::min(shotFrame, options.frameLimit);
        if (!options.screenshotPath.empty() && !screenshotRequested && frames >= shotFrame) {
            render.RequestScreenshot(options.screenshotPath);
            screenshotRequested = true;
        }
        engine->RunFrame(dt);
        // The request is served during a drawn frame and may stay pending over several, so the
        // result is read only once it is no longer pending.
        if (screenshotRequested && !screenshotDone && !render.screenshotPending()) {
            screenshotDone = true;
            screenshotOk = render.lastScreenshotSaved();
        }
        const double cpu = ThreadCpuSeconds() - cpuStart;
        // The first frame's time is the assumed 1/60 s, not a measurement, so it stays out of the
        // statistics.
        if (frames > 1) {
            stats.Add(measured, cpu);
            if (renderer) {
                const GlRenderBackend::Counters& c = renderer->counters();
                stats.AddRender(c.drawCpuMs, c.presentCpuMs, c.drawCalls, c.triangles);
            }
        }

        if (int cap = FrameRateCap(); cap > 0) {
            // Measured from the start of the frame, so work is taken off the wait: at a cap of 60,
            // a frame that took 10 ms sleeps about 6.7 ms. Waits of half a millisecond or less are
            // skipped.
            double target = frameStart + 1.0 / cap;
            double now = WallSeconds();
            if (target - now > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(target - now));
        }

        // A finished screenshot ends the run, saved or not, even when the limits would allow more
        // frames.
        if (screenshotDone) return false;
        if (options.frameLimit > 0 && frames >= options.frameLimit) return false;
        if (options.secondsLimit > 0 && WallSeconds() - startWall >= options.secondsLimit) return false;
        return true;
    }

    // Takes things down in the reverse of their need for each other. Calling it again does
    // nothing, because `engine` is null by then.
    void Close() {
        if (!engine) return;
        if (open && !quitSent) {
            // A run that ends by its limits still tells the game it is quitting, as closing the window would.
            quitSent = true;
            engine->SendApplicationQuit();
        }
        services.reset();
        // The systems are touched only while this engine is the current one, and a backend is
        // removed only if it is still ours, so one installed since stays in place.
        if (Engine::HasCurrent() && &Engine::Current() == engine) {
            RenderSystem& render = engine->System<RenderSystem>();
            if (render.backend() == renderer.get()) render.SetBackend(nullptr);
            AudioSystem& sound = engine->System<AudioSystem>();
            if (audio && sound.backend() == audio.get()) sound.SetBackend(nullptr);
        }
        if (renderer && context) {
            // GL objects can be freed only with their context current, so this must come before
            // CloseWindow deletes it.
            SDL_GL_MakeCurrent(window, context);
            renderer->Shutdown();
        }
        renderer.reset();
        if (audio) audio->Close();
        audio.reset();
        CloseWindow();
        open = false;
        engine = nullptr;
    }
};

// Only stores the options; nothing is opened until Open.
DesktopRunner::DesktopRunner(DesktopOptions options) : impl(std::make_unique<Impl>()) {
    impl->options = std::move(options);
}

DesktopRunner::~DesktopRunner() { Close(); }

bool DesktopRunner::Open(Engine& engine, std::string* error) {
    // When already open this succeeds without doing anything, and the engine passed in is not
    // looked at.
    if (impl->open) return true;
    return impl->Open(engine, error);
}

bool DesktopRunner::isOpen() const { return impl->open; }
bool DesktopRunner::Step() { return impl->Step(); }
void DesktopRunner::Close() { impl->Close(); }
void DesktopRunner::HandleEvent(const WindowEvent& event) { impl->HandleEvent(event); }

void DesktopRunner::SetWindowSize(int width, int height) {
    if (!impl->window || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(impl->window, width, height);
    // Some drivers tell of the new size through an event, some only answer when asked: ask.
    impl->RefreshSize();
}
bool DesktopRunner::quitRequested() const { return impl->quit; }
long long DesktopRunner::framesRun() const { return impl->frames; }
bool DesktopRunner::screenshotSaved() const { return impl->screenshotOk; }
const FrameStats& DesktopRunner::stats() const { return impl->stats; }
GlRenderBackend* DesktopRunner::renderer() const { return impl->renderer.get(); }
std::string DesktopRunner::videoDriver() const { return impl->driverName; }
std::string DesktopRunner::glRenderer() const { return impl->rendererName; }

RgbaImage DesktopRunner::ReadFrame() const {
    // Without a renderer and context, before Open or after Close, the result is an empty image.
    if (!impl->renderer || !impl->context) return {};
    SDL_GL_MakeCurrent(impl->window, impl->context);
    return impl->renderer->ReadFrame();
}

// Returns an exit code: 1 if the runner is not open or a requested screenshot was not taken or not
// saved, otherwise 0. It does not close the window, so the caller can still read the last frame
// and the statistics.
int DesktopRunner::Run(std::ostream& report) {
    if (!impl->open) return 1;
    while (impl->Step()) {
    }
    int code = 0;
    if (!impl->options.screenshotPath.empty()) {
        if (!impl->screenshotDone) {
            Log::Error("the run ended before frame ", impl->options.screenshotFrame, ": no screenshot was written");
            code = 1;
        } else if (!impl->screenshotOk) {
            code = 1;
        }
    }
    if (impl->options.fpsReport) {
        report << "frames: " << impl->frames << " on " << impl->driverName << ", " << impl->rendererName << "\n";
        impl->stats.Print(report);
    }
    return code;
}

}  // namespace Tavrix::Platform

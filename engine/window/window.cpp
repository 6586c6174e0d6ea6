/*
 * Owns the single SDL window, its OpenGL 3.3 core context and the open game controllers, and turns
 * SDL's event queue into calls on a sink. Create brings up SDL, the window and the context in that
 * order, and the destructor releases them in reverse. A file-level pointer lets static functions
 * reach the live window or fall back to the headless size. Present swaps the buffers and, given a
 * target rate, waits for a deadline carried over from the previous frame.
 */
#include "engine/window/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <map>
#include <thread>

#include "engine/util/debug.h"

namespace engine {

namespace {
// Non-owning. It is set as the last step of a successful Create and cleared by the destructor, so
// it also enforces one window at a time.
Window* g_current = nullptr;
// The screen size reported while no window is open; the setter keeps both at 1 or more.
int g_headlessW = 1280, g_headlessH = 720;
}  // namespace

// Keyed by instance id because SDL's device indices shift as controllers come and go, while an
// instance id stays fixed for as long as the device is connected.
struct Window::Controllers {
  std::map<int, SDL_GameController*> open;  // by joystick instance id
  ~Controllers() {
    for (auto& [id, c] : open) SDL_GameControllerClose(c);
  }
};

std::unique_ptr<Window> Window::Create(const WindowOptions& o) {
  if (g_current) throw WindowError("a window is already open");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as missing.
  if ((!display || !*display) && (!wayland || !*wayland))
    throw WindowError("no display found (DISPLAY is not set); run with --headless to play without a window");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
    throw WindowError(std::string("cannot open the display: ") + SDL_GetError() +
                      "; run with --headless to play without a window");
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, o.width), std::max(1, o.height), flags);
  if (!w->window_) {
    // Later SDL calls may replace the error text, so it is copied before the clean-up.
    std::string err = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    throw WindowError("cannot create a window: " + err + "; run with --headless to play without a window");
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    std::string err = SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    throw WindowError("cannot create an OpenGL 3.3 core context: " + err +
                      "; run with --headless to play without a window");
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  w->fullscreen_ = o.fullscreen;
  w->targetFrameRate_ = o.targetFrameRate;
  // The swap interval applies to the current context, so this must come after SDL_GL_MakeCurrent.
  w->SetVSync(o.vsync);
  w->controllers_ = std::make_unique<Controllers>();
  w->openControllers();
  // Gives the first Present a start point for its deadline.
  w->lastPresent_ = SDL_GetPerformanceCounter();
  g_current = w.get();
  return w;
}

Window::~Window() {
  if (g_current == this) g_current = nullptr;
  // Deleting GPU objects acts on whichever context is current, so this one is made current before
  // resources_ is released.
  if (context_ && window_) SDL_GL_MakeCurrent(window_, context_);
  resources_.reset();  // GPU objects go while their context still exists
  // Controller handles must be closed before the SDL subsystem that owns them shuts down.
  controllers_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

Window* Window::current() { return g_current; }

void Window::SetHeadlessSize(int w, int h) {
  g_headlessW = std::max(1, w);
  g_headlessH = std::max(1, h);
}

void Window::ScreenSize(int& w, int& h) {
  if (g_current) {
    w = g_current->width();
    h = g_current->height();
  } else {
    w = g_headlessW;
    h = g_headlessH;
  }
}

void Window::openControllers() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
      int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      // Opening a device that is already open returns the same handle with one more reference, so
      // this close just gives the extra one back.
      if (controllers_->open.count(id)) SDL_GameControllerClose(c);
      else controllers_->open[id] = c;
    }
  }
}

// Drains the whole queue. The sink may be null: quit requests and controller changes are still
// tracked, and other input is dropped. Once a quit has been seen the result is false, on later
// calls too, as nothing here clears the flag.
bool Window::PumpEvents(WindowEventSink* sink) {
  SDL_Event e;
  // Kept to scale touches, and refreshed on a resize so that fingers later in the same queue use
  // the new size. At 1280 wide, a finger at 0.5 lands on x = 640.
  int w = width(), h = height();
  while (SDL_PollEvent(&e)) {
    // The sink sees the raw event before any translated call made from it.
    if (sink) sink->onRawEvent(e);
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        if (sink) sink->onQuit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          w = width();
          h = height();
          if (sink) sink->onResize(w, h);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          if (sink) sink->onFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          // SDL also sends SDL_QUIT when the last window closes, so onQuit can arrive twice for
          // one click.
          quit_ = true;
          if (sink) sink->onQuit();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (sink) {
          KeyEvent k;
          k.keycode = e.key.keysym.sym;
          k.scancode = e.key.keysym.scancode;
          k.name = SDL_GetKeyName(e.key.keysym.sym);
          k.down = e.type == SDL_KEYDOWN;
          k.repeat = e.key.repeat != 0;
          k.mods = e.key.keysym.mod;
          sink->onKey(k);
        }
        break;
      case SDL_TEXTINPUT:
        if (sink) sink->onTextInput(e.text.text);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as fingers
        if (sink) sink->onMouseButton({int(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, float(e.button.x),
                                       float(e.button.y), int(e.button.clicks)});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (sink) sink->onMouseMotion({float(e.motion.x), float(e.motion.y), float(e.motion.xrel), float(e.motion.yrel)});
        break;
      case SDL_MOUSEWHEEL: {
        float dx = float(e.wheel.x), dy = float(e.wheel.y);
        // A flipped wheel reports reversed values; negating them gives the sink one direction
        // whatever the system's scroll setting.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
        if (sink) sink->onMouseWheel({dx, dy});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        if (sink) {
          TouchEvent t;
          t.phase = e.type == SDL_FINGERDOWN ? TouchEvent::Phase::Began
                    : e.type == SDL_FINGERUP ? TouchEvent::Phase::Ended
                                             : TouchEvent::Phase::Moved;
          t.fingerId = int64_t(e.tfinger.fingerId);
          t.x = e.tfinger.x * float(w);  // SDL gives fingers normalised to the window
          t.y = e.tfinger.y * float(h);
          t.dx = e.tfinger.dx * float(w);
          t.dy = e.tfinger.dy * float(h);
          t.pressure = e.tfinger.pressure;
          sink->onTouch(t);
        }
        break;
      case SDL_CONTROLLERDEVICEADDED: {
        // In an added event "which" is a device index, so the instance id has to be read from the
        // opened handle. SDL also announces controllers that were present at start-up; those are
        // already in the map and are not reported to the sink.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
          if (controllers_->open.count(id)) {
            SDL_GameControllerClose(c);
          } else {
            controllers_->open[id] = c;
            const char* n = SDL_GameControllerName(c);
            if (sink) sink->onControllerDevice({id, true, n ? n : ""});
          }
        }
        break;
      }
      case SDL_CONTROLLERDEVICEREMOVED: {
        // In a removed event "which" is already the instance id, so it can be looked up directly.
        int id = e.cdevice.which;
        auto it = controllers_->open.find(id);
        if (it != controllers_->open.end()) {
          SDL_GameControllerClose(it->second);
          controllers_->open.erase(it);
          if (sink) sink->onControllerDevice({id, false, ""});
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (sink) {
          const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button));
          sink->onControllerButton({int(e.cbutton.which), int(e.cbutton.button), n ? n : "",
                                    e.type == SDL_CONTROLLERBUTTONDOWN});
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (sink) {
          const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis));
          // The axis runs from -32768 to 32767, so each side has its own divisor and both ends
          // reach exactly -1 and 1.
          float v = e.caxis.value >= 0 ? float(e.caxis.value) / 32767.f : float(e.caxis.value) / 32768.f;
          sink->onControllerAxis({int(e.caxis.which), int(e.caxis.axis), n ? n : "", v});
        }
        break;
      default:
        break;
    }
  }
  return !quit_;
}

void Window::Present() {
  SDL_GL_SwapWindow(window_);
  // A target rate of zero or less means no cap.
  if (targetFrameRate_ > 0) {
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / uint64_t(targetFrameRate_);
    uint64_t now = SDL_GetPerformanceCounter();
    uint64_t due = lastPresent_ + period;
    if (now < due) {
      // Sleep most of the wait, spin the last millisecond: SDL_Delay overshoots on many systems.
      uint64_t left = due - now;
      // With 10 ms left this sleeps 9 ms and spins for the rest; below 2 ms it only spins.
      uint64_t ms = left * 1000 / freq;
      if (ms > 1) SDL_Delay(Uint32(ms - 1));
      while (SDL_GetPerformanceCounter() < due) std::this_thread::yield();
      // Counting from the deadline, not from the actual wake-up time, keeps small overshoots from
      // adding up and slowing the average rate.
      lastPresent_ = due;
    } else {
      // Fell behind: start counting from now instead of racing to catch up.
      lastPresent_ = now;
    }
  } else {
    // Kept current without a cap too, so a cap that comes in later counts from the latest frame.
    lastPresent_ = SDL_GetPerformanceCounter();
  }
}

void Window::SetVSync(bool on) {
  if (on) {
    // Adaptive first (tears instead of halving the rate on a late frame), then plain.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}

// Measured in drawable pixels, which can differ from window units on scaled displays. The floor of
// 1 keeps divisions such as an aspect ratio from meeting zero.
int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return std::max(1, w);
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return std::max(1, h);
}

void Window::SetSize(int w, int h) { SDL_SetWindowSize(window_, std::max(1, w), std::max(1, h)); }

void Window::SetFullscreen(bool on) {
  // The flag changes only when SDL accepts the switch, so after a failure it still tells the real
  // mode.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  else Debug::LogWarning(std::string("cannot change fullscreen mode: ") + SDL_GetError());
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::DisplayResolution(int& w, int& h) const {
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(window_);
  // A negative index means SDL could not tell which display holds the window, so display 0 is
  // asked. If that fails as well, the window's own size stands in and both outputs are still set.
  if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) == 0) {
    w = mode.w;
    h = mode.h;
  } else {
    w = width();
    h = height();
  }
}

// Relative mode hides the cursor and keeps motion deltas coming even when the pointer would have
// hit the window edge.
void Window::SetCursorLocked(bool locked) { SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE); }
void Window::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace engine

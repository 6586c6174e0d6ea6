#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context. It owns the GL context, pumps SDL events
// into a sink (the input module, the app) and paces frames. Headless runs never create one.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
  std::string title = "Last Squad";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;  // desktop fullscreen (keeps the desktop resolution)
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;      // tests: draw without showing anything
  int targetFrameRate = -1; // <= 0: no limit beyond vsync
};

// Creating a window failed (no display, no GL 3.3 driver, ...); what() says why and what to do.
struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---- events, in window coordinates (pixels, origin top-left) ----
struct KeyEvent {
  int keycode = 0;   // SDL_Keycode
  int scancode = 0;  // SDL_Scancode
  std::string name;  // SDL's key name: "A", "Escape", "Left Shift", "Space"...
  bool down = false;
  bool repeat = false;
  int mods = 0;      // SDL_Keymod bits
};
struct MouseButtonEvent {
  int button = 0;  // 1 left, 2 middle, 3 right (SDL numbering)
  bool down = false;
  float x = 0, y = 0;
  int clicks = 1;
};
struct MouseMotionEvent {
  float x = 0, y = 0;    // position
  float dx = 0, dy = 0;  // relative motion (also reported with the cursor locked)
};
struct MouseWheelEvent {
  float dx = 0, dy = 0;  // dy > 0: away from the user
};
struct TouchEvent {
  enum class Phase { Began, Moved, Ended } phase = Phase::Began;
  int64_t fingerId = 0;
  float x = 0, y = 0;    // pixels
  float dx = 0, dy = 0;  // pixels since the last event of that finger
  float pressure = 1;
};
struct ControllerDeviceEvent {
  int id = 0;  // joystick instance id, stable while connected
  bool added = false;
  std::string name;
};
struct ControllerButtonEvent {
  int id = 0;
  int button = 0;    // SDL_GameControllerButton
  std::string name;  // SDL's name: "a", "b", "x", "y", "back", "start", "leftshoulder", "dpup"...
  bool down = false;
};
struct ControllerAxisEvent {
  int id = 0;
  int axis = 0;      // SDL_GameControllerAxis
  std::string name;  // "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
  float value = 0;   // sticks -1..1 (y down positive, as SDL gives it), triggers 0..1
};

// Receives the pumped events. Every hook is optional.
class WindowEventSink {
 public:
  virtual ~WindowEventSink() = default;
  virtual void onKey(const KeyEvent&) {}
  virtual void onTextInput(const std::string& utf8) {}
  virtual void onMouseButton(const MouseButtonEvent&) {}
  virtual void onMouseMotion(const MouseMotionEvent&) {}
  virtual void onMouseWheel(const MouseWheelEvent&) {}
  virtual void onTouch(const TouchEvent&) {}
  virtual void onControllerDevice(const ControllerDeviceEvent&) {}
  virtual void onControllerButton(const ControllerButtonEvent&) {}
  virtual void onControllerAxis(const ControllerAxisEvent&) {}
  virtual void onResize(int width, int height) {}
  virtual void onFocus(bool gained) {}
  virtual void onQuit() {}
  // Every SDL event, before the hooks above (for anything they do not cover).
  virtual void onRawEvent(const SDL_Event&) {}
};

// Things tied to the GL context (the renderer's GPU objects); destroyed before the context is.
class WindowResources {
 public:
  virtual ~WindowResources() = default;
};

class Window {
 public:
  // Opens the window and makes its GL context current; throws WindowError.
  static std::unique_ptr<Window> Create(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The open window, or null (headless).
  static Window* current();

  // Handles every pending event; false once a quit has been requested (window closed, SDL_QUIT).
  bool PumpEvents(WindowEventSink* sink);
  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }

  // Shows the drawn frame, then waits out the rest of the frame period when a target rate is set.
  void Present();
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetVSync(bool on);

  // Window size in pixels (the GL drawable).
  int width() const;
  int height() const;
  void SetSize(int w, int h);
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void SetTitle(const std::string& title);
  // Desktop resolution of the display holding the window.
  void DisplayResolution(int& w, int& h) const;

  // Relative mouse mode (cursor locked and hidden, motion still reported).
  void SetCursorLocked(bool locked);
  void SetCursorVisible(bool visible);

  SDL_Window* sdl() const { return window_; }
  void* glContext() const { return context_; }

  WindowResources* resources() const { return resources_.get(); }
  void setResources(std::unique_ptr<WindowResources> r) { resources_ = std::move(r); }

  // Size used for screen maths when no window is open (headless runs, tests).
  static void SetHeadlessSize(int w, int h);
  // The window size, or the headless size.
  static void ScreenSize(int& w, int& h);

 private:
  Window() = default;
  void openControllers();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool quit_ = false;
  bool fullscreen_ = false;
  int targetFrameRate_ = -1;
  uint64_t lastPresent_ = 0;  // performance counter ticks
  std::unique_ptr<WindowResources> resources_;
  struct Controllers;
  std::unique_ptr<Controllers> controllers_;
};

}  // namespace engine

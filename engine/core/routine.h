#pragma once
// Routines: C++20 coroutines resumed by the world's scheduler after the frame's Update.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct NextFrame {};
struct WaitForSeconds {  // game time: stretched and stopped by the time scale
  float seconds;
};
struct WaitForSecondsRealtime {  // real time: ignores the time scale
  float seconds;
};
struct WaitForFixedUpdate {};
struct WaitUntil {
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};

class Routine;

// What a suspended routine is waiting for.
struct Wait {
  enum class Kind { None, Frame, GameTime, RealTime, Fixed, Until, While, Child } kind = Kind::None;
  Wait() = default;
  explicit Wait(Kind k) : kind(k) {}
  double until = 0;       // GameTime / RealTime deadline
  long long frame = 0;    // Frame: resume on a later frame than this
  std::function<bool()> pred;
  std::coroutine_handle<> child;  // Child: a nested routine to run first
};

class Routine {
 public:
  struct promise_type {
    Wait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    std::suspend_always await_transform(WaitForFixedUpdate);
    std::suspend_always await_transform(WaitUntil w);
    std::suspend_always await_transform(WaitWhile w);
    std::suspend_always await_transform(Routine&& r);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return bool(h_); }

 private:
  Handle h_;
};

// Returned by StartCoroutine; pass it to StopCoroutine.
struct Coroutine {
  unsigned long long id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace engine

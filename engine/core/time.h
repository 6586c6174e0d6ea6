#pragma once
// Frame clocks, advanced by the world at the start of every frame.
namespace engine {

struct Time {
  static inline float deltaTime = 0;          // scaled, capped at maximumDeltaTime
  static inline float unscaledDeltaTime = 0;
  static inline double time = 0;              // game time since start (scaled)
  static inline double unscaledTime = 0;
  static inline double timeSinceLevelLoad = 0;
  static inline double realtimeSinceStartup = 0;
  static inline float fixedDeltaTime = 0.02f;
  static inline float maximumDeltaTime = 1.f / 3.f;
  static inline float timeScale = 1;
  static inline long long frameCount = 0;
  static inline bool inFixedStep = false;  // deltaTime reads fixedDeltaTime inside FixedUpdate
};

}  // namespace engine

#pragma once
#include <filesystem>
#include <string>

struct RunOptions {
  bool headless = false;
  std::string script;
  std::filesystem::path dataDir;
  std::string scene;  // empty: 0, or none when a script runs
  unsigned seed = 0x5EED;
  int fps = 60;
  long long frames = -1;  // -1: until quit
  bool offline = false;
  int memoryMb = 0;
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string screenshot;
  double screenshotAfter = 2.0;
  bool touchControls = false;  // show the on-screen touch controls without a touch
  bool frameStats = false;     // log frame-time figures at exit
  std::string shadows = "auto";  // off|low|medium|high, or the quality level's
  std::filesystem::path recordAudio;  // record the mix to this WAV file until exit
};

// Builds the world, loads the scene and runs until done; returns the exit status.
int Run(const RunOptions& opt);

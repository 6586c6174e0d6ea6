// lastsquad: the game in a window, or headless for tests and automation.
#include <CLI/CLI.hpp>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/runner.h"
#include "engine/core/assets.h"
#include "engine/analytics/analytics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"

namespace fs = std::filesystem;

namespace {

fs::path DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "lastsquad";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/lastsquad";
  return fs::current_path() / "lastsquad-data";
}

void SetUpLogging(const fs::path& dataDir) {
  // Results of the console go to stdout; the log goes to stderr and to lastsquad.log.
  auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  std::vector<spdlog::sink_ptr> sinks{err};
  try {
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>((dataDir / "lastsquad.log").string(), true));
  } catch (const std::exception& e) {
    std::cerr << "lastsquad: cannot write the log file in " << dataDir << ": " << e.what() << "\n";
  }
  auto logger = std::make_shared<spdlog::logger>("lastsquad", sinks.begin(), sinks.end());
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions opt;
  CLI::App app{"Last Squad: a first-person shooter. Without --headless it opens a window."};
  app.set_version_flag("--version", std::string("lastsquad ") + LS_VERSION);
  std::string dataDir, logLevel = "info";
  app.add_flag("--headless", opt.headless, "Run without a window (tests, automation)");
  app.add_option("--script", opt.script, "Run an automation script (FILE, or - for standard input)");
  app.add_option("--data-dir", dataDir, "Folder for the save store, the log and analytics");
  app.add_option("--scene", opt.scene, "Scene to start: build index or name (default 0, the boot scene)");
  app.add_option("--seed", opt.seed, "Random seed")->check(CLI::NonNegativeNumber);
  app.add_option("--fps", opt.fps, "Target frame rate; headless, the simulated frames per second")->check(CLI::Range(1, 1000));
  app.add_option("--frames", opt.frames, "Run this many frames, then quit")->check(CLI::NonNegativeNumber);
  app.add_flag("--offline", opt.offline, "Pretend the network is unreachable");
  app.add_option("--memory-mb", opt.memoryMb, "Pretend the device has this much memory")->check(CLI::Range(1, 1 << 20));
  app.add_option("--width", opt.width, "Window width")->check(CLI::Range(160, 16384));
  app.add_option("--height", opt.height, "Window height")->check(CLI::Range(120, 16384));
  app.add_flag("--fullscreen", opt.fullscreen, "Full-screen window");
  auto* shot = app.add_option("--screenshot", opt.screenshot, "Save a screenshot (PNG) and quit");
  app.add_option("--after", opt.screenshotAfter, "Seconds before the screenshot (default 2)")->needs(shot)->check(CLI::NonNegativeNumber);
  app.add_flag("--touch-controls", opt.touchControls, "Show the on-screen touch controls (they also appear at the first touch)");
  app.add_flag("--frame-stats", opt.frameStats, "Log frame times (median, 95th percentile), their split, start-up time and peak memory at exit");
  app.add_option("--shadows", opt.shadows, "Sun shadows: off, low, medium, high, or auto (the graphics quality's)")
      ->check(CLI::IsMember({"off", "low", "medium", "high", "auto"}));
  app.add_option("--record-audio", opt.recordAudio, "Record the sound mix (also headless) to this WAV file until exit");
  app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here too (exit code 0); any bad option or value is status 2.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  fs::path data = dataDir.empty() ? DefaultDataDir() : fs::path(dataDir);
  std::error_code ec;
  fs::create_directories(data, ec);
  if (ec) {
    std::cerr << "lastsquad: cannot create the data folder " << data << ": " << ec.message() << "\n";
    return 1;
  }
  opt.dataDir = data;
  SetUpLogging(data);
  if (auto err = engine::Debug::SetLevel(logLevel)) {
    std::cerr << "lastsquad: --log-level: " << *err << "\n";
    return 2;
  }
  if (!opt.script.empty() && opt.script != "-" && !fs::exists(opt.script)) {
    std::cerr << "lastsquad: --script: no such file " << opt.script << "\n";
    return 2;
  }
  engine::Random::InitState(opt.seed);
  engine::PlayerPrefs::Open(data);
  engine::Analytics::Open(data);
  int status = Run(opt);
  engine::Analytics::Close();
  engine::PlayerPrefs::Close();
  spdlog::shutdown();
  return status;
}

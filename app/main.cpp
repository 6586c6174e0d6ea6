// lastsquad: the game in a window, or headless for tests and automation.
#include <CLI/CLI.hpp>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/runner.h"
#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/analytics/analytics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"
#include "engine/util/random.h"

namespace fs = std::filesystem;

namespace {

// Picks the folder used when --data-dir is absent: XDG_DATA_HOME first, then HOME, then the
// current folder. A variable that is set but empty counts as unset; joining it would give a path
// relative to the current folder.
fs::path DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "lastsquad";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/lastsquad";
  return fs::current_path() / "lastsquad-data";
}

// The folder must already exist. A log file that cannot be opened is not fatal: the logger is then
// built with the stderr sink alone.
void SetUpLogging(const fs::path& dataDir) {
  // Results of the console go to stdout; the log goes to stderr and to lastsquad.log.
  auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  std::vector<spdlog::sink_ptr> sinks{err};
  try {
    // The final true truncates the file, so it holds the log of the latest run.
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>((dataDir / "lastsquad.log").string(), true));
  } catch (const std::exception& e) {
    std::cerr << "lastsquad: cannot write the log file in " << dataDir << ": " << e.what() << "\n";
  }
  auto logger = std::make_shared<spdlog::logger>("lastsquad", sinks.begin(), sinks.end());
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  // Messages below warn may wait in the buffer, so a crash can lose the last of them.
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
}

// The option column of --help: "  --memory-mb MB" and the longest of the others fit in it.
constexpr std::size_t kHelpColumn = 30;

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// A number option's check with a message that says what is wrong with the value given.
CLI::Validator NumberIn(double lo, double hi, bool whole) {
  return CLI::Validator(
      [lo, hi, whole](std::string& text) -> std::string {
        double v = 0;
        const char* end = text.data() + text.size();
        auto r = std::from_chars(text.data(), end, v);
        if (text.empty() || r.ec == std::errc::invalid_argument || r.ptr != end || std::isnan(v))
          return "\"" + text + "\" is not a number";
        if (r.ec == std::errc::result_out_of_range || !std::isfinite(v) || v < lo || v > hi)
          return text + " is out of range (" + Number(lo) + " to " + Number(hi) + ")";
        if (whole && text.find_first_not_of("0123456789-+") != std::string::npos)
          return text + " is not a whole number";
        return {};
      },
      "");
}
CLI::Validator Whole(double lo, double hi) { return NumberIn(lo, hi, true); }
CLI::Validator Real(double lo, double hi) { return NumberIn(lo, hi, false); }

// The scenes of the build table, for the end of --help.
std::string SceneList() {
  std::string s = "Scenes (--scene takes the number or the name):\n";
  try {
    engine::World world;
    world.LoadBuildTable(engine::Assets::ContentRoot() / "build.json");
    for (const engine::SceneInfo& info : world.buildTable())
      s += "  " + std::to_string(info.buildIndex) + "  " + info.name + "\n";
  } catch (const std::exception& e) {
    s += "  (the build table cannot be read: " + std::string(e.what()) + ")\n";
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions opt;
  CLI::App app{"Last Squad: a first-person shooter. Without --headless it opens a window."};
  app.set_version_flag("--version", std::string("lastsquad ") + LS_VERSION);
  // Every value's name is short and the column is wide enough, so every description starts in the
  // same column; the limits are in the descriptions.
  app.get_formatter()->column_width(kHelpColumn);
  std::string dataDir, logLevel = "info";
  app.add_flag("--headless", opt.headless, "Run without a window (tests, automation)");
  app.add_option("--script", opt.script, "Run an automation script (FILE, or - for standard input)")->option_text("FILE");
  app.add_option("--data-dir", dataDir, "Folder for the save store, the log and analytics")->option_text("DIR");
  app.add_option("--scene", opt.scene, "Scene to start: build index or name (default 0, the boot scene; list below)")
      ->option_text("N|NAME");
  app.add_option("--seed", opt.seed, "Random seed (0 to 4294967295)")->option_text("N")->check(Whole(0, 4294967295.0));
  app.add_option("--fps", opt.fps, "Target frame rate (1 to 1000, default 60); headless, the simulated frames per second")
      ->option_text("N")
      ->check(Whole(1, 1000));
  app.add_option("--frames", opt.frames, "Run this many frames, then quit")->option_text("N")->check(Whole(0, 1e15));
  app.add_flag("--offline", opt.offline, "Pretend the network is unreachable");
  app.add_option("--memory-mb", opt.memoryMb, "Pretend the device has this much memory (1 to 1048576)")
      ->option_text("MB")
      ->check(Whole(1, 1 << 20));
  app.add_option("--width", opt.width, "Window width (160 to 16384)")->option_text("W")->check(Whole(160, 16384));
  app.add_option("--height", opt.height, "Window height (120 to 16384)")->option_text("H")->check(Whole(120, 16384));
  app.add_flag("--fullscreen", opt.fullscreen, "Full-screen window");
  auto* shot = app.add_option("--screenshot", opt.screenshot, "Save a screenshot (PNG) and quit")->option_text("FILE");
  app.add_option("--after", opt.screenshotAfter, "Seconds before the screenshot (default 2; with --screenshot)")
      ->option_text("SECONDS")
      ->needs(shot)
      ->check(Real(0, 1e6));
  app.add_flag("--touch-controls", opt.touchControls, "Show the on-screen touch controls (they also appear at the first touch)");
  app.add_flag("--frame-stats", opt.frameStats, "Log frame times (median, 95th percentile), their split, start-up time and peak memory at exit");
  app.add_option("--shadows", opt.shadows, "Sun shadows: off, low, medium, high, or auto (the graphics quality's)")
      ->option_text("LEVEL")
      ->check(CLI::IsMember({"off", "low", "medium", "high", "auto"}));
  app.add_option("--record-audio", opt.recordAudio, "Record the sound mix (also headless) to this WAV file until exit")
      ->option_text("FILE");
  app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off (default info)")->option_text("LEVEL");
  app.footer([] { return SceneList(); });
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
  int status = 1;
  try {
    status = Run(opt);
  } catch (const std::exception& e) {
    // Components' hooks catch their own errors; this is a fault in the engine around them. Say what
    // it was and close the save store and the log properly instead of aborting.
    spdlog::critical("unexpected error, the game stops: {}", e.what());
    std::cerr << "lastsquad: unexpected error: " << e.what() << "\n";
  }
  engine::Analytics::Close();
  engine::PlayerPrefs::Close();
  spdlog::shutdown();
  return status;
}

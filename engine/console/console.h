#pragma once
// The automation console: one command per line, results on one output line each, errors as
// "error: line N: ..." on the error stream. Modules add their own commands (prefs, input, ads, ...).
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

// A console failure: the message names what was wrong; the console adds the line.
struct ConsoleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Console {
 public:
  // Arguments after the command word, split on blanks ("double quotes" keep blanks; \" inside them).
  // `rest` is the raw text after the command word, for commands that take free text.
  struct Args {
    std::vector<std::string> words;
    std::string rest;
    size_t size() const { return words.size(); }
    const std::string& operator[](size_t i) const { return words.at(i); }
  };
  using Handler = std::function<void(Console&, const Args&)>;

  Console(World& world, std::ostream& out, std::ostream& err);

  // Runs one line; false when it failed (the error is printed).
  bool RunLine(const std::string& line, int lineNo);
  // Runs a whole script; returns the exit status (0, or 1 when any line failed).
  int RunScript(std::istream& in);
  bool quitRequested() const { return quit_; }

  // Registers a command word; `usage` is shown in errors.
  void AddCommand(const std::string& word, std::string usage, Handler h);
  void Print(const std::string& line);

  World& world() { return world_; }
  float frameTime = 1.f / 60.f;
  // Runs one frame (load, frames and wait go through here so a window can draw meanwhile).
  std::function<void(float)> stepFrame;

  // Helpers for commands.
  GameObject* Target(const std::string& target);  // "/A/B" or "@Type"; throws ConsoleError
  Component* ComponentOf(GameObject* go, const std::string& type);
  Cursor FieldCursor(Component* c, const std::string& dottedPath);
  static json ParseValue(const std::string& text);
  static int ParseInt(const std::string& text, const char* what);
  static double ParseNumber(const std::string& text, const char* what);
  static std::vector<std::string> Split(const std::string& text);

 private:
  void AddCoreCommands();
  void Step();
  World& world_;
  std::ostream& out_;
  std::ostream& err_;
  std::map<std::string, std::pair<std::string, Handler>> commands_;
  bool quit_ = false;
};

// Registered by modules at start-up: each adds its commands to a new console.
void AddConsoleExtension(std::function<void(Console&)> ext);
void ApplyConsoleExtensions(Console& c);

}  // namespace engine

// Console commands that act on the UI and the input layer like a player would.
#include "engine/console/console.h"
#include "engine/input/touch_input.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// The text after the target: one quoted word, or the rest of the line as written.
std::string TextAfterTarget(const Console::Args& a) {
  // With two arguments the parsed word is used as it is. Otherwise the text is cut from the raw
  // line to keep its inner spacing: for "Field a  b", start is 0, end is 5, from is 6 and the
  // result is "a  b". With a target alone, end is npos and the text is empty.
  if (a.size() == 2) return a[1];
  std::string rest = a.rest;
  size_t start = rest.find_first_not_of(" \t");
  size_t end = start == std::string::npos ? std::string::npos : rest.find_first_of(" \t", start);
  if (end == std::string::npos) return "";
  size_t from = rest.find_first_not_of(" \t", end);
  return from == std::string::npos ? "" : rest.substr(from);
}

// Throws on any other word. Callers evaluate it as an argument, so a typo stops the command before
// any scripted state is set.
bool DownUp(const std::string& s) {
  if (s == "down") return true;
  if (s == "up") return false;
  throw ConsoleError("expected down or up, got \"" + s + "\"");
}

void AddUICommands(Console& con) {
  con.AddCommand("click", "click TARGET", [](Console& c, const Console::Args& a) {
    if (a.size() != 1) throw ConsoleError("wrong number of arguments");
    if (UIResult r = UI::Click(c.Target(a[0])); !r) throw ConsoleError("cannot click: " + r.error);
  });
  con.AddCommand("slide", "slide TARGET VALUE", [](Console& c, const Console::Args& a) {
    if (a.size() != 2) throw ConsoleError("wrong number of arguments");
    // The number is parsed before the target is resolved, so a bad value is reported first and no
    // widget is touched.
    float v = float(Console::ParseNumber(a[1], "slider value"));
    if (UIResult r = UI::Slide(c.Target(a[0]), v); !r) throw ConsoleError("cannot slide: " + r.error);
  });
  con.AddCommand("type", "type TARGET TEXT", [](Console& c, const Console::Args& a) {
    // The text may be left out: the field is then set to an empty string, which is how a script
    // clears it.
    if (a.size() < 1) throw ConsoleError("wrong number of arguments");
    if (UIResult r = UI::Type(c.Target(a[0]), TextAfterTarget(a)); !r) throw ConsoleError("cannot type: " + r.error);
  });
  con.AddCommand("text", "text TARGET", [](Console& c, const Console::Args& a) {
    if (a.size() != 1) throw ConsoleError("wrong number of arguments");
    GameObject* go = c.Target(a[0]);
    auto t = UI::TextOf(go);
    if (!t) throw ConsoleError(PathOf(go) + " has no Text on it or below it");
    c.Print("text " + a[0] + " = " + QuoteString(*t));
  });
  con.AddCommand("input",
                 "input axis NAME VALUE | input button NAME down|up | input key NAME down|up | input pointer X Y down|up|move",
                 [](Console& c, const Console::Args& a) {
    if (a.size() < 1) throw ConsoleError("wrong number of arguments");
    InputService& in = c.world().service<InputService>();
    const std::string& what = a[0];
    if (what == "axis") {
      if (a.size() != 3) throw ConsoleError("expected \"input axis NAME VALUE\"");
      in.SetScriptedAxis(a[1], float(Console::ParseNumber(a[2], "axis value")));
    } else if (what == "button") {
      if (a.size() != 3) throw ConsoleError("expected \"input button NAME down|up\"");
      in.SetScriptedButton(a[1], DownUp(a[2]));
    } else if (what == "key") {
      if (a.size() != 3) throw ConsoleError("expected \"input key NAME down|up\"");
      in.SetScriptedKey(a[1], DownUp(a[2]));
    } else if (what == "pointer") {
      if (a.size() != 4) throw ConsoleError("expected \"input pointer X Y down|up|move\"");
      // Both coordinates and the phase word are checked before ScriptPointer runs, so a malformed
      // command never sends half a gesture.
      float x = float(Console::ParseNumber(a[1], "pointer x"));
      float y = float(Console::ParseNumber(a[2], "pointer y"));
      TouchPhase p;
      if (a[3] == "down") p = TouchPhase::Began;
      else if (a[3] == "up") p = TouchPhase::Ended;
      else if (a[3] == "move") p = TouchPhase::Moved;
      else throw ConsoleError("expected down, up or move, got \"" + a[3] + "\"");
      in.ScriptPointer(x, y, p);
    } else {
      throw ConsoleError("expected axis, button, key or pointer, got \"" + what + "\"");
    }
  });
}

// Initialising this constant registers the commands during static initialisation, with no explicit
// call elsewhere in this code. The comma expression discards the call's result and yields true,
// just to have a value to store.
const bool registered = (AddConsoleExtension(AddUICommands), true);

}  // namespace
}  // namespace engine

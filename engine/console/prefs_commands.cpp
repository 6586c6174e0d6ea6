// Console commands for the save store and the debug log.
#include "engine/console/console.h"
#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"

namespace engine {
namespace {

void AddPrefsCommands(Console& con) {
  con.AddCommand("prefs", "prefs clear", [](Console& c, const Console::Args& a) {
    // The word clear is required, so a bare prefs cannot wipe the store by accident.
    if (a.size() != 1 || a[0] != "clear") throw ConsoleError("expected \"prefs clear\"");
    PlayerPrefs::DeleteAll();
  });
  con.AddCommand("pref", "pref set int|float|string KEY VALUE | pref get KEY | pref delete KEY",
                 [](Console& c, const Console::Args& a) {
    // Must come before a[0], whose bounds check would otherwise throw an exception that RunLine
    // reports without usage.
    if (a.size() == 0) throw ConsoleError("wrong number of arguments");
    const std::string& op = a[0];
    if (op == "get" || op == "delete") {
      if (a.size() != 2) throw ConsoleError("wrong number of arguments");
      const std::string& key = a[1];
      if (op == "delete") {
        // A successful delete prints nothing, as does a successful set.
        PlayerPrefs::DeleteKey(key);
        return;
      }
      PlayerPrefs::Kind kind;
      // The kind is needed to choose the matching getter below, and an absent key returns before
      // the switch reads it.
      if (!PlayerPrefs::KindOf(key, kind)) {
        c.Print("pref " + key + " = absent");
        return;
      }
      switch (kind) {
        case PlayerPrefs::Kind::Int: c.Print("pref " + key + " = int " + std::to_string(PlayerPrefs::GetInt(key))); break;
        case PlayerPrefs::Kind::Float:
          c.Print("pref " + key + " = float " + PrintFloat(PlayerPrefs::GetFloat(key), true));
          break;
        case PlayerPrefs::Kind::String: c.Print("pref " + key + " = string " + QuoteString(PlayerPrefs::GetString(key))); break;
      }
      return;
    }
    if (op == "set") {
      // Quoted text counts as one word, so pref set string name "two words" has the four words
      // needed.
      if (a.size() != 4) throw ConsoleError("wrong number of arguments");
      const std::string &kind = a[1], &key = a[2], &value = a[3];
      // The value is parsed before the setter runs, so a malformed number throws and leaves the
      // stored value alone.
      if (kind == "int") PlayerPrefs::SetInt(key, Console::ParseInt(value, "an int value"));
      else if (kind == "float") PlayerPrefs::SetFloat(key, float(Console::ParseNumber(value, "a float value")));
      else if (kind == "string") PlayerPrefs::SetString(key, value);
      else throw ConsoleError("unknown kind \"" + kind + "\" (int, float or string)");
      return;
    }
    throw ConsoleError("unknown pref operation \"" + op + "\"");
  });
  con.AddCommand("log", "log", [](Console& c, const Console::Args& a) {
    if (a.size() != 0) throw ConsoleError("wrong number of arguments");
    for (const LogLine& l : Debug::TakeBuffered()) c.Print("log " + std::string(LogLevelName(l.level)) + " " + l.text);
  });
}

// The comma expression registers the commands during static initialization and then yields true
// for the constant.
const bool registered = (AddConsoleExtension(AddPrefsCommands), true);

}  // namespace
}  // namespace engine

// Console commands for the device, the ad network and analytics.
#include "engine/ads/ad_network.h"
#include "engine/analytics/analytics.h"
#include "engine/console/console.h"
#include "engine/device/device.h"

namespace engine {
namespace {

void AddServiceCommands(Console& con) {
  con.AddCommand("net", "net on|off", [](Console& c, const Console::Args& a) {
    // Both words are matched exactly, so On or 1 is refused and the network state is left as it
    // was.
    if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) throw ConsoleError("expected \"net on\" or \"net off\"");
    Device::SetReachable(a[0] == "on");
  });
  con.AddCommand("memory", "memory MB", [](Console& c, const Console::Args& a) {
    if (a.size() != 1) throw ConsoleError("wrong number of arguments");
    int mb = Console::ParseInt(a[0], "megabytes");
    // Zero and negative sizes are refused before the device is touched.
    if (mb <= 0) throw ConsoleError("memory must be a positive number of megabytes");
    Device::SetSystemMemoryMB(mb);
  });
  con.AddCommand("clock", "clock YYYY-MM-DDTHH:MM:SS | clock advance HOURS", [](Console& c, const Console::Args& a) {
    // The two-word form is tested first; whatever is left must be a single date-time word.
    if (a.size() == 2 && a[0] == "advance") {
      // Fractions and negative numbers pass ParseNumber, so 1.5 stands for ninety minutes; the
      // range check is left to AdvanceHours.
      double h = Console::ParseNumber(a[1], "hours");
      if (!Device::AdvanceHours(h))
        throw ConsoleError("clock advance " + a[1] + " would take the clock out of the years 1 to 9999");
      return;
    }
    if (a.size() != 1) throw ConsoleError("wrong number of arguments");
    std::string why;
    auto t = DateTime::ParseIso(a[0], &why);
    // The parser's reason is added only when it gave one, so the message does not end in a bare
    // colon.
    if (!t) throw ConsoleError("bad date-time \"" + a[0] + "\"" + (why.empty() ? "" : ": " + why));
    Device::SetClock(*t);
  });
  con.AddCommand("ads", "ads ready on|off | ads complete | ads skip | ads shown", [](Console& c, const Console::Args& a) {
    // ready is the one operation with a second word; the others go on to the single-word check.
    if (a.size() == 2 && a[0] == "ready" && (a[1] == "on" || a[1] == "off")) {
      AdNetwork::SetForceReady(a[1] == "on");
      return;
    }
    if (a.size() != 1) throw ConsoleError("wrong number of arguments");
    if (a[0] == "complete") {
      if (!AdNetwork::CompleteRewarded()) throw ConsoleError("no rewarded video is showing");
    } else if (a[0] == "skip") {
      if (!AdNetwork::SkipRewarded()) throw ConsoleError("no rewarded video is showing");
    } else if (a[0] == "shown") {
      std::string line = "ads shown";
      const auto& log = AdNetwork::ShownLog();
      if (log.empty()) line += " none";
      for (const auto& s : log) line += " " + s;
      // Cleared only after the line is built, because log is bound by reference; the next ads
      // shown then lists only what came later.
      AdNetwork::ClearShownLog();
      c.Print(line);
    } else {
      throw ConsoleError("unknown ads operation \"" + a[0] + "\"");
    }
  });
  con.AddCommand("events", "events", [](Console& c, const Console::Args& a) {
    if (a.size() != 0) throw ConsoleError("wrong number of arguments");
    for (const AnalyticsEvent& e : Analytics::Take()) c.Print("event " + std::string(e.kindName()) + " " + e.name);
  });
}

// Registers from a static initialiser; the comma expression only gives the constant a value to
// hold.
const bool registered = (AddConsoleExtension(AddServiceCommands), true);

}  // namespace
}  // namespace engine

// Console command for recording what the mixer plays (works headless: the silent device still mixes
// while a recording runs).
#include "engine/audio/audio_service.h"
#include "engine/console/console.h"
#include "engine/core/world.h"

namespace engine {
namespace {

void AddAudioCommands(Console& con) {
  con.AddCommand("record", "record FILE.wav | record stop", [](Console& c, const Console::Args& a) {
    if (a.size() != 1) throw ConsoleError("expected \"record FILE.wav\" or \"record stop\"");
    AudioService& audio = World::current().service<AudioService>();
    if (a[0] == "stop") {
      if (!audio.recording()) throw ConsoleError("no recording is running");
      if (!audio.StopRecording()) throw ConsoleError("could not write the recording");
      return;
    }
    if (!audio.StartRecording(a[0])) throw ConsoleError("cannot write " + a[0]);
  });
}

const bool registered = (AddConsoleExtension(AddAudioCommands), true);

}  // namespace
}  // namespace engine

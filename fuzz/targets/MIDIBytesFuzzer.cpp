// A MIDI port's byte stream: read in pieces of varying size as reads from a
// port arrive, with held controller pairs flushed as their windows pass; and
// every command that came out, put back on the wire, reads as itself.

#include "fuzz/driver/FuzzTarget.h"
#include "platform/log/Assert.h"
#include "platform/midi/MIDICommand.h"
#include "platform/midi/MIDIParser.h"

#include <algorithm>
#include <vector>

using namespace tarnovel::platform;

namespace {

constexpr HostTime kReadInterval = 1'000'000;  // 1 ms between reads

void readsAsItself(const MIDICommand& command) {
  MIDIParser parser;
  std::vector<MIDICommand> again;
  parser.parse(command.bytes(), 1, again);
  if (auto deadline = parser.pendingDeadline()) parser.flush(*deadline, again);
  if (again.size() != 1 || !(again[0] == command))
    fatal("A MIDI command does not read back as itself from its own bytes.");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the size of the reads, the rest is the stream.
  const std::size_t readSize = 1 + data[0] % 17;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);
  MIDIParser parser(MIDIParser::Limits{.maxSystemExclusiveLength = 256});
  std::vector<MIDICommand> commands;
  HostTime time = kReadInterval;
  for (std::size_t at = 0; at < stream.size(); at += readSize, time += kReadInterval) {
    if (auto deadline = parser.pendingDeadline(); deadline && *deadline <= time)
      parser.flush(*deadline, commands);
    parser.parse(stream.subspan(at, std::min(readSize, stream.size() - at)), time, commands);
  }
  if (auto deadline = parser.pendingDeadline()) parser.flush(*deadline, commands);
  if (parser.pendingDeadline()) fatal("A held MIDI controller outlived its flush.");
  for (const auto& command : commands) {
    if (command.systemExclusiveBody().size() > 256)
      fatal("A system-exclusive message passed its length limit.");
    readsAsItself(command);
  }
  return 0;
}

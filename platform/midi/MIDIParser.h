#pragma once

// Turns a stream of MIDI bytes, as a port delivers them in reads of any
// size, into commands (MIDICommand.h). It never fails: what it cannot make
// sense of it counts and skips, and it finds the next message again.
//
//   MIDIParser parser;
//   std::vector<MIDICommand> commands;
//   parser.parse(bytes, arrivalTime, commands);      // appends what completed
//   if (auto deadline = parser.pendingDeadline())   // a controller pair is open
//     scheduleFlushAt(*deadline);                    // ... then parser.flush(now, commands)
//
// The rules:
// - Running status: data bytes after a channel-voice message repeat its
//   status. System common messages and system exclusive cancel it; real-time
//   bytes do not.
// - A note on with velocity 0 is a note off (velocity 0).
// - Real-time bytes (0xF8 to 0xFF) are messages of their own wherever they
//   come, inside another message or a system-exclusive message too; the
//   undefined 0xF9 and 0xFD are skipped.
// - System exclusive: 0xF0, 7-bit bytes, 0xF7. A body longer than
//   `maxSystemExclusiveLength` is dropped whole; one that another status
//   byte interrupts is dropped (never handed on half).
// - A status byte in the middle of a message drops the unfinished message; a
//   data byte with no status to belong to is skipped; so is 0xF7 outside a
//   system-exclusive message and the undefined 0xF4 and 0xF5.
// - 14-bit control changes: controller n (0 to 31) directly followed, on the
//   same channel, by controller n + 32 is one command with the 14-bit value
//   (n's value × 128 + the value of n + 32). Controller n is held back until
//   the next message that is not real time: when that is its partner, the
//   pair becomes one command; otherwise n goes out first as a 7-bit command.
//   A controller n still alone `fourteenBitPairWindow` after it arrived goes
//   out as a 7-bit command too, at the next parse or flush; pairs split
//   across reads are joined as long as the second half comes in time.
//
// Commands carry the time of the read their last byte came in (the pair: its
// second half's). One parser per port; not thread-safe.

#include "platform/midi/MIDICommand.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarnovel::platform {

class MIDIParser {
 public:
  struct Limits {
    std::size_t maxSystemExclusiveLength = 4096;
    std::uint64_t fourteenBitPairWindow = 4'000'000;  // 4 ms
  };

  MIDIParser() = default;
  explicit MIDIParser(Limits limits) : limits_(limits) {}

  // Parses the bytes of one read that arrived at `time`; appends every
  // command they complete to `out`, in order.
  void parse(std::span<const std::uint8_t> bytes, HostTime time, std::vector<MIDICommand>& out);
  // When a held controller stops waiting for its partner; none when none is held.
  std::optional<HostTime> pendingDeadline() const;
  // Hands on a held controller whose window has passed by `now`, as a 7-bit command.
  void flush(HostTime now, std::vector<MIDICommand>& out);

  // Bytes skipped so far (stray data bytes, unfinished messages, undefined
  // status bytes, dropped system-exclusive messages).
  std::size_t skippedBytes() const { return skippedBytes_; }
  // System-exclusive messages dropped for their length so far.
  std::size_t droppedSystemExclusives() const { return droppedSystemExclusives_; }

 private:
  void dataByte(std::uint8_t byte, HostTime time, std::vector<MIDICommand>& out);
  void statusByte(std::uint8_t byte, HostTime time, std::vector<MIDICommand>& out);
  void complete(HostTime time, std::vector<MIDICommand>& out);
  void emit(MIDICommand command, std::vector<MIDICommand>& out);
  void releaseHeld(std::vector<MIDICommand>& out);
  void abandonSystemExclusive();

  Limits limits_;
  std::uint8_t status_ = 0;  // the status of the message being read; 0 when none
  bool runningStatus_ = false;
  bool freshStatus_ = false;  // a status byte came and its message is not complete yet
  std::uint8_t data_[2] = {0, 0};
  std::size_t dataCount_ = 0;
  std::size_t dataExpected_ = 0;
  bool inSystemExclusive_ = false;
  bool systemExclusiveTooLong_ = false;
  std::vector<std::uint8_t> systemExclusive_;
  std::optional<MIDICommand> held_;  // controller n waiting for n + 32
  HostTime heldSince_ = 0;
  std::size_t skippedBytes_ = 0;
  std::size_t droppedSystemExclusives_ = 0;
};

}  // namespace tarnovel::platform

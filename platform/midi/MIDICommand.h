#pragma once

// One MIDI message as a value: channel-voice messages (notes, control
// changes, program changes, pressure, pitch wheel), system-exclusive
// messages, system common and system real-time messages, each with the host
// time at which it arrived (0 for messages made here to be sent).
//
//   auto on = MIDICommand::noteOn(0, 36, 127);           // channel 1, note 36
//   auto fader = MIDICommand::controlChange14Bit(2, 7, 12800);
//   std::vector<std::uint8_t> wire = fader.bytes();      // B2 07 64 B2 27 00
//
// A 14-bit control change is one command for the pair of controllers n and
// n + 32 (n from 0 to 31) that the parser joined (MIDIParser.h); it goes on
// the wire as the two messages, most significant first.
//
// Data bytes are 7-bit: the factories clamp larger values (127 for data,
// 16383 for 14-bit values, 15 for channels), so a command always has a valid
// wire form. A system-exclusive body must be 7-bit already; the factory
// refuses one that is not.
//
// Equality compares the message, not the time it arrived.

#include "platform/dispatch/Scheduler.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnovel::platform {

// The status byte of each kind of message, with the channel bits 0.
enum class MIDIStatus : std::uint8_t {
  noteOff = 0x80,
  noteOn = 0x90,
  polyphonicKeyPressure = 0xA0,
  controlChange = 0xB0,
  programChange = 0xC0,
  channelPressure = 0xD0,
  pitchWheel = 0xE0,
  systemExclusive = 0xF0,
  timeCodeQuarterFrame = 0xF1,
  songPositionPointer = 0xF2,
  songSelect = 0xF3,
  tuneRequest = 0xF6,
  timingClock = 0xF8,
  start = 0xFA,
  continueClock = 0xFB,
  stop = 0xFC,
  activeSensing = 0xFE,
  systemReset = 0xFF,
};

// "Note On", "Control Change", "Clock", ...
std::string displayName(MIDIStatus status);

class MIDICommand {
 public:
  static MIDICommand noteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);
  static MIDICommand noteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity = 0);
  static MIDICommand polyphonicKeyPressure(std::uint8_t channel, std::uint8_t note, std::uint8_t pressure);
  static MIDICommand controlChange(std::uint8_t channel, std::uint8_t controller, std::uint8_t value);
  // `controller` is the most significant of the pair (0 to 31, clamped).
  static MIDICommand controlChange14Bit(std::uint8_t channel, std::uint8_t controller, std::uint16_t value);
  static MIDICommand programChange(std::uint8_t channel, std::uint8_t program);
  static MIDICommand channelPressure(std::uint8_t channel, std::uint8_t pressure);
  // 0 to 16383; 8192 is the centre.
  static MIDICommand pitchWheel(std::uint8_t channel, std::uint16_t value);
  // The body without the leading 0xF0 and the trailing 0xF7; none when a byte
  // of it is not 7-bit.
  static std::optional<MIDICommand> systemExclusive(std::span<const std::uint8_t> body);
  // A system common or real-time message (not system exclusive) with its data
  // bytes (clamped to 7 bits; ignored where the kind has none).
  static MIDICommand system(MIDIStatus status, std::uint8_t data1 = 0, std::uint8_t data2 = 0);

  MIDIStatus status() const { return status_; }
  bool isChannelVoice() const { return static_cast<std::uint8_t>(status_) < 0xF0; }
  bool isRealTime() const { return static_cast<std::uint8_t>(status_) >= 0xF8; }
  // 0 to 15 for channel-voice commands; 0 otherwise.
  std::uint8_t channel() const { return channel_; }
  // The status byte with the channel bits set to 0xF (0x9F for a note on,
  // 0x8F for a note off, 0xBF for a control change, ...): how external control
  // stores command types. System messages give their status byte.
  std::uint8_t commandType() const;

  // The first and second data bytes as they go on the wire (for a 14-bit
  // control change: the controller and the most significant 7 bits).
  std::uint8_t data1() const { return data1_; }
  std::uint8_t data2() const { return data2_; }
  std::uint8_t note() const { return data1_; }
  std::uint8_t velocity() const { return data2_; }
  std::uint8_t controllerNumber() const { return data1_; }
  // The 7-bit value; for a 14-bit control change its most significant bits.
  std::uint8_t controllerValue() const { return data2_; }
  bool is14Bit() const { return is14Bit_; }
  // The 14-bit value of a joined control change, or of a pitch wheel.
  std::uint16_t fourteenBitValue() const { return value14_; }
  std::uint8_t programNumber() const { return data1_; }
  std::uint16_t pitchWheelValue() const { return value14_; }
  const std::vector<std::uint8_t>& systemExclusiveBody() const { return body_; }

  // Host time of arrival; 0 when not known.
  HostTime timestamp() const { return timestamp_; }
  MIDICommand withTimestamp(HostTime timestamp) const;

  // The wire form, appended to `out` without running status.
  void appendBytes(std::vector<std::uint8_t>& out) const;
  std::vector<std::uint8_t> bytes() const;

  friend bool operator==(const MIDICommand& a, const MIDICommand& b);

 private:
  MIDICommand(MIDIStatus status, std::uint8_t channel, std::uint8_t data1, std::uint8_t data2)
      : status_(status), channel_(channel), data1_(data1), data2_(data2) {}

  MIDIStatus status_;
  std::uint8_t channel_ = 0;
  std::uint8_t data1_ = 0;
  std::uint8_t data2_ = 0;
  bool is14Bit_ = false;
  std::uint16_t value14_ = 0;
  HostTime timestamp_ = 0;
  std::vector<std::uint8_t> body_;
};

// The number of data bytes that follow a status byte (2 for 0x90, 1 for
// 0xC0, ...), none for 0xF0 (until 0xF7) and for undefined status bytes.
std::optional<std::size_t> dataLength(std::uint8_t status);

}  // namespace tarnovel::platform

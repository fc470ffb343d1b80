#include "platform/midi/MIDICommand.h"

#include <algorithm>

namespace tarnovel::platform {

namespace {

std::uint8_t clamp7(unsigned value) {
  return static_cast<std::uint8_t>(std::min(value, 127u));
}
std::uint8_t clampChannel(unsigned channel) {
  return static_cast<std::uint8_t>(std::min(channel, 15u));
}
std::uint16_t clamp14(unsigned value) {
  return static_cast<std::uint16_t>(std::min(value, 16383u));
}

}  // namespace

std::string displayName(MIDIStatus status) {
  switch (status) {
    case MIDIStatus::noteOff:
      return "Note Off";
    case MIDIStatus::noteOn:
      return "Note On";
    case MIDIStatus::polyphonicKeyPressure:
      return "Poly Pressure";
    case MIDIStatus::controlChange:
      return "Control Change";
    case MIDIStatus::programChange:
      return "Program Change";
    case MIDIStatus::channelPressure:
      return "Channel Pressure";
    case MIDIStatus::pitchWheel:
      return "Pitch Wheel";
    case MIDIStatus::systemExclusive:
      return "SysEx";
    case MIDIStatus::timeCodeQuarterFrame:
      return "Time Code";
    case MIDIStatus::songPositionPointer:
      return "Song Position";
    case MIDIStatus::songSelect:
      return "Song Select";
    case MIDIStatus::tuneRequest:
      return "Tune Request";
    case MIDIStatus::timingClock:
      return "Clock";
    case MIDIStatus::start:
      return "Start";
    case MIDIStatus::continueClock:
      return "Continue";
    case MIDIStatus::stop:
      return "Stop";
    case MIDIStatus::activeSensing:
      return "Active Sensing";
    case MIDIStatus::systemReset:
      return "System Reset";
  }
  return "Unknown";
}

MIDICommand MIDICommand::noteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
  return MIDICommand(MIDIStatus::noteOn, clampChannel(channel), clamp7(note), clamp7(velocity));
}

MIDICommand MIDICommand::noteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
  return MIDICommand(MIDIStatus::noteOff, clampChannel(channel), clamp7(note), clamp7(velocity));
}

MIDICommand MIDICommand::polyphonicKeyPressure(std::uint8_t channel, std::uint8_t note,
                                               std::uint8_t pressure) {
  return MIDICommand(MIDIStatus::polyphonicKeyPressure, clampChannel(channel), clamp7(note),
                     clamp7(pressure));
}

MIDICommand MIDICommand::controlChange(std::uint8_t channel, std::uint8_t controller, std::uint8_t value) {
  return MIDICommand(MIDIStatus::controlChange, clampChannel(channel), clamp7(controller), clamp7(value));
}

MIDICommand MIDICommand::controlChange14Bit(std::uint8_t channel, std::uint8_t controller,
                                            std::uint16_t value) {
  const std::uint16_t v = clamp14(value);
  MIDICommand command(MIDIStatus::controlChange, clampChannel(channel),
                      std::min<std::uint8_t>(controller, 31), static_cast<std::uint8_t>(v >> 7));
  command.is14Bit_ = true;
  command.value14_ = v;
  return command;
}

MIDICommand MIDICommand::programChange(std::uint8_t channel, std::uint8_t program) {
  return MIDICommand(MIDIStatus::programChange, clampChannel(channel), clamp7(program), 0);
}

MIDICommand MIDICommand::channelPressure(std::uint8_t channel, std::uint8_t pressure) {
  return MIDICommand(MIDIStatus::channelPressure, clampChannel(channel), clamp7(pressure), 0);
}

MIDICommand MIDICommand::pitchWheel(std::uint8_t channel, std::uint16_t value) {
  const std::uint16_t v = clamp14(value);
  MIDICommand command(MIDIStatus::pitchWheel, clampChannel(channel), static_cast<std::uint8_t>(v & 0x7F),
                      static_cast<std::uint8_t>(v >> 7));
  command.value14_ = v;
  return command;
}

std::optional<MIDICommand> MIDICommand::systemExclusive(std::span<const std::uint8_t> body) {
  if (std::any_of(body.begin(), body.end(), [](std::uint8_t b) { return b > 0x7F; })) return std::nullopt;
  MIDICommand command(MIDIStatus::systemExclusive, 0, 0, 0);
  command.body_.assign(body.begin(), body.end());
  return command;
}

MIDICommand MIDICommand::system(MIDIStatus status, std::uint8_t data1, std::uint8_t data2) {
  const auto length = dataLength(static_cast<std::uint8_t>(status)).value_or(0);
  return MIDICommand(status, 0, length >= 1 ? clamp7(data1) : 0, length >= 2 ? clamp7(data2) : 0);
}

std::uint8_t MIDICommand::commandType() const {
  const auto raw = static_cast<std::uint8_t>(status_);
  return isChannelVoice() ? static_cast<std::uint8_t>(raw | 0x0F) : raw;
}

MIDICommand MIDICommand::withTimestamp(HostTime timestamp) const {
  MIDICommand copy = *this;
  copy.timestamp_ = timestamp;
  return copy;
}

void MIDICommand::appendBytes(std::vector<std::uint8_t>& out) const {
  const auto raw = static_cast<std::uint8_t>(status_);
  if (status_ == MIDIStatus::systemExclusive) {
    out.push_back(0xF0);
    out.insert(out.end(), body_.begin(), body_.end());
    out.push_back(0xF7);
    return;
  }
  if (isChannelVoice()) {
    const auto statusByte = static_cast<std::uint8_t>(raw | channel_);
    out.push_back(statusByte);
    out.push_back(data1_);
    if (dataLength(raw).value_or(0) == 2) out.push_back(data2_);
    if (is14Bit_) {
      out.push_back(statusByte);
      out.push_back(static_cast<std::uint8_t>(data1_ + 32));
      out.push_back(static_cast<std::uint8_t>(value14_ & 0x7F));
    }
    return;
  }
  out.push_back(raw);
  const auto length = dataLength(raw).value_or(0);
  if (length >= 1) out.push_back(data1_);
  if (length >= 2) out.push_back(data2_);
}

std::vector<std::uint8_t> MIDICommand::bytes() const {
  std::vector<std::uint8_t> out;
  appendBytes(out);
  return out;
}

bool operator==(const MIDICommand& a, const MIDICommand& b) {
  return a.status_ == b.status_ && a.channel_ == b.channel_ && a.data1_ == b.data1_ && a.data2_ == b.data2_ &&
         a.is14Bit_ == b.is14Bit_ && a.value14_ == b.value14_ && a.body_ == b.body_;
}

std::optional<std::size_t> dataLength(std::uint8_t status) {
  if (status < 0x80) return std::nullopt;
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 1;
    case 0xF0:
      break;
    default:
      return 2;
  }
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
      return 0;
    default:
      return std::nullopt;  // 0xF0 runs to 0xF7; 0xF4, 0xF5, 0xF7, 0xF9, 0xFD are undefined here
  }
}

}  // namespace tarnovel::platform

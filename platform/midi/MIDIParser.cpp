#include "platform/midi/MIDIParser.h"

namespace tarnovel::platform {

void MIDIParser::parse(std::span<const std::uint8_t> bytes, HostTime time, std::vector<MIDICommand>& out) {
  flush(time, out);
  for (const std::uint8_t byte : bytes) {
    if (byte >= 0xF8) {
      if (byte == 0xF9 || byte == 0xFD)
        ++skippedBytes_;
      else
        out.push_back(MIDICommand::system(static_cast<MIDIStatus>(byte)).withTimestamp(time));
    } else if (byte >= 0x80) {
      statusByte(byte, time, out);
    } else {
      dataByte(byte, time, out);
    }
  }
}

std::optional<HostTime> MIDIParser::pendingDeadline() const {
  if (!held_) return std::nullopt;
  return heldSince_ + limits_.fourteenBitPairWindow;
}

void MIDIParser::flush(HostTime now, std::vector<MIDICommand>& out) {
  if (held_ && now >= heldSince_ + limits_.fourteenBitPairWindow) releaseHeld(out);
}

void MIDIParser::statusByte(std::uint8_t byte, HostTime time, std::vector<MIDICommand>& out) {
  if (inSystemExclusive_) {
    if (byte == 0xF7) {
      if (systemExclusiveTooLong_) {
        ++droppedSystemExclusives_;
        ++skippedBytes_;  // the 0xF7; the rest was counted as it came
      } else if (auto command = MIDICommand::systemExclusive(systemExclusive_)) {
        emit(command->withTimestamp(time), out);
      }
      inSystemExclusive_ = false;
      systemExclusive_.clear();
      return;
    }
    abandonSystemExclusive();
  }
  // An unfinished message is dropped by the status byte that interrupts it.
  skippedBytes_ += (freshStatus_ ? 1 : 0) + dataCount_;
  dataCount_ = 0;
  freshStatus_ = false;

  if (byte < 0xF0) {
    status_ = byte;
    runningStatus_ = true;
    freshStatus_ = true;
    dataExpected_ = *dataLength(byte);
    return;
  }
  // System common: cancels running status.
  status_ = 0;
  runningStatus_ = false;
  if (byte == 0xF0) {
    inSystemExclusive_ = true;
    systemExclusiveTooLong_ = false;
    systemExclusive_.clear();
    return;
  }
  const auto length = dataLength(byte);
  if (!length) {  // 0xF4, 0xF5, a stray 0xF7
    ++skippedBytes_;
    return;
  }
  if (*length == 0) {
    emit(MIDICommand::system(static_cast<MIDIStatus>(byte)).withTimestamp(time), out);
    return;
  }
  status_ = byte;
  freshStatus_ = true;
  dataExpected_ = *length;
}

void MIDIParser::dataByte(std::uint8_t byte, HostTime time, std::vector<MIDICommand>& out) {
  if (inSystemExclusive_) {
    if (systemExclusiveTooLong_) {
      ++skippedBytes_;
    } else if (systemExclusive_.size() >= limits_.maxSystemExclusiveLength) {
      systemExclusiveTooLong_ = true;
      skippedBytes_ += 1 + systemExclusive_.size() + 1;  // 0xF0, what was kept, this byte
      systemExclusive_.clear();
      systemExclusive_.shrink_to_fit();
    } else {
      systemExclusive_.push_back(byte);
    }
    return;
  }
  if (status_ == 0) {
    ++skippedBytes_;
    return;
  }
  data_[dataCount_++] = byte;
  if (dataCount_ == dataExpected_) complete(time, out);
}

void MIDIParser::complete(HostTime time, std::vector<MIDICommand>& out) {
  const std::uint8_t status = status_;
  dataCount_ = 0;
  freshStatus_ = false;
  if (!runningStatus_) status_ = 0;  // system common messages do not repeat
  const auto channel = static_cast<std::uint8_t>(status & 0x0F);
  switch (status & 0xF0) {
    case 0x80:
      emit(MIDICommand::noteOff(channel, data_[0], data_[1]).withTimestamp(time), out);
      return;
    case 0x90:
      emit((data_[1] == 0 ? MIDICommand::noteOff(channel, data_[0], 0)
                          : MIDICommand::noteOn(channel, data_[0], data_[1]))
               .withTimestamp(time),
           out);
      return;
    case 0xA0:
      emit(MIDICommand::polyphonicKeyPressure(channel, data_[0], data_[1]).withTimestamp(time), out);
      return;
    case 0xB0: {
      const std::uint8_t controller = data_[0];
      if (held_ && held_->channel() == channel && controller == held_->controllerNumber() + 32) {
        const auto value = static_cast<std::uint16_t>(held_->controllerValue() << 7 | data_[1]);
        held_.reset();
        out.push_back(
            MIDICommand::controlChange14Bit(channel, static_cast<std::uint8_t>(controller - 32), value)
                .withTimestamp(time));
        return;
      }
      releaseHeld(out);
      auto command = MIDICommand::controlChange(channel, controller, data_[1]).withTimestamp(time);
      if (controller < 32) {
        held_ = std::move(command);
        heldSince_ = time;
      } else {
        out.push_back(std::move(command));
      }
      return;
    }
    case 0xC0:
      emit(MIDICommand::programChange(channel, data_[0]).withTimestamp(time), out);
      return;
    case 0xD0:
      emit(MIDICommand::channelPressure(channel, data_[0]).withTimestamp(time), out);
      return;
    case 0xE0:
      emit(MIDICommand::pitchWheel(channel, static_cast<std::uint16_t>(data_[1] << 7 | data_[0]))
               .withTimestamp(time),
           out);
      return;
    default:
      emit(MIDICommand::system(static_cast<MIDIStatus>(status), data_[0], data_[1]).withTimestamp(time), out);
      return;
  }
}

void MIDIParser::emit(MIDICommand command, std::vector<MIDICommand>& out) {
  releaseHeld(out);
  out.push_back(std::move(command));
}

void MIDIParser::releaseHeld(std::vector<MIDICommand>& out) {
  if (!held_) return;
  out.push_back(std::move(*held_));
  held_.reset();
}

void MIDIParser::abandonSystemExclusive() {
  if (!systemExclusiveTooLong_) skippedBytes_ += 1 + systemExclusive_.size();
  inSystemExclusive_ = false;
  systemExclusive_.clear();
}

}  // namespace tarnovel::platform

#include "platform/midi/MIDIParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarnovel::platform;

namespace {

constexpr HostTime ms = 1'000'000;
constexpr HostTime t0 = 1'000 * ms;

struct Read {
  std::vector<std::uint8_t> bytes;
  HostTime time = t0;
};

struct Timed {
  MIDICommand command;
  HostTime time = t0;
};

struct StreamCase {
  std::string name;
  std::vector<Read> reads;
  std::vector<Timed> commands;
  std::size_t skippedBytes = 0;
  // A flush of the held controller at this time after the reads; 0: none.
  HostTime flushAt = 0;
};

MIDICommand sysex(std::vector<std::uint8_t> body) {
  return *MIDICommand::systemExclusive(body);
}
MIDICommand timingClock() {
  return MIDICommand::system(MIDIStatus::timingClock);
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (auto b : bytes) text += {digits[b >> 4], digits[b & 0xF], ' '};
  return text;
}

std::string describe(const MIDICommand& command, HostTime time) {
  return hex(command.bytes()) + "at +" + std::to_string((time - t0) / 1000) + " us";
}

std::vector<Timed> parseAll(MIDIParser& parser, const StreamCase& row) {
  std::vector<MIDICommand> out;
  for (const auto& read : row.reads) parser.parse(read.bytes, read.time, out);
  if (row.flushAt != 0) parser.flush(row.flushAt, out);
  std::vector<Timed> result;
  for (const auto& command : out) result.push_back({command, command.timestamp()});
  return result;
}

}  // namespace

// The byte streams a port may deliver and the commands they must give, with
// the time each command carries: the time of the read its last byte came in.
TEST(MIDIParser, ByteStreamsGiveTheirCommands) {
  const std::vector<StreamCase> table = {
      {"running status",
       {{{0x90, 36, 127, 38, 100}}},
       {{MIDICommand::noteOn(0, 36, 127)}, {MIDICommand::noteOn(0, 38, 100)}}},
      {"note on with velocity 0 is a note off",
       {{{0x91, 36, 127, 36, 0}}},
       {{MIDICommand::noteOn(1, 36, 127)}, {MIDICommand::noteOff(1, 36, 0)}}},
      {"note off keeps its velocity", {{{0x80, 36, 64}}}, {{MIDICommand::noteOff(0, 36, 64)}}},
      {"clock inside a message",
       {{{0x90, 0xF8, 36, 0xF8, 127}}},
       {{timingClock()}, {timingClock()}, {MIDICommand::noteOn(0, 36, 127)}}},
      {"clock between running-status messages",
       {{{0xB2, 1, 10, 0xF8, 0xFA, 40, 11}}},
       {{timingClock()},
        {MIDICommand::system(MIDIStatus::start)},
        {MIDICommand::controlChange(2, 1, 10)},
        {MIDICommand::controlChange(2, 40, 11)}}},
      {"start, continue, stop",
       {{{0xFA, 0xFB, 0xFC}}},
       {{MIDICommand::system(MIDIStatus::start)},
        {MIDICommand::system(MIDIStatus::continueClock)},
        {MIDICommand::system(MIDIStatus::stop)}}},
      {"14-bit pair",
       {{{0xB0, 7, 100, 0xB0, 39, 16}}},
       {{MIDICommand::controlChange14Bit(0, 7, 100 * 128 + 16)}}},
      {"14-bit pair in running status",
       {{{0xB5, 0, 1, 32, 127}}},
       {{MIDICommand::controlChange14Bit(5, 0, 255)}}},
      {"14-bit pair split across reads",
       {{{0xB0, 7, 100}, t0}, {{0xB0, 39, 16}, t0 + 1 * ms}},
       {{MIDICommand::controlChange14Bit(0, 7, 12816), t0 + 1 * ms}}},
      {"14-bit pair split inside the second message",
       {{{0xB0, 7, 100, 0xB0}, t0}, {{39}, t0 + 1 * ms}, {{16}, t0 + 2 * ms}},
       {{MIDICommand::controlChange14Bit(0, 7, 12816), t0 + 2 * ms}}},
      {"clock between the halves of a pair",
       {{{0xB0, 7, 100, 0xF8, 39, 16}}},
       {{timingClock()}, {MIDICommand::controlChange14Bit(0, 7, 12816)}}},
      {"lone MSB followed by a note",
       {{{0xB0, 7, 100, 0x90, 36, 127}}},
       {{MIDICommand::controlChange(0, 7, 100)}, {MIDICommand::noteOn(0, 36, 127)}}},
      {"two MSBs in a row", {{{0xB0, 7, 100, 8, 50}}}, {{MIDICommand::controlChange(0, 7, 100)}}, 0, 0},
      {"lone MSB released by the window",
       {{{0xB0, 7, 100}, t0}},
       {{MIDICommand::controlChange(0, 7, 100), t0}},
       0,
       t0 + 4 * ms},
      {"lone MSB still held inside the window", {{{0xB0, 7, 100}, t0}}, {}, 0, t0 + 4 * ms - 1},
      {"the partner comes after the window",
       {{{0xB0, 7, 100}, t0}, {{39, 16}, t0 + 5 * ms}},
       {{MIDICommand::controlChange(0, 7, 100), t0}, {MIDICommand::controlChange(0, 39, 16), t0 + 5 * ms}}},
      {"LSB on another channel",
       {{{0xB0, 7, 100, 0xB1, 39, 16}}},
       {{MIDICommand::controlChange(0, 7, 100)}, {MIDICommand::controlChange(1, 39, 16)}}},
      {"LSB without MSB", {{{0xB0, 39, 16}}}, {{MIDICommand::controlChange(0, 39, 16)}}},
      {"controller 32 and up is never held", {{{0xB0, 64, 127}}}, {{MIDICommand::controlChange(0, 64, 127)}}},
      {"program changes in running status",
       {{{0xC3, 1, 2}}},
       {{MIDICommand::programChange(3, 1)}, {MIDICommand::programChange(3, 2)}}},
      {"pitch wheel",
       {{{0xE0, 0x00, 0x40, 0x7F, 0x7F}}},
       {{MIDICommand::pitchWheel(0, 8192)}, {MIDICommand::pitchWheel(0, 16383)}}},
      {"pressure",
       {{{0xA0, 36, 5, 0xD0, 9}}},
       {{MIDICommand::polyphonicKeyPressure(0, 36, 5)}, {MIDICommand::channelPressure(0, 9)}}},
      {"system exclusive", {{{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}}, {{sysex({0x7E, 0x7F, 0x06, 0x01})}}},
      {"system exclusive split across reads",
       {{{0xF0, 0x00, 0x20}, t0}, {{0x29, 0xF7}, t0 + 1 * ms}},
       {{sysex({0x00, 0x20, 0x29}), t0 + 1 * ms}}},
      {"clock inside system exclusive",
       {{{0xF0, 0x01, 0xF8, 0x02, 0xF7}}},
       {{timingClock()}, {sysex({0x01, 0x02})}}},
      {"system exclusive interrupted by a status byte",
       {{{0xF0, 0x01, 0x02, 0x90, 36, 127}}},
       {{MIDICommand::noteOn(0, 36, 127)}},
       3},
      {"system exclusive cancels running status",
       {{{0x90, 36, 127, 0xF0, 0xF7, 38, 127}}},
       {{MIDICommand::noteOn(0, 36, 127)}, {sysex({})}},
       2},
      {"system common messages",
       {{{0xF1, 0x31, 0xF2, 0x10, 0x20, 0xF3, 5, 0xF6}}},
       {{MIDICommand::system(MIDIStatus::timeCodeQuarterFrame, 0x31)},
        {MIDICommand::system(MIDIStatus::songPositionPointer, 0x10, 0x20)},
        {MIDICommand::system(MIDIStatus::songSelect, 5)},
        {MIDICommand::system(MIDIStatus::tuneRequest)}}},
      {"system common cancels running status",
       {{{0x90, 36, 127, 0xF3, 5, 38, 127}}},
       {{MIDICommand::noteOn(0, 36, 127)}, {MIDICommand::system(MIDIStatus::songSelect, 5)}},
       2},
      {"stray data bytes before the first status",
       {{{36, 127, 0x90, 36, 127}}},
       {{MIDICommand::noteOn(0, 36, 127)}},
       2},
      {"truncated message resynchronises on the next status",
       {{{0x90, 36, 0xC0, 5}}},
       {{MIDICommand::programChange(0, 5)}},
       2},
      {"truncated message split across reads",
       {{{0x90}, t0}, {{36}, t0}, {{0xC0, 5}, t0}},
       {{MIDICommand::programChange(0, 5)}},
       2},
      {"undefined and stray status bytes",
       {{{0xF4, 1, 0xF5, 0xF7, 0xF9, 0xFD, 0x90, 36, 127}}},
       {{MIDICommand::noteOn(0, 36, 127)}},
       6},
      {"garbage",
       {{{0xFF, 0x00, 0xF0, 0x80, 0x80, 0x7F}}},
       {{MIDICommand::system(MIDIStatus::systemReset)}},
       3},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    MIDIParser parser;
    const auto got = parseAll(parser, row);
    std::vector<std::string> gotText, wantText;
    for (const auto& c : got) gotText.push_back(describe(c.command, c.time));
    for (const auto& c : row.commands) wantText.push_back(describe(c.command, c.time));
    EXPECT_EQ(gotText, wantText);
    for (std::size_t i = 0; i < std::min(got.size(), row.commands.size()); ++i)
      EXPECT_EQ(got[i].command, row.commands[i].command) << "command " << i;  // also the 14-bit flag
    EXPECT_EQ(parser.skippedBytes(), row.skippedBytes);
  }
}

// A system-exclusive message over the limit is dropped whole and counted; the
// parser goes on with what follows.
TEST(MIDIParser, SystemExclusiveIsBoundedInLength) {
  MIDIParser parser(MIDIParser::Limits{.maxSystemExclusiveLength = 4});
  std::vector<MIDICommand> out;
  parser.parse(std::vector<std::uint8_t>{0xF0, 1, 2, 3, 4, 0xF7}, t0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], sysex({1, 2, 3, 4}));
  out.clear();

  std::vector<std::uint8_t> tooLong{0xF0};
  for (int i = 0; i < 10'000; ++i) tooLong.push_back(static_cast<std::uint8_t>(i & 0x7F));
  tooLong.insert(tooLong.end(), {0xF8, 0xF7, 0x90, 36, 127});
  parser.parse(tooLong, t0, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], timingClock());
  EXPECT_EQ(out[1], MIDICommand::noteOn(0, 36, 127));
  EXPECT_EQ(parser.droppedSystemExclusives(), 1u);
  EXPECT_EQ(parser.skippedBytes(), 10'002u);  // 0xF0, the body, 0xF7
}

// The held controller's deadline is what a caller schedules its flush for.
TEST(MIDIParser, AHeldControllerHasADeadline) {
  MIDIParser parser;
  std::vector<MIDICommand> out;
  EXPECT_FALSE(parser.pendingDeadline());
  parser.parse(std::vector<std::uint8_t>{0xB0, 7, 100}, t0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(parser.pendingDeadline(), t0 + 4 * ms);
  parser.parse(std::vector<std::uint8_t>{39, 16}, t0 + 1 * ms, out);
  EXPECT_FALSE(parser.pendingDeadline());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is14Bit());
  EXPECT_EQ(out[0].fourteenBitValue(), 12816);
  EXPECT_EQ(out[0].controllerNumber(), 7);
}

// Whatever bytes come, the parser neither crashes nor hands on a command
// whose wire form is invalid.
TEST(MIDIParser, RandomBytesGiveOnlyValidCommands) {
  MIDIParser parser(MIDIParser::Limits{.maxSystemExclusiveLength = 64});
  std::uint32_t seed = 12345;
  std::vector<MIDICommand> out;
  for (int read = 0; read < 2000; ++read) {
    std::vector<std::uint8_t> bytes(1 + read % 17);
    for (auto& b : bytes) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<std::uint8_t>(seed >> 24);
    }
    parser.parse(bytes, t0 + static_cast<HostTime>(read) * ms, out);
  }
  for (const auto& command : out) {
    const auto wire = command.bytes();
    ASSERT_FALSE(wire.empty());
    EXPECT_GE(wire[0], 0x80);
    for (std::size_t i = 1; i < wire.size(); ++i) {
      const bool framing = (wire[0] == 0xF0 && i == wire.size() - 1) || (command.is14Bit() && i == 3);
      if (!framing) {
        EXPECT_LT(wire[i], 0x80);
      }
    }
  }
  EXPECT_GT(out.size(), 100u);
}

#include "platform/midi/MIDICommand.h"
#include "platform/midi/MIDIParser.h"

#include <gtest/gtest.h>

using namespace tarnovel::platform;

// Every kind of command goes on the wire in its standard form and comes back
// from the parser as the same command.
TEST(MIDICommand, WireFormsAndTheParserAgree) {
  struct Row {
    MIDICommand command;
    std::vector<std::uint8_t> wire;
    std::uint8_t commandType;
  };
  const std::vector<Row> rows = {
      {MIDICommand::noteOn(0, 36, 127), {0x90, 36, 127}, 0x9F},
      {MIDICommand::noteOff(15, 36, 0), {0x8F, 36, 0}, 0x8F},
      {MIDICommand::controlChange(2, 7, 100), {0xB2, 7, 100}, 0xBF},
      {MIDICommand::controlChange14Bit(2, 7, 12816), {0xB2, 7, 100, 0xB2, 39, 16}, 0xBF},
      {MIDICommand::programChange(9, 5), {0xC9, 5}, 0xCF},
      {MIDICommand::pitchWheel(1, 8192), {0xE1, 0x00, 0x40}, 0xEF},
      {MIDICommand::channelPressure(0, 3), {0xD0, 3}, 0xDF},
      {MIDICommand::polyphonicKeyPressure(0, 3, 4), {0xA0, 3, 4}, 0xAF},
      {*MIDICommand::systemExclusive(std::vector<std::uint8_t>{0x00, 0x20, 0x29}),
       {0xF0, 0x00, 0x20, 0x29, 0xF7},
       0xF0},
      {MIDICommand::system(MIDIStatus::songPositionPointer, 1, 2), {0xF2, 1, 2}, 0xF2},
      {MIDICommand::system(MIDIStatus::timingClock, 5, 6), {0xF8}, 0xF8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(displayName(row.command.status()));
    EXPECT_EQ(row.command.bytes(), row.wire);
    EXPECT_EQ(row.command.commandType(), row.commandType);
    MIDIParser parser;
    std::vector<MIDICommand> parsed;
    parser.parse(row.wire, 7, parsed);
    parser.flush(~HostTime{0}, parsed);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0], row.command);
    EXPECT_EQ(parsed[0].timestamp(), 7u);
  }
}

// Out-of-range values never make an invalid wire form.
TEST(MIDICommand, ValuesAreClampedToWhatTheWireCarries) {
  EXPECT_EQ(MIDICommand::noteOn(16, 200, 128).bytes(), (std::vector<std::uint8_t>{0x9F, 127, 127}));
  EXPECT_EQ(MIDICommand::pitchWheel(0, 20000).pitchWheelValue(), 16383);
  const auto fine = MIDICommand::controlChange14Bit(0, 40, 65535);
  EXPECT_EQ(fine.controllerNumber(), 31);
  EXPECT_EQ(fine.bytes(), (std::vector<std::uint8_t>{0xB0, 31, 127, 0xB0, 63, 127}));
  EXPECT_FALSE(MIDICommand::systemExclusive(std::vector<std::uint8_t>{0x01, 0x80}));
}

TEST(MIDICommand, EqualityIgnoresTheTimeOfArrival) {
  EXPECT_EQ(MIDICommand::noteOn(0, 1, 2).withTimestamp(5), MIDICommand::noteOn(0, 1, 2));
  EXPECT_NE(MIDICommand::controlChange(0, 7, 100), MIDICommand::controlChange14Bit(0, 7, 12800));
}

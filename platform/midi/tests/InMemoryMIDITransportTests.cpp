#include "platform/midi/InMemoryMIDITransport.h"

#include <gtest/gtest.h>

using namespace tarnovel::platform;

// Endpoints come and go with a call of the changed handler each time; input
// reaches every open input of its source until the input is closed; what is
// sent is recorded per destination.
TEST(InMemoryMIDITransport, EndpointsInputAndOutput) {
  InMemoryMIDITransport transport;
  int changes = 0;
  transport.setEndpointsChangedHandler([&] { ++changes; });
  auto pads =
      transport.addSource({.uniqueID = 7, .name = "Pads", .displayName = "Pads", .deviceName = "Pad"});
  auto lights = transport.addDestination({.name = "Lights"});
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(transport.sources(), std::vector<MIDIEndpointRef>{pads});
  EXPECT_EQ(transport.destinations(), std::vector<MIDIEndpointRef>{lights});
  EXPECT_EQ(pads->uniqueID(), 7);
  EXPECT_NE(lights->uniqueID(), 0);
  EXPECT_FALSE(lights->isSource());

  std::vector<std::pair<std::vector<std::uint8_t>, HostTime>> received;
  auto input = transport.connectSource(pads, [&](std::span<const std::uint8_t> bytes, HostTime time) {
    received.emplace_back(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), time);
  });
  ASSERT_TRUE(input);
  transport.deliver(pads, {0x90, 36, 127}, 42);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, (std::vector<std::uint8_t>{0x90, 36, 127}));
  EXPECT_EQ(received[0].second, 42u);
  input->reset();
  transport.deliver(pads, {0x80, 36, 0}, 43);
  EXPECT_EQ(received.size(), 1u);

  auto output = transport.connectDestination(lights);
  ASSERT_TRUE(output);
  ASSERT_TRUE((*output)->send(std::vector<std::uint8_t>{0xB0, 1, 2}));
  EXPECT_EQ(transport.sentMessages(lights), (std::vector<std::vector<std::uint8_t>>{{0xB0, 1, 2}}));

  transport.remove(lights);
  EXPECT_EQ(changes, 3);
  auto gone = (*output)->send(std::vector<std::uint8_t>{0xB0, 1, 3});
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().code, static_cast<std::int64_t>(MIDIErrorCode::endpointNotFound));
  EXPECT_FALSE(transport.connectDestination(lights));
  EXPECT_FALSE(transport.connectSource(lights, {})) << "a destination is no source";
}

// Virtual endpoints of this program are listed as its own while their
// connection lives.
TEST(InMemoryMIDITransport, VirtualEndpointsLiveWithTheirConnection) {
  InMemoryMIDITransport transport;
  int changes = 0;
  transport.setEndpointsChangedHandler([&] { ++changes; });
  std::vector<std::uint8_t> received;
  auto destination = transport.createVirtualDestination(
      "Tarnovel MIDI Input",
      [&](std::span<const std::uint8_t> bytes, HostTime) { received.assign(bytes.begin(), bytes.end()); });
  auto source = transport.createVirtualSource("Tarnovel MIDI Output");
  ASSERT_TRUE(destination && source);
  ASSERT_EQ(transport.destinations().size(), 1u);
  EXPECT_TRUE(transport.destinations()[0]->isOwn());
  EXPECT_EQ((*destination)->endpoint(), transport.destinations()[0]);
  EXPECT_EQ((*source)->endpoint(), transport.sources().at(0));

  transport.deliver((*destination)->endpoint(), {0xF8}, 1);
  EXPECT_EQ(received, std::vector<std::uint8_t>{0xF8});
  ASSERT_TRUE((*source)->send(std::vector<std::uint8_t>{0x90, 1, 1}));
  EXPECT_EQ(transport.sentBytes((*source)->endpoint()), (std::vector<std::uint8_t>{0x90, 1, 1}));

  destination->reset();
  source->reset();
  EXPECT_TRUE(transport.sources().empty());
  EXPECT_TRUE(transport.destinations().empty());
  EXPECT_EQ(changes, 4);

  InMemoryMIDITransport without(InMemoryMIDITransport::Options{.supportsVirtualEndpoints = false});
  EXPECT_FALSE(without.createVirtualSource("x"));
}

// The external-control settings' ports on a MIDI layer with an in-memory
// transport.

#include "app/shell/ShellMIDIPorts.h"

// Other test files of this batch bring Qt's "emit" keyword; the MIDI
// parser has a method of that name.
#pragma push_macro("emit")
#undef emit
#include "app/excon/midi/MIDISettingsInterface.h"
#include "app/excon/midi/tests/support/MIDITestSupport.h"
#pragma pop_macro("emit")

#include <gtest/gtest.h>

using namespace tarnovel;

namespace shell_midi_ports_tests {

class ShellMIDIPortsTest : public test::MIDILayerTest {};

TEST_F(ShellMIDIPortsTest, PortsAndTheirSettingsGoThroughTheLayer) {
  auto pads = transport->addSource({.uniqueID = 7, .name = "Pads MIDI 1", .displayName = "Pads"});
  auto padsOut = transport->addDestination({.uniqueID = 8, .name = "Pads MIDI 1", .displayName = "Pads"});
  settle();
  ShellMIDIPorts ports(layer);
  ASSERT_EQ(ports.availableSources().size(), 1u);
  const MIDIPort source = ports.availableSources().front();
  EXPECT_EQ(source.displayName, "Pads");
  const MIDIPort destination = ports.availableDestinations().front();
  EXPECT_EQ(destination.uniqueID, 8);

  // A source is on until switched off; a destination off until switched on.
  EXPECT_TRUE(ports.isEndpointEnabled(source));
  EXPECT_FALSE(ports.isEndpointEnabled(destination));
  ports.setEnabled(true, destination);
  ports.setEnabled(false, source);
  EXPECT_TRUE(layer->settings().isEndpointEnabled(*padsOut));
  EXPECT_FALSE(layer->settings().isEndpointEnabled(*pads));

  ports.setFeedbackStyle(1012, destination);
  EXPECT_EQ(ports.feedbackStyleForEndpoint(destination), 1012);
  ports.setFeedbackDestinationName("Pads", source);
  EXPECT_EQ(ports.feedbackDestinationNameForEndpoint(source), "Pads");
  ports.setFeedbackDestinationName(std::nullopt, source);
  EXPECT_EQ(ports.feedbackDestinationNameForEndpoint(source), std::nullopt);

  // A port that has gone is left alone.
  transport->remove(pads);
  settle();
  ports.setEnabled(true, source);
  EXPECT_FALSE(ports.isEndpointEnabled(source));
}

TEST_F(ShellMIDIPortsTest, DuplicateSourceNamesComeFromTheConnectedSources) {
  transport->addSource({.uniqueID = 7, .name = "USB MIDI 1", .displayName = "USB MIDI"});
  transport->addSource({.uniqueID = 9, .name = "USB MIDI 1", .displayName = "USB MIDI"});
  transport->addSource({.uniqueID = 11, .name = "Keys", .displayName = "Keys"});
  settle();
  ShellMIDIPorts ports(layer);
  std::optional<std::set<std::string>> answer;
  ports.getDuplicateMIDISourceNames([&](std::set<std::string> names) { answer = std::move(names); });
  settle();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, std::set<std::string>{"USB MIDI"});
}

}  // namespace shell_midi_ports_tests

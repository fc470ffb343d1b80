#include "platform/midi/MIDICommand.h"
#include "platform/midi/RtMidiTransport.h"

#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

using namespace tarnovel::platform;

namespace {
bool hasSequencer() {
  return std::filesystem::exists("/dev/snd/seq");
}

// Runs f on the thread and waits for it.
template <typename F>
void runOn(RunLoopThread& thread, F&& f) {
  Semaphore done(0);
  thread.perform([&] {
    f();
    done.signal();
  });
  done.wait();
}
}  // namespace

// Without the ALSA sequencer there is no MIDI system: the transport says so
// instead of crashing or printing.
TEST(RtMidiTransport, WithoutASequencerTheTransportIsUnavailable) {
  if (hasSequencer()) GTEST_SKIP() << "this machine has an ALSA sequencer (/dev/snd/seq)";
  RunLoopThread io("midi-test");
  auto transport = RtMidiTransport::make(io.runLoop());
  ASSERT_FALSE(transport);
  EXPECT_EQ(transport.error().domain, kMIDIErrorDomain);
  EXPECT_EQ(transport.error().code, static_cast<std::int64_t>(MIDIErrorCode::unavailable));
}

// A virtual source of ours, found in the port list, connected as an input
// like any device, carries what we send through it back to us.
TEST(RtMidiTransport, VirtualPortRoundTripThroughALSA) {
  if (!hasSequencer())
    GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing), so no virtual ports";
  RunLoopThread io("midi-test");
  std::unique_ptr<RtMidiTransport> transport;
  std::unique_ptr<MIDIOutputConnection> source;
  std::unique_ptr<MIDIInputConnection> input;
  std::mutex mutex;
  std::vector<std::uint8_t> received;
  Semaphore arrived(0);
  std::string failure;
  // Everything of the transport runs on its thread, as in the application.
  runOn(io, [&] {
    auto made = RtMidiTransport::make(io.runLoop(), "TarnovelTest");
    if (!made) return void(failure = made.error().debugDescription());
    transport = std::move(*made);
    auto virtualSource = transport->createVirtualSource("Round Trip");
    if (!virtualSource) return void(failure = virtualSource.error().debugDescription());
    source = std::move(*virtualSource);
    auto connected =
        transport->connectSource(source->endpoint(), [&](std::span<const std::uint8_t> bytes, HostTime) {
          std::lock_guard lock(mutex);
          received.insert(received.end(), bytes.begin(), bytes.end());
          if (received.size() == 9) arrived.signal();
        });
    if (!connected) return void(failure = connected.error().debugDescription());
    input = std::move(*connected);
    if (!source->endpoint()->isOwn()) failure = "the virtual source is not listed as our own";
    auto sent = source->send(MIDICommand::controlChange14Bit(0, 7, 12816).bytes());
    if (sent) sent = source->send(MIDICommand::noteOn(1, 36, 127).bytes());
    if (!sent) failure = sent.error().debugDescription();
  });
  ASSERT_EQ(failure, "");
  EXPECT_TRUE(arrived.waitFor(10 * kNanosPerSecond)) << "the messages did not come back";
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(received, (std::vector<std::uint8_t>{0xB0, 7, 100, 0xB0, 39, 16, 0x91, 36, 127}));
  }
  runOn(io, [&] {
    input.reset();
    source.reset();
    transport.reset();
  });
}

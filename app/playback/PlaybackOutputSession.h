#pragma once

// What the playback runners use of the current output session. The output
// engine implements it and installs the session that is current (and
// removes it between sessions):
//
//   ServiceSlot<PlaybackOutputSession>::install(session);   // after a reset
//   if (auto session = currentPlaybackOutputSession()) ... session->allFixtureSpecs() ...
//
// Without an installed session there is no current output session: the
// pan/tilt paths wait for one and sequence steps log nothing to the Hue
// request log. The slot may be read from any thread; a reader keeps the
// session it read alive while it uses it.

#include "app/document/ServiceSlot.h"
#include "platform/core/UUID.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class Document;
class FixtureSpec;

class PlaybackOutputSession {
 public:
  virtual ~PlaybackOutputSession() = default;

  // Every fixture spec of the session, in session order. Fixed for the
  // session's life, so readers on any queue may walk it.
  virtual const std::vector<std::shared_ptr<const FixtureSpec>>& allFixtureSpecs() const = 0;

  // Hands a line about an activation to the Hue request log of the fixture
  // states of the given fixtures that are Hue fixtures ("<message> -- Fade
  // dur: <duration>s -- Affected Hue fixtures: <list>"); nothing when none is.
  virtual void writeHueActivationLog(std::string_view message, double fadeDuration,
                                     const std::vector<platform::UUID>& fixtureIDs) const = 0;

  // The session's identifier (effect runners are kept per session) and its
  // document; a session that cannot say has no runners to reach.
  virtual std::optional<platform::UUID> sessionIdentifier() const { return std::nullopt; }
  virtual std::shared_ptr<Document> document() const { return nullptr; }
};

inline std::shared_ptr<PlaybackOutputSession> currentPlaybackOutputSession() {
  return ServiceSlot<PlaybackOutputSession>::current();
}

}  // namespace tarnovel

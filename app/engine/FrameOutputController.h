#pragma once

// The controller of a frame of buttons on a live page. Its composite
// (layered, with local modifiers) stands between the page and the frame's
// cues (directly, or through their clusters), so the frame's priority orders
// all of them against the page's other sources and its visible meta
// modifiers act on all of them. It goes on when a member cue goes on and
// stays on; its back and forward buttons step through the members in the
// frame's activation order.
//
//   frameController->activateNextMember(std::nullopt, t);   // the member after the first active one
//
// Threads: the main thread; mixer-source work is queued on the mixing queue.

#include "app/engine/OutputControllers.h"
#include "app/playback/LiveItemOutputControllers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel {

class CpanFrameController final : public AbstractOutputController,
                                  public ActiveStateFollowingController,
                                  public PriorityFollowingController,
                                  public ModifiersFollowingController {
  struct PassKey {};

 public:
  using Buttons = std::vector<std::shared_ptr<CpanButtonInterface>>;

  static std::shared_ptr<CpanFrameController> make(std::shared_ptr<OutputEngine> engine,
                                                   const std::shared_ptr<Outputable>& frame,
                                                   OutputDesignation designation);
  CpanFrameController(PassKey, std::shared_ptr<OutputEngine> engine, const std::shared_ptr<Outputable>& frame,
                      OutputDesignation designation);
  ~CpanFrameController() override;

  std::string prettyDescription() const override;
  void detachFromOutputable() override;

  void updateActiveState() override;
  void memberDidBecomeActive(double time);
  void priorityDidChange() override;
  void updateActiveModifiers() override;
  void applyModifiers(const std::set<MetaModifier>& metaModifiers) override;
  const std::set<Modifier>& activeModifiers() const { return activeModifiers_; }

  // The member before (after) the first run of active members, wrapping
  // around, goes on; the others go off, as far as a locked app or a
  // cluster's required selection lets them. On the preview side.
  void activatePreviousMember(std::optional<double> fadeDuration, double time);
  void activateNextMember(std::optional<double> fadeDuration, double time);
  // The runs of consecutive members whose cue's preview controller is on.
  static std::vector<std::pair<std::size_t, std::size_t>> activeMemberRanges(const Buttons& buttons);
  // Queued: the other frame controller's local modifier values.
  void adoptModifiers(const CpanFrameController& other);

 protected:
  std::string runtimeName() const override { return "ZQCpanFrameController"; }
  std::shared_ptr<AbstractOutputController> makeSameKind(OutputDesignation designation) const override;
  MixerSource::StateChangeParameters stateChangeParameters(double time) const override;

 private:
  std::shared_ptr<CpanFrameModel> frame() const;
  void switchOn(double time);
  void stepToMember(bool forward, std::optional<double> fadeDuration, double time);
  void switchToMember(const std::shared_ptr<CpanButtonInterface>& target, const Buttons& others,
                      std::optional<double> fadeDuration, double time);
  void metaModifiersDidChange(bool didChange, MetaModifier metaModifier);
  void removeMetaModifiersObserver();

  std::uint64_t metaModifiersObservanceID_ = 0;
  std::set<Modifier> activeModifiers_;
};

}  // namespace tarnovel

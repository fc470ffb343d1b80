#include "app/live/CpanCluster.h"

#include "app/live/CpanButton.h"
#include "app/live/CpanFrame.h"
#include "app/playback/Cue.h"
#include "app/playback/CueOutputController.h"
#include "app/playback/LiveItemOutputControllers.h"

namespace tarnovel {

std::shared_ptr<CpanCluster> CpanCluster::make() {
  auto cluster = std::make_shared<CpanCluster>();
  cluster->controllers_.makeControllers(cluster, ControllerActivation::none);
  cluster->updateControllersActiveState();
  return cluster;
}

CpanCluster::~CpanCluster() {
  detachFollowingControllers(controllers_);
}

void CpanCluster::updateControllersActiveState() {
  forEachController([](OutputController& controller) {
    if (auto* following = dynamic_cast<ActiveStateFollowingController*>(&controller))
      following->updateActiveState();
  });
}

void CpanCluster::setMembers(Members members) {
  Members leaving;
  Members joining;
  for (const auto& button : members_)
    if (!members.contains(button)) leaving.insert(button);
  for (const auto& button : members)
    if (!members_.contains(button)) joining.insert(button);
  members_ = std::move(members);
  auto self = std::static_pointer_cast<CpanCluster>(shared_from_this());
  for (const auto& button : leaving) {
    button->willChangeValueForKey("isInCluster");
    button->setCluster(nullptr);
    button->playbackCue()->updateParentControllers();
    button->didChangeValueForKey("isInCluster");
  }
  for (const auto& button : joining) {
    button->willChangeValueForKey("isInCluster");
    button->setCluster(self);
    button->playbackCue()->updateParentControllers();
    button->didChangeValueForKey("isInCluster");
  }
  updateControllersActiveState();
}

void CpanCluster::setRequiresSelection(bool required) {
  const bool old = requiresSelection_;
  changeProperty("requiresSelection", requiresSelection_, required);
  // A member whose flag really changes hands it back here; that nested
  // pass finds the value set and only carries on with the others.
  for (const auto& button : Members(members_))
    if (button->clusterRequiresSelection() != requiresSelection_)
      button->setClusterRequiresSelection(requiresSelection_);
  if (!old && required) enforceOneActiveMember();
}

void CpanCluster::enforceOneActiveMember() {
  std::vector<std::shared_ptr<CueOutputControllerInterface>> active;
  std::shared_ptr<CueOutputControllerInterface> first;
  for (const auto& button : members_) {
    auto controller = std::dynamic_pointer_cast<CueOutputControllerInterface>(
        button->playbackCue()->controllerForPreview());
    if (!first) first = controller;
    if (controller && controller->isActive()) active.push_back(controller);
  }
  if (active.size() >= 2) {
    const double now = modelNow();
    for (std::size_t i = 1; i < active.size(); ++i) active[i]->setActive(false, now, std::nullopt);
    return;
  }
  if (active.empty() && requiresSelection_ && !members_.empty()) {
    auto controller = std::dynamic_pointer_cast<CueOutputControllerInterface>(
        (*members_.begin())->playbackCue()->controllerForPreview());
    if (controller) controller->activate(std::nullopt, std::nullopt, nullptr);
  }
}

void CpanCluster::setControlPanel(const std::shared_ptr<ZQLivePageBase>& panel) {
  willChangeValueForKey("controlPanel");
  ZQCpanClusterBase::setControlPanel(panel);
  didChangeValueForKey("controlPanel");
  updateParentControllers();
}

std::vector<std::shared_ptr<CpanButtonInterface>> CpanCluster::clusterMembers() const {
  return {members_.begin(), members_.end()};
}

std::shared_ptr<Outputable> CpanCluster::parentOutputable() const {
  if (!members_.empty())
    if (auto frame = (*members_.begin())->buttonFrame()) return frame;
  return controlPanel();
}

const platform::ObservableClass& CpanCluster::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<CpanCluster>("ZQCpanCluster")
          .property("requiresSelection", &CpanCluster::requiresSelection, &CpanCluster::setRequiresSelection)
          .readOnly<std::shared_ptr<ZQLivePageBase>>("controlPanel",
                                                     [](const CpanCluster& c) { return c.controlPanel(); });
  return description;
}

}  // namespace tarnovel

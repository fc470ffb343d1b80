#pragma once

// Touching cue buttons of one live page bound into one unit: in the output
// tree it stands between its buttons' cues and the frame or page above them,
// and it gives the group radio behaviour (at most one cue on; exactly one
// when it requires a selection). Pages form, keep and dissolve clusters from
// the adjacency of their buttons; clusters are never stored.
//
//   auto cluster = CpanCluster::make();
//   cluster->setMembers({a, b});            // a and b now name the cluster
//   cluster->setRequiresSelection(true);    // one of them is switched on
//
// Threads: main thread; the controllers live in atomic boxes for the output
// side.

#include "app/document/Outputable.h"
#include "app/document/ZQCanvas.h"
#include "app/playback/LiveItemOutputControllers.h"
#include "platform/notify/ObservableObject.h"

#include <memory>
#include <set>
#include <vector>

namespace tarnovel {

class CpanButton;

class CpanCluster final : public platform::ObservableObject,
                          public ZQCpanClusterBase,
                          public Outputable,
                          public CpanClusterModel {
 public:
  using Members = std::set<std::shared_ptr<CpanButton>>;

  // An empty cluster with its controllers.
  static std::shared_ptr<CpanCluster> make();
  CpanCluster() = default;
  ~CpanCluster() override;

  const Members& members() const { return members_; }
  // Binds the joining buttons and unbinds the leaving ones; their cues
  // follow in the output tree.
  void setMembers(Members members);
  bool requiresSelection() const { return requiresSelection_; }
  // Hands the flag to every member; turning it on makes one member active.
  void setRequiresSelection(bool required);
  // Switches all but one active member off; with none active and a
  // required selection, switches the first member on.
  void enforceOneActiveMember();
  std::vector<std::shared_ptr<CpanButtonInterface>> clusterMembers() const override;
  bool clusterRequiresSelection() const override { return requiresSelection_; }
  // Re-parents the cluster's controllers below the new parent.
  void setControlPanel(const std::shared_ptr<ZQLivePageBase>& panel) override;

  // ---- Outputable
  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  // The frame of the first member, else the page.
  std::shared_ptr<Outputable> parentOutputable() const override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  void updateControllersActiveState();

  Members members_;
  bool requiresSelection_ = false;
  OutputControllerBoxes controllers_;
};

}  // namespace tarnovel

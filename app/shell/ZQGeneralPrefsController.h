#pragma once

// The General tab of the preferences: which of the stage's feature displays
// open (none, position only, position with focus, zoom and iris), the lamp
// off at shut-down and how long output runs after it.
//
// Main thread only.

#include "app/shell/ZQPrefsTabController.h"

#include "platform/defaults/Defaults.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace tarnovel {

class ZQGeneralPrefsController final : public ZQPrefsTabController {
 public:
  ZQGeneralPrefsController();
  ~ZQGeneralPrefsController() override;

  // The radio buttons' action: 100 none, 101 position, 102 all; any other
  // tag switches both off.
  void changeFeatureHUDsSetting(int tag);

  double prefsViewHeight() override { return currentViewHeight(); }

  QRadioButton* featureHUDButton(int tag) const;
  QComboBox* lampOffDurationPopUpButton() const { return lampOffDurationPopUpButton_; }
  QLabel* restoreProjectInfoField() const { return restoreProjectInfoField_; }

  // The lamp-off choices, in seconds.
  static const std::vector<double>& lampOffDurations();

 protected:
  QWidget* makeView() override;
  void viewDidLoad() override;

 private:
  void selectStoredLampOffDuration();

  std::vector<QRadioButton*> featureHUDButtons_;
  QComboBox* lampOffDurationPopUpButton_ = nullptr;
  QCheckBox* sendLampOffButton_ = nullptr;
  QLabel* restoreProjectInfoField_ = nullptr;
  platform::DefaultsObservation lampOffObservation_;
  bool updatingPopUp_ = false;
};

}  // namespace tarnovel

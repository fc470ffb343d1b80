#pragma once

// The Gestures tab of the preferences: a scroll gesture with modifier keys
// for each of five stage controls, the feature a force click controls, the
// feature pinching controls, and the joystick speed (0 switches it off).
//
// A gesture mask (integer user default): bits 0-15 the gesture's tag (0 none,
// 1 wheel or two-finger scrolling, 3 three fingers, 4 four fingers), bit 16
// Command (cell 0), bit 17 Option (cell 1), bit 19 Shift (cell 2). Scrolling
// here cannot tell its fingers, so masks of tags 3 and 4 never match on this
// system; they stay selectable so that settings made elsewhere survive.
//
// Main thread only.

#include "app/shell/ZQPrefsTabController.h"

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QSlider;
class QWidget;

namespace tarnovel {

class ZQGesturesPrefsController final : public ZQPrefsTabController {
 public:
  struct Row {
    const char* defaultsKey;
    const char* titleKey;
    QComboBox* gesturePopUpButton = nullptr;
    QWidget* modifiersMatrix = nullptr;
    std::array<QCheckBox*, 3> cells{};
  };
  static constexpr std::int64_t kCommandBit = 0x10000;
  static constexpr std::int64_t kOptionBit = 0x20000;
  static constexpr std::int64_t kShiftBit = 0x80000;

  ZQGesturesPrefsController();

  // Shows the stored masks.
  void updateGestureControls();
  // Stores the masks of all rows as the controls show them.
  void changeGestures();
  // With the slider's value: below 1 switches joystick control off.
  void changeJoystickSpeed();
  void showHelp();
  // Set-up that runs on every call: the force-click menu is built anew.
  void awake();

  double prefsViewHeight() override { return currentViewHeight(); }

  std::array<Row, 5>& rows() { return rows_; }
  QComboBox* forceClickPopUpButton() const { return forceClickPopUpButton_; }
  QComboBox* magnifyPopUpButton() const { return magnifyPopUpButton_; }
  QSlider* joystickSpeedSlider() const { return joystickSpeedSlider_; }

  // The features a force click can control, in menu order.
  static const std::array<const char*, 4>& forceClickFeatures();

 protected:
  QWidget* makeView() override;
  void viewDidLoad() override;

 private:
  std::array<Row, 5> rows_;
  QComboBox* forceClickPopUpButton_ = nullptr;
  QComboBox* magnifyPopUpButton_ = nullptr;
  QSlider* joystickSpeedSlider_ = nullptr;
  bool updating_ = false;
};

}  // namespace tarnovel

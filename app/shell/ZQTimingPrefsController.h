#pragma once

// The Timing tab of the preferences: the default times new sequence steps,
// cues and live pages get (a duration field and a stepper each, and for
// fades the default curve), and the fraction digits durations are shown
// with everywhere.
//
// Row 4 (the cue hold) is the one row that may be -1, "no hold", shown as an
// empty field with the placeholder "—". A text that is no duration removes
// the stored value, so the row shows its registered default again.
//
// Main thread only.

#include "app/shell/ZQPrefsTabController.h"

#include "platform/defaults/Defaults.h"

#include <array>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace tarnovel {

class ZQTimingPrefsController final : public ZQPrefsTabController {
 public:
  static constexpr int kRowCount = 7;
  static constexpr int kCueHoldRow = 4;

  ZQTimingPrefsController();
  ~ZQTimingPrefsController() override;

  static const std::array<const char*, kRowCount>& durationUserDefaultsKeysByRow();
  // Null for the rows without a curve.
  static const std::array<const char*, kRowCount>& curveUserDefaultsKeysByRow();

  // The field's text is taken: a duration is stored, anything else reverts
  // the row to its registered default. False when the text was no duration.
  bool commitRow(int row);
  // The stepper: one second up or down, never below the row's minimum.
  void stepRow(int row, int steps);
  // The curve menu of a row (null for rows without a curve); it pops up
  // below the row's curve button.
  QMenu* showCurvesMenu(int row);
  // The menu's choice.
  void chooseCurve(int row, const std::string& identifier);
  void updateCurveIcons();
  // The stored curve of a row ("linear" when none).
  std::string curveIdentifier(int row) const;

  double prefsViewHeight() override { return currentViewHeight(); }

  QLineEdit* durationField(int row) const { return fields_[row]; }
  QToolButton* curveButton(int row) const { return curveButtons_[row]; }
  QComboBox* timePrecisionPopUpButton() const { return timePrecisionPopUpButton_; }
  static double minimumDuration(int row) { return row == kCueHoldRow ? -1 : 0; }

 protected:
  QWidget* makeView() override;
  void viewDidLoad() override;

 private:
  void refreshRow(int row);
  void refreshAllRows();

  std::array<QLineEdit*, kRowCount> fields_{};
  std::array<QToolButton*, kRowCount> curveButtons_{};
  QComboBox* timePrecisionPopUpButton_ = nullptr;
  platform::DefaultsObservation fractionDigitsObservation_;
  std::array<platform::DefaultsObservation, kRowCount> durationObservations_;
  bool updatingPopUp_ = false;
};

}  // namespace tarnovel

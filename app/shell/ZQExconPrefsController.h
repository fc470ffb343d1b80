#pragma once

// The external-control tab of the preferences: which MIDI input and output
// ports the application uses, which output receives the feedback of each
// input and in which style each output is driven, how notes are written, the
// OSC server's state and the Ableton Live triggers.
//
// The port list is "### Input", the sources, "### Output", the
// destinations; it follows every change of the available or enabled ports,
// and the OSC text every change of the server's status, also while the tab
// is hidden.
//
// Main thread only.

#include "app/shell/ShellWindowServices.h"
#include "app/shell/ZQPrefsTabController.h"

#include "platform/notify/NotificationCenter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTableWidget;

namespace tarnovel {

class ZQExconPrefsController final : public ZQPrefsTabController {
 public:
  struct PortEntry {
    enum class Kind { inputMarker, source, outputMarker, destination };
    Kind kind;
    MIDIPort port;
  };
  static constexpr int kFeedbackDestinationItemTag = 110;
  static constexpr int kFeedbackStyleItemTag = 111;

  ZQExconPrefsController();
  ~ZQExconPrefsController() override;

  void updateEndpoints();
  void updateOSCStatus();
  const std::vector<PortEntry>& portList() const { return ports_; }

  // The port checkbox of a row; a negative row beeps, a row past the list
  // is refused.
  void toggleEndpoint(int row, bool enabled);
  void changeFeedbackStyle(int clickedRow, std::int64_t style);
  void changeFeedbackDestinationName(int clickedRow, std::optional<std::string> name);
  // The table's context menu for the row: the destination choice for a
  // source, the style choice for a destination, with their check marks.
  QMenu* makePortMenu(int clickedRow);
  void changeNoteStyle(int tag);
  void toggleLiveTriggers(bool on);
  void showHelp();
  void viewWillShow() override;

  // At most once per run, when several MIDI sources share a name.
  static void warnAboutDuplicateMIDISourceNames(platform::ui::Window* window);
  // For tests: the next showing may warn again.
  static void resetDuplicateNamesWarning();

  QTableWidget* tableView() const { return table_; }
  QLabel* OSCStatusField() const { return oscStatusField_; }
  QCheckBox* liveTriggersButton() const { return liveTriggersButton_; }
  QRadioButton* noteStyleButton(int tag) const { return tag == 0 ? noteNamesButton_ : decimalButton_; }

 protected:
  QWidget* makeView() override;
  void viewDidLoad() override;

 private:
  bool checkClickedRow(int row) const;
  void reloadTable();

  std::vector<PortEntry> ports_;
  QTableWidget* table_ = nullptr;
  QLabel* oscStatusField_ = nullptr;
  QRadioButton* noteNamesButton_ = nullptr;
  QRadioButton* decimalButton_ = nullptr;
  QCheckBox* liveTriggersButton_ = nullptr;
  QLabel* abletonUserLibraryField_ = nullptr;
  std::vector<platform::NotificationObserver> observers_;
};

}  // namespace tarnovel

// The preferences window and its tabs, on the test's defaults and fakes.

#include "app/shell/ShellWindowServices.h"
#include "app/shell/ZQExconPrefsController.h"
#include "app/shell/ZQGeneralPrefsController.h"
#include "app/shell/ZQGesturesPrefsController.h"
#include "app/shell/ZQPrefsTabController.h"
#include "app/shell/ZQPrefsWindowController.h"
#include "app/shell/ZQTimingPrefsController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include <map>

using namespace tarnovel;

namespace preferences_tests {

// A DMX tab that holds the user back until the test answers.
class HoldingDMXTab final : public ZQPrefsTabController {
 public:
  void prepareForExitWithCompletionHandler(std::function<void(bool)> handler) override {
    pending = std::move(handler);
  }
  void viewWillShow() override { ++shows; }
  std::function<void(bool)> pending;
  int shows = 0;

 protected:
  QWidget* makeView() override {
    auto* view = new QWidget();
    view->setMinimumSize(560, 320);
    return view;
  }
};

class FakeLock final : public AppLockService {
 public:
  bool prohibitsSettingsChanges() const override { return locked; }
  void tryUnlockUsingSuccessHandler(std::function<void()> handler) override {
    pendingUnlock = std::move(handler);
  }
  bool locked = false;
  std::function<void()> pendingUnlock;
};

class FakeMIDI final : public MIDIPortsService {
 public:
  std::vector<MIDIPort> availableSources() const override { return sources; }
  std::vector<MIDIPort> availableDestinations() const override { return destinations; }
  bool isEndpointEnabled(const MIDIPort& port) const override { return enabled.contains(port.uniqueID); }
  void setEnabled(bool on, const MIDIPort& port) override {
    if (on)
      enabled.insert(port.uniqueID);
    else
      enabled.erase(port.uniqueID);
  }
  std::int64_t feedbackStyleForEndpoint(const MIDIPort& port) const override {
    auto found = styles.find(port.uniqueID);
    return found == styles.end() ? 0 : found->second;
  }
  void setFeedbackStyle(std::int64_t style, const MIDIPort& port) override { styles[port.uniqueID] = style; }
  std::optional<std::string> feedbackDestinationNameForEndpoint(const MIDIPort& port) const override {
    auto found = destinationNames.find(port.uniqueID);
    if (found == destinationNames.end()) return std::nullopt;
    return found->second;
  }
  void setFeedbackDestinationName(std::optional<std::string> name, const MIDIPort& port) override {
    if (name)
      destinationNames[port.uniqueID] = *name;
    else
      destinationNames.erase(port.uniqueID);
  }
  void getDuplicateMIDISourceNames(std::function<void(std::set<std::string>)> handler) override {
    ++duplicateQueries;
    handler(duplicates);
  }
  std::vector<MIDIPort> sources{{1, "Launchpad X", "Launchpad X"}, {2, "nanoKONTROL2", "nanoKONTROL2"}};
  std::vector<MIDIPort> destinations{{11, "Launchpad X", "Launchpad X Out"}};
  std::set<std::int64_t> enabled{1};
  std::map<std::int64_t, std::int64_t> styles;
  std::map<std::int64_t, std::string> destinationNames;
  std::set<std::string> duplicates;
  int duplicateQueries = 0;
};

class FakeOSC final : public OSCStatusService {
 public:
  std::int64_t serverStatus() const override { return status; }
  std::int64_t status = 0;
};

class PreferencesTest : public test::UiTest {
 public:
  PreferencesTest() {
    defaults().registerDefaults(
        {{"LampOffDurationAtShutdown", platform::DefaultsValue(5.0)},
         {"DurationFractionDigits", platform::DefaultsValue(std::int64_t{1})},
         {"DefaultCueHoldDuration", platform::DefaultsValue(-1.0)},
         {"DefaultCueFadeInDuration", platform::DefaultsValue(0.5)},
         {"DefaultSequenceStepHoldDuration", platform::DefaultsValue(1.0)},
         {"ZoomGestureMask", platform::DefaultsValue(std::int64_t{0x20001})},
         {"DimmerGestureMask", platform::DefaultsValue(std::int64_t{0x10001})},
         {"MasterDimmerGestureMask", platform::DefaultsValue(std::int64_t{0x4})},
         {"ColorHueGestureMask", platform::DefaultsValue(std::int64_t{0x30001})},
         {"ColorSaturationGestureMask", platform::DefaultsValue(std::int64_t{0xB0001})},
         {"FeatureForForceClick", platform::DefaultsValue(std::string("PanTilt"))},
         {"EnableJoystickControl", platform::DefaultsValue(true)},
         {"JoystickControlSensitivity", platform::DefaultsValue(std::int64_t{5})},
         {"OSCInputPort", platform::DefaultsValue(std::int64_t{21600})}});
    auto services = ShellWindowServices::nulls();
    services.appLock = lock;
    services.midi = midi;
    services.osc = osc;
    services.makeDMXOutputPrefsController = [this] {
      auto tab = std::make_unique<HoldingDMXTab>();
      dmxTab = tab.get();
      return tab;
    };
    services.jumpToUserGuideSection = [this](const std::string& title) {
      jumps.push_back(title);
      return title == "MIDI routing";
    };
    scoped = std::make_unique<ScopedShellWindowServices>(std::move(services));
    ZQExconPrefsController::resetDuplicateNamesWarning();
  }
  ~PreferencesTest() override {
    controller.reset();
    scoped.reset();
  }

  ZQPrefsWindowController& prefs() {
    if (!controller) controller = std::make_unique<ZQPrefsWindowController>();
    return *controller;
  }

  std::shared_ptr<FakeLock> lock = std::make_shared<FakeLock>();
  std::shared_ptr<FakeMIDI> midi = std::make_shared<FakeMIDI>();
  std::shared_ptr<FakeOSC> osc = std::make_shared<FakeOSC>();
  HoldingDMXTab* dmxTab = nullptr;
  std::vector<std::string> jumps;
  std::unique_ptr<ScopedShellWindowServices> scoped;
  std::unique_ptr<ZQPrefsWindowController> controller;
};

TEST_F(PreferencesTest, SwitchingTabsStoresTheTabAndRefusesTheSameOneOrAnUnknownOne) {
  defaults().setString(kSelectedPrefsTabIdentifierKey, "Lighting");  // names no tab
  prefs().window();
  EXPECT_EQ(prefs().selectedTabIdentifier(), "General");
  EXPECT_EQ(prefs().selectedToolbarItemIdentifier(), "General");

  std::vector<bool> answers;
  const platform::Rect before = prefs().window()->frame();
  prefs().selectTabIdentifier("General", [&](bool ok) { answers.push_back(ok); });
  prefs().selectTabIdentifier("Lighting", [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(prefs().window()->frame(), before);
  EXPECT_EQ(defaults().stringForKey(kSelectedPrefsTabIdentifierKey), "Lighting");

  prefs().selectTabIdentifier("Gestures", [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers.back(), true);
  EXPECT_EQ(prefs().selectedTabIdentifier(), "Gestures");
  EXPECT_EQ(prefs().selectedToolbarItemIdentifier(), "Gestures");
  EXPECT_EQ(defaults().stringForKey(kSelectedPrefsTabIdentifierKey), "Gestures");
  // The top edge stays where it was.
  EXPECT_EQ(prefs().window()->frame().origin, before.origin);
}

TEST_F(PreferencesTest, TheDMXTabCanKeepTheUserOnItAndTheWindowOpen) {
  prefs().showWindow(nullptr);
  processEvents();
  prefs().selectTabIdentifier("DMXOutput", {});
  ASSERT_NE(dmxTab, nullptr);
  EXPECT_EQ(dmxTab->shows, 1);

  // Choosing another tab waits for the answer; "stay" keeps the tab.
  std::optional<bool> answer;
  prefs().selectTabIdentifier("Timing", [&](bool ok) { answer = ok; });
  EXPECT_FALSE(answer);
  ASSERT_TRUE(dmxTab->pending);
  std::exchange(dmxTab->pending, {})(false);
  EXPECT_EQ(answer, false);
  EXPECT_EQ(prefs().selectedTabIdentifier(), "DMXOutput");

  // From the toolbar: the highlight goes back to the tab that stayed.
  auto timingItem = prefs().window()->toolbar()->itemWithIdentifier("Timing");
  ASSERT_NE(timingItem, nullptr);
  auto* timingButton = qobject_cast<QAbstractButton*>(timingItem->widget());
  ASSERT_NE(timingButton, nullptr);
  click(timingButton);
  ASSERT_TRUE(dmxTab->pending);
  std::exchange(dmxTab->pending, {})(false);
  EXPECT_FALSE(timingButton->isChecked());
  EXPECT_TRUE(
      qobject_cast<QAbstractButton*>(prefs().window()->toolbar()->itemWithIdentifier("DMXOutput")->widget())
          ->isChecked());
  prefs().selectTab(nullptr);  // not a toolbar item
  EXPECT_EQ(beeper().count(), 1);

  // Closing waits too; "stay" keeps the window.
  prefs().window()->performClose(nullptr);
  processEvents();
  ASSERT_TRUE(dmxTab->pending);
  std::exchange(dmxTab->pending, {})(false);
  EXPECT_TRUE(prefs().window()->isVisible());
  prefs().window()->performClose(nullptr);
  std::exchange(dmxTab->pending, {})(true);
  processEvents();
  EXPECT_FALSE(prefs().window()->isVisible());
}

TEST_F(PreferencesTest, TheAppLockGuardsTheWindow) {
  int shows = 0;
  int hides = 0;
  auto showObserver = notifications().addObserver(kPrefsWindowWillShowNotification, nullptr,
                                                  [&](const platform::Notification&) { ++shows; });
  auto hideObserver = notifications().addObserver(kPrefsWindowWillHideNotification, nullptr,
                                                  [&](const platform::Notification&) { ++hides; });
  lock->locked = true;
  prefs().showWindow(nullptr);
  processEvents();
  EXPECT_FALSE(prefs().isWindowLoaded() && prefs().window()->isVisible());
  ASSERT_TRUE(lock->pendingUnlock);
  lock->locked = false;
  std::exchange(lock->pendingUnlock, {})();
  processEvents();
  EXPECT_TRUE(prefs().window()->isVisible());
  EXPECT_EQ(shows, 1);

  // Locking closes it, without asking any tab.
  notifications().post(kBouncerDidLockNotification);
  processEvents();
  EXPECT_FALSE(prefs().window()->isVisible());
  EXPECT_EQ(hides, 1);
}

TEST_F(PreferencesTest, FeatureDisplayRadioButtons) {
  struct Case {
    bool position, others;
    int onTag;  // 0: none on
  };
  const Case cases[] = {{false, false, 100}, {true, false, 101}, {true, true, 102}, {false, true, 0}};
  for (const Case& c : cases) {
    defaults().setBool("EnablePositionHUD", c.position);
    defaults().setBool("EnableFocusZoomIrisHUDs", c.others);
    ZQGeneralPrefsController general;
    general.view();
    for (int tag : {100, 101, 102})
      EXPECT_EQ(general.featureHUDButton(tag)->isChecked(), tag == c.onTag)
          << "tag " << tag << " for " << c.onTag;
  }
  ZQGeneralPrefsController general;
  const std::tuple<int, bool, bool> changes[] = {
      {102, true, true}, {101, true, false}, {100, false, false}, {7, false, false}};
  for (const auto& [tag, position, others] : changes) {
    general.changeFeatureHUDsSetting(tag);
    EXPECT_EQ(defaults().boolForKey("EnablePositionHUD"), position) << tag;
    EXPECT_EQ(defaults().boolForKey("EnableFocusZoomIrisHUDs"), others) << tag;
  }
}

TEST_F(PreferencesTest, LampOffDurationMenu) {
  ZQGeneralPrefsController general;
  general.view();
  QComboBox* popUp = general.lampOffDurationPopUpButton();
  ASSERT_EQ(popUp->count(), 3);
  EXPECT_EQ(popUp->itemText(1).toStdString(), "5 seconds");
  EXPECT_EQ(popUp->currentIndex(), 1);
  popUp->setCurrentIndex(2);
  EXPECT_EQ(defaults().doubleForKey("LampOffDurationAtShutdown"), 10.0);
  defaults().setDouble("LampOffDurationAtShutdown", 7.0);
  EXPECT_EQ(popUp->currentIndex(), -1);
}

TEST_F(PreferencesTest, GestureMasksShowAndStore) {
  defaults().setInteger("ZoomGestureMask", 0x30001);
  ZQGesturesPrefsController gestures;
  gestures.view();
  auto& zoom = gestures.rows()[0];
  EXPECT_EQ(zoom.gesturePopUpButton->currentData().toInt(), 1);
  EXPECT_TRUE(zoom.cells[0]->isChecked());
  EXPECT_TRUE(zoom.cells[1]->isChecked());
  EXPECT_FALSE(zoom.cells[2]->isChecked());
  EXPECT_TRUE(zoom.modifiersMatrix->isEnabled());
  auto& saturation = gestures.rows()[4];
  EXPECT_TRUE(saturation.cells[2]->isChecked());  // 0xB0001: Shift too

  // No gesture: the matrix goes off, its cells keep their bits.
  zoom.gesturePopUpButton->setCurrentIndex(zoom.gesturePopUpButton->findData(0));
  gestures.changeGestures();
  EXPECT_FALSE(zoom.modifiersMatrix->isEnabled());
  EXPECT_EQ(defaults().integerForKey("ZoomGestureMask"), 0x30000);
  // Three fingers stay selectable.
  zoom.gesturePopUpButton->setCurrentIndex(zoom.gesturePopUpButton->findData(3));
  zoom.cells[2]->setChecked(true);
  gestures.changeGestures();
  EXPECT_EQ(defaults().integerForKey("ZoomGestureMask"), 0xB0003);
  EXPECT_EQ(defaults().integerForKey("DimmerGestureMask"), 0x10001);  // other rows as they were
}

TEST_F(PreferencesTest, JoystickSliderAndForceClickMenu) {
  defaults().setString("FeatureForForceClick", "Gobo");  // none of the four
  ZQGesturesPrefsController gestures;
  gestures.view();
  EXPECT_EQ(gestures.forceClickPopUpButton()->count(), 4);
  EXPECT_EQ(gestures.forceClickPopUpButton()->currentIndex(), -1);
  gestures.awake();  // rebuilt, never doubled
  EXPECT_EQ(gestures.forceClickPopUpButton()->count(), 4);
  EXPECT_EQ(gestures.joystickSpeedSlider()->value(), 5);

  gestures.joystickSpeedSlider()->setValue(0);
  EXPECT_FALSE(defaults().boolForKey("EnableJoystickControl"));
  EXPECT_EQ(defaults().integerForKey("JoystickControlSensitivity"), 5);
  gestures.joystickSpeedSlider()->setValue(3);
  EXPECT_TRUE(defaults().boolForKey("EnableJoystickControl"));
  EXPECT_EQ(defaults().integerForKey("JoystickControlSensitivity"), 3);

  gestures.showHelp();  // the fake guide has no such section
  EXPECT_EQ(jumps, std::vector<std::string>{"Multi-Touch gestures"});
  EXPECT_EQ(beeper().count(), 1);
}

TEST_F(PreferencesTest, TimingRowsShowEditAndRevert) {
  ZQTimingPrefsController timing;
  timing.view();
  QLineEdit* hold = timing.durationField(ZQTimingPrefsController::kCueHoldRow);
  EXPECT_EQ(hold->text().toStdString(), "");
  EXPECT_EQ(hold->placeholderText().toStdString(), "\u2014");
  EXPECT_EQ(timing.durationField(2)->text().toStdString(), "00:00.5");

  // Row 4 goes down to -1, the others stop at 0.
  timing.stepRow(ZQTimingPrefsController::kCueHoldRow, 1);
  EXPECT_EQ(defaults().doubleForKey("DefaultCueHoldDuration"), 0.0);
  timing.stepRow(ZQTimingPrefsController::kCueHoldRow, -1);
  timing.stepRow(ZQTimingPrefsController::kCueHoldRow, -1);
  EXPECT_EQ(defaults().doubleForKey("DefaultCueHoldDuration"), -1.0);
  timing.stepRow(2, -1);
  EXPECT_EQ(defaults().doubleForKey("DefaultCueFadeInDuration"), 0.0);

  // A typed duration is stored; text that is none reverts to the registered default.
  timing.durationField(2)->setText("2.5");
  EXPECT_TRUE(timing.commitRow(2));
  EXPECT_EQ(defaults().doubleForKey("DefaultCueFadeInDuration"), 2.5);
  timing.durationField(2)->setText("soon");
  EXPECT_FALSE(timing.commitRow(2));
  EXPECT_FALSE(defaults().storedObjectForKey("DefaultCueFadeInDuration"));
  EXPECT_EQ(timing.durationField(2)->text().toStdString(), "00:00.5");
  timing.durationField(0)->setText("-3");
  EXPECT_FALSE(timing.commitRow(0));
  EXPECT_EQ(defaults().doubleForKey("DefaultSequenceStepHoldDuration"), 1.0);
}

TEST_F(PreferencesTest, TimePrecisionRedrawsTheDurations) {
  ZQTimingPrefsController timing;
  timing.view();
  QComboBox* precision = timing.timePrecisionPopUpButton();
  ASSERT_EQ(precision->count(), 3);
  EXPECT_EQ(precision->itemText(0).toStdString(), "0.1 seconds");
  EXPECT_EQ(precision->itemText(2).toStdString(), "0.001 seconds");
  precision->setCurrentIndex(2);
  EXPECT_EQ(defaults().integerForKey("DurationFractionDigits"), 3);
  processEvents();
  EXPECT_EQ(timing.durationField(2)->text().toStdString(), "00:00.500");
  // A curve key without a value reads "linear".
  EXPECT_EQ(timing.curveIdentifier(1), "linear");
  timing.chooseCurve(1, "easeIn");
  EXPECT_EQ(defaults().stringForKey("DefaultSequenceStepFadeCurve"), "easeIn");
  EXPECT_EQ(timing.showCurvesMenu(0), nullptr);  // no curve in that row
}

TEST_F(PreferencesTest, ExconPortListFollowsThePorts) {
  ZQExconPrefsController excon;
  excon.view();
  using Kind = ZQExconPrefsController::PortEntry::Kind;
  auto kinds = [&] {
    std::vector<Kind> result;
    for (const auto& entry : excon.portList()) result.push_back(entry.kind);
    return result;
  };
  EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::inputMarker, Kind::source, Kind::source, Kind::outputMarker,
                                        Kind::destination}));
  EXPECT_EQ(excon.tableView()->rowCount(), 5);
  midi->sources.push_back({3, "Keyboard", "Keyboard"});
  notifications().post(kMIDICenterAvailableEndpointsDidChange);
  EXPECT_EQ(excon.portList().size(), 6u);
  midi->sources.erase(midi->sources.begin());
  notifications().post(kMIDICenterAvailableEndpointsDidChange);
  ASSERT_EQ(excon.portList().size(), 5u);
  EXPECT_EQ(excon.portList()[1].port.displayName, "nanoKONTROL2");
  EXPECT_FALSE(excon.tableView()->item(0, 0)->flags() & Qt::ItemIsSelectable);

  excon.toggleEndpoint(1, true);
  EXPECT_TRUE(midi->enabled.contains(2));
  excon.toggleEndpoint(-1, true);
  EXPECT_EQ(beeper().count(), 1);
  excon.toggleEndpoint(40, true);  // past the list: refused
  EXPECT_EQ(midi->enabled.size(), 2u);
}

TEST_F(PreferencesTest, ExconFeedbackChoices) {
  ZQExconPrefsController excon;
  excon.view();
  midi->destinationNames[1] = "Launchpad X Out";
  // The automatic destination stores no name and then carries the check mark.
  excon.changeFeedbackDestinationName(1, std::nullopt);
  EXPECT_FALSE(midi->destinationNames.contains(1));
  std::unique_ptr<QMenu> menu(excon.makePortMenu(1));
  QMenu* destinations = nullptr;
  QMenu* styles = nullptr;
  for (QAction* item : menu->actions()) {
    if (item->property("tag").toInt() == ZQExconPrefsController::kFeedbackDestinationItemTag)
      destinations = item->menu();
    if (item->property("tag").toInt() == ZQExconPrefsController::kFeedbackStyleItemTag) styles = item->menu();
  }
  ASSERT_TRUE(destinations && styles);
  EXPECT_TRUE(destinations->menuAction()->isVisible());
  EXPECT_FALSE(styles->menuAction()->isVisible());
  EXPECT_TRUE(destinations->actions().front()->isChecked());
  EXPECT_EQ(destinations->actions().back()->data().toString().toStdString(), "Launchpad X Out");
  destinations->actions().back()->trigger();
  EXPECT_EQ(midi->destinationNames[1], "Launchpad X Out");

  // Styles only for destinations; elsewhere a beep.
  excon.changeFeedbackStyle(4, 1012);
  EXPECT_EQ(midi->styles[11], 1012);
  excon.changeFeedbackStyle(1, 1012);
  EXPECT_EQ(beeper().count(), 1);
}

TEST_F(PreferencesTest, ExconOSCStatusAndDuplicateNamesWarning) {
  ZQExconPrefsController excon;
  excon.view();
  const std::pair<std::int64_t, std::string> statuses[] = {{1, "The OSC server listens on port 21600."},
                                                           {2, "The OSC server could not use port 21600."},
                                                           {7, "The OSC server could not use port 21600."},
                                                           {0, "The OSC server is off."}};
  for (const auto& [status, shown] : statuses) {
    osc->status = status;
    notifications().post(kOSCServerStatusChangedNotification);
    EXPECT_EQ(excon.OSCStatusField()->text().toStdString(), shown) << status;
  }

  excon.viewWillShow();  // no duplicates: asks again next time
  midi->duplicates = {"USB MIDI"};
  excon.viewWillShow();
  excon.viewWillShow();
  EXPECT_EQ(midi->duplicateQueries, 2);
  ASSERT_EQ(presenter().alerts().size(), 1u);
  EXPECT_EQ(presenter().alerts()[0].alert->messageText(), "Several MIDI inputs are called \"USB MIDI\".");

  // No Ableton Live here: the sheet, the box off, the setting unchanged.
  excon.liveTriggersButton()->setChecked(true);
  excon.toggleLiveTriggers(true);
  EXPECT_FALSE(excon.liveTriggersButton()->isChecked());
  EXPECT_FALSE(defaults().storedObjectForKey("EnableAbletonLiveTriggers"));
  EXPECT_EQ(presenter().alerts().size(), 2u);
  excon.showHelp();
  EXPECT_EQ(jumps.back(), "MIDI routing");
  excon.changeNoteStyle(1);
  EXPECT_EQ(defaults().integerForKey("MIDINoteStyle"), 1);
}

TEST_F(PreferencesTest, Screenshots) {
  prefs().showWindow(nullptr);
  processEvents();
  for (const std::string& tab : ZQPrefsWindowController::allTabIdentifiers()) {
    prefs().selectTabIdentifier(tab, {});
    if (dmxTab && dmxTab->pending) std::exchange(dmxTab->pending, {})(true);
    processEvents();
    EXPECT_EQ(prefs().selectedTabIdentifier(), tab);
    EXPECT_FALSE(test::writeScreenshot(prefs().window(), "Preferences-" + tab).empty());
  }
}

}  // namespace preferences_tests

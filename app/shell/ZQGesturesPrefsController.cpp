#include "app/shell/ZQGesturesPrefsController.h"

#include "app/shell/ShellText.h"

#include "app/shell/ShellWindowServices.h"
#include "app/ui/support/ZQUtilities.h"

#include "platform/defaults/Defaults.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/UiServices.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

namespace tarnovel {

using platform::ui::uiServices;

namespace {

constexpr const char* kForceClickKey = "FeatureForForceClick";
constexpr const char* kMagnifyKey = "FeatureForMagnifyEvents";
constexpr const char* kJoystickEnabledKey = "EnableJoystickControl";
constexpr const char* kJoystickSensitivityKey = "JoystickControlSensitivity";

void selectItemWithData(QComboBox* popUp, const QVariant& data) {
  popUp->setCurrentIndex(popUp->findData(data));
}

}  // namespace

const std::array<const char*, 4>& ZQGesturesPrefsController::forceClickFeatures() {
  static const std::array<const char*, 4> features{"PanTilt", "Focus", "Zoom", "Iris"};
  return features;
}

ZQGesturesPrefsController::ZQGesturesPrefsController() {
  rows_ = {Row{"ZoomGestureMask", "GesturesPrefs-Row-StageZoom"},
           Row{"DimmerGestureMask", "GesturesPrefs-Row-Dimmer"},
           Row{"MasterDimmerGestureMask", "GesturesPrefs-Row-MasterDimmer"},
           Row{"ColorHueGestureMask", "GesturesPrefs-Row-ColorHue"},
           Row{"ColorSaturationGestureMask", "GesturesPrefs-Row-ColorSaturation"}};
}

QWidget* ZQGesturesPrefsController::makeView() {
  auto* view = new QWidget();
  view->setMinimumWidth(600);
  auto* grid = new QGridLayout(view);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(12);
  int line = 0;
  for (Row& row : rows_) {
    grid->addWidget(new QLabel(localizedText(row.titleKey)), line, 0, Qt::AlignRight);
    row.gesturePopUpButton = new QComboBox();
    const std::pair<int, const char*> gestures[] = {{0, "GesturesPrefs-Gesture-None"},
                                                    {1, "GesturesPrefs-Gesture-Scroll"},
                                                    {3, "GesturesPrefs-Gesture-ThreeFingerScroll"},
                                                    {4, "GesturesPrefs-Gesture-FourFingerScroll"}};
    for (const auto& [tag, key] : gestures) row.gesturePopUpButton->addItem(localizedText(key), tag);
    grid->addWidget(row.gesturePopUpButton, line, 1);
    row.modifiersMatrix = new QWidget();
    auto* cells = new QHBoxLayout(row.modifiersMatrix);
    cells->setContentsMargins(0, 0, 0, 0);
    const char* modifierKeys[] = {"GesturesPrefs-Modifier-Command", "GesturesPrefs-Modifier-Option",
                                  "GesturesPrefs-Modifier-Shift"};
    for (int tag = 0; tag < 3; ++tag) {
      row.cells[tag] = new QCheckBox(localizedText(modifierKeys[tag]));
      row.cells[tag]->setProperty("tag", tag);
      cells->addWidget(row.cells[tag]);
      QObject::connect(row.cells[tag], &QCheckBox::clicked, view, [this] { changeGestures(); });
    }
    grid->addWidget(row.modifiersMatrix, line, 2);
    QObject::connect(row.gesturePopUpButton, &QComboBox::activated, view, [this] { changeGestures(); });
    ++line;
  }
  grid->addWidget(new QLabel(localizedText("GesturesPrefs-ForceClick")), line, 0, Qt::AlignRight);
  forceClickPopUpButton_ = new QComboBox();
  grid->addWidget(forceClickPopUpButton_, line++, 1);
  QObject::connect(forceClickPopUpButton_, &QComboBox::activated, view, [this](int index) {
    uiServices().defaults->setString(kForceClickKey,
                                     forceClickPopUpButton_->itemData(index).toString().toStdString());
  });
  grid->addWidget(new QLabel(localizedText("GesturesPrefs-ForceClickInfo")), line++, 1, 1, 2);
  grid->addWidget(new QLabel(localizedText("GesturesPrefs-Magnify")), line, 0, Qt::AlignRight);
  magnifyPopUpButton_ = new QComboBox();
  grid->addWidget(magnifyPopUpButton_, line++, 1);
  QObject::connect(magnifyPopUpButton_, &QComboBox::activated, view, [this](int index) {
    uiServices().defaults->setString(kMagnifyKey,
                                     magnifyPopUpButton_->itemData(index).toString().toStdString());
  });
  grid->addWidget(new QLabel(localizedText("GesturesPrefs-JoystickSpeed")), line, 0, Qt::AlignRight);
  joystickSpeedSlider_ = new QSlider(Qt::Horizontal);
  joystickSpeedSlider_->setRange(0, 10);
  joystickSpeedSlider_->setTickPosition(QSlider::TicksBelow);
  joystickSpeedSlider_->setTickInterval(1);
  grid->addWidget(joystickSpeedSlider_, line++, 1);
  QObject::connect(joystickSpeedSlider_, &QSlider::valueChanged, view, [this] {
    if (!updating_) changeJoystickSpeed();
  });
  auto* help = new QPushButton(QStringLiteral("?"));
  help->setFixedWidth(28);
  help->setToolTip(localizedText("GesturesPrefs-Help"));
  grid->addWidget(help, line, 2, Qt::AlignRight);
  QObject::connect(help, &QPushButton::clicked, view, [this] { showHelp(); });
  return view;
}

void ZQGesturesPrefsController::viewDidLoad() {
  awake();
  ZQPrefsTabController::viewDidLoad();
}

void ZQGesturesPrefsController::awake() {
  view();
  platform::Defaults& defaults = *uiServices().defaults;
  // Rebuilt on every call, so the stored choices select items of the new menus.
  for (QComboBox* popUp : {forceClickPopUpButton_, magnifyPopUpButton_}) {
    popUp->clear();
    for (const char* feature : forceClickFeatures())
      popUp->addItem(QString::fromStdString(ZQLocalizedFeatureName(feature).value_or(feature)),
                     QString(feature));
  }
  selectItemWithData(magnifyPopUpButton_,
                     QString::fromStdString(defaults.stringForKey(kMagnifyKey).value_or("")));
  selectItemWithData(forceClickPopUpButton_,
                     QString::fromStdString(defaults.stringForKey(kForceClickKey).value_or("")));
  updating_ = true;
  joystickSpeedSlider_->setValue(defaults.boolForKey(kJoystickEnabledKey)
                                     ? static_cast<int>(defaults.integerForKey(kJoystickSensitivityKey))
                                     : 0);
  updating_ = false;
  updateGestureControls();
}

void ZQGesturesPrefsController::updateGestureControls() {
  platform::Defaults& defaults = *uiServices().defaults;
  for (Row& row : rows_) {
    const std::int64_t mask = defaults.integerForKey(row.defaultsKey);
    const int gesture = static_cast<int>(mask & 0xFFFF);
    selectItemWithData(row.gesturePopUpButton, gesture);
    row.cells[0]->setChecked(mask & kCommandBit);
    row.cells[1]->setChecked(mask & kOptionBit);
    row.cells[2]->setChecked(mask & kShiftBit);
    row.modifiersMatrix->setEnabled(gesture != 0);
  }
}

void ZQGesturesPrefsController::changeGestures() {
  platform::Defaults& defaults = *uiServices().defaults;
  for (Row& row : rows_) {
    const std::int64_t gesture = row.gesturePopUpButton->currentData().toLongLong();
    row.modifiersMatrix->setEnabled(gesture != 0);
    std::int64_t mask = gesture;
    if (row.cells[0]->isChecked()) mask |= kCommandBit;
    if (row.cells[1]->isChecked()) mask |= kOptionBit;
    if (row.cells[2]->isChecked()) mask |= kShiftBit;
    defaults.setInteger(row.defaultsKey, mask);
  }
}

void ZQGesturesPrefsController::changeJoystickSpeed() {
  platform::Defaults& defaults = *uiServices().defaults;
  const int speed = joystickSpeedSlider_->value();
  if (speed < 1) {
    defaults.setBool(kJoystickEnabledKey, false);
    return;
  }
  defaults.setBool(kJoystickEnabledKey, true);
  defaults.setInteger(kJoystickSensitivityKey, speed);
}

void ZQGesturesPrefsController::showHelp() {
  const auto& jump = shellWindowServices().jumpToUserGuideSection;
  if (!jump || !jump("Multi-Touch gestures")) uiServices().beep();
}

}  // namespace tarnovel

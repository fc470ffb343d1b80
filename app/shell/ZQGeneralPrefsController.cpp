#include "app/shell/ZQGeneralPrefsController.h"

#include "app/shell/ShellText.h"

#include "TarnovelBase/DurationTextFormatter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/UiServices.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tarnovel {

using platform::ui::uiServices;

namespace {

constexpr const char* kPositionHUD = "EnablePositionHUD";
constexpr const char* kFocusZoomIrisHUDs = "EnableFocusZoomIrisHUDs";
constexpr const char* kLampOffDuration = "LampOffDurationAtShutdown";
constexpr const char* kSendLampOff = "SendLampOffAtShutdown";

}  // namespace

ZQGeneralPrefsController::ZQGeneralPrefsController() = default;
ZQGeneralPrefsController::~ZQGeneralPrefsController() = default;

const std::vector<double>& ZQGeneralPrefsController::lampOffDurations() {
  static const std::vector<double> durations{3, 5, 10};
  return durations;
}

QRadioButton* ZQGeneralPrefsController::featureHUDButton(int tag) const {
  for (QRadioButton* button : featureHUDButtons_)
    if (button->property("tag").toInt() == tag) return button;
  return nullptr;
}

QWidget* ZQGeneralPrefsController::makeView() {
  auto* view = new QWidget();
  view->setMinimumWidth(560);
  auto* form = new QFormLayout(view);
  form->setContentsMargins(24, 20, 24, 20);
  form->setVerticalSpacing(8);

  auto* group = new QButtonGroup(view);
  auto* displays = new QVBoxLayout();
  const std::pair<int, const char*> choices[] = {{100, "GeneralPrefs-FeatureHUDs-None"},
                                                 {101, "GeneralPrefs-FeatureHUDs-Position"},
                                                 {102, "GeneralPrefs-FeatureHUDs-All"}};
  for (const auto& [tag, key] : choices) {
    auto* button = new QRadioButton(localizedText(key));
    button->setProperty("tag", tag);
    group->addButton(button);
    displays->addWidget(button);
    featureHUDButtons_.push_back(button);
    QObject::connect(button, &QRadioButton::clicked, view,
                     [this, tag = tag] { changeFeatureHUDsSetting(tag); });
  }
  form->addRow(localizedText("GeneralPrefs-FeatureHUDs-Title"), displays);

  sendLampOffButton_ = new QCheckBox(localizedText("GeneralPrefs-SendLampOff"));
  form->addRow(localizedText("GeneralPrefs-Shutdown-Title"), sendLampOffButton_);
  QObject::connect(sendLampOffButton_, &QCheckBox::toggled, view,
                   [](bool on) { uiServices().defaults->setBool(kSendLampOff, on); });
  lampOffDurationPopUpButton_ = new QComboBox();
  form->addRow(localizedText("GeneralPrefs-LampOffDuration"), lampOffDurationPopUpButton_);

  restoreProjectInfoField_ = new QLabel(localizedText("GeneralPrefs-RestoreProjectInfo"));
  restoreProjectInfoField_->setWordWrap(true);
  QFont small = restoreProjectInfoField_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  restoreProjectInfoField_->setFont(small);
  form->addRow(QString(), restoreProjectInfoField_);
  return view;
}

void ZQGeneralPrefsController::viewDidLoad() {
  platform::Defaults& defaults = *uiServices().defaults;
  sendLampOffButton_->setChecked(defaults.boolForKey(kSendLampOff));

  DurationTextFormatter words;
  for (double seconds : lampOffDurations())
    lampOffDurationPopUpButton_->addItem(
        QString::fromStdString(words.stringFromDuration(seconds).value_or("")), seconds);
  selectStoredLampOffDuration();
  QObject::connect(lampOffDurationPopUpButton_, &QComboBox::currentIndexChanged, view(), [this](int index) {
    if (updatingPopUp_ || index < 0) return;
    uiServices().defaults->setDouble(kLampOffDuration,
                                     lampOffDurationPopUpButton_->itemData(index).toDouble());
  });
  lampOffObservation_ =
      defaults.observe(kLampOffDuration, [this](auto&&...) { selectStoredLampOffDuration(); });

  // Set once from the stored choice; later only the user changes them.
  const bool position = defaults.boolForKey(kPositionHUD);
  const bool others = defaults.boolForKey(kFocusZoomIrisHUDs);
  const int onTag = !position && !others ? 100 : position && !others ? 101 : position && others ? 102 : 0;
  for (QRadioButton* button : featureHUDButtons_)
    button->setChecked(button->property("tag").toInt() == onTag);
  if (onTag == 0) {
    // A button group keeps one on once one was: let all be off.
    auto* group = featureHUDButtons_.front()->group();
    group->setExclusive(false);
    for (QRadioButton* button : featureHUDButtons_) button->setChecked(false);
    group->setExclusive(true);
  }
  ZQPrefsTabController::viewDidLoad();
}

void ZQGeneralPrefsController::selectStoredLampOffDuration() {
  const double stored = uiServices().defaults->doubleForKey(kLampOffDuration);
  int index = -1;
  for (int i = 0; i < lampOffDurationPopUpButton_->count(); ++i)
    if (lampOffDurationPopUpButton_->itemData(i).toDouble() == stored) index = i;
  updatingPopUp_ = true;
  lampOffDurationPopUpButton_->setCurrentIndex(index);
  updatingPopUp_ = false;
}

void ZQGeneralPrefsController::changeFeatureHUDsSetting(int tag) {
  platform::Defaults& defaults = *uiServices().defaults;
  defaults.setBool(kPositionHUD, tag == 101 || tag == 102);
  defaults.setBool(kFocusZoomIrisHUDs, tag == 102);
}

}  // namespace tarnovel

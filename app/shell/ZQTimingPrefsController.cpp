#include "app/shell/ZQTimingPrefsController.h"

#include "app/shell/ShellText.h"

#include "app/shell/ShellWindowServices.h"

#include "TarnovelBase/DurationTextFormatter.h"
#include "TarnovelBase/ZQDurationFormatter.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/UiServices.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidgetAction>

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::ui::uiServices;

namespace {

constexpr const char* kFadeOutCurveKey = "DefaultCueFadeOutCurve";
const QString kNoHoldPlaceholder = QStringLiteral("\u2014");

ZQDurationFormatter formatterForRow(int row) {
  ZQDurationFormatter formatter;
  formatter.showsMinutes = true;
  formatter.showsSecondsSuffix = false;
  formatter.showsNegativeValuesAsEmpty = row == ZQTimingPrefsController::kCueHoldRow;
  formatter.minDuration = ZQTimingPrefsController::minimumDuration(row);
  formatter.fractionDigits =
      std::clamp<std::int64_t>(uiServices().defaults->integerForKey("DurationFractionDigits"), 1, 3);
  return formatter;
}

}  // namespace

ZQTimingPrefsController::ZQTimingPrefsController() = default;
ZQTimingPrefsController::~ZQTimingPrefsController() = default;

const std::array<const char*, ZQTimingPrefsController::kRowCount>&
ZQTimingPrefsController::durationUserDefaultsKeysByRow() {
  static const std::array<const char*, kRowCount> keys{
      "DefaultSequenceStepHoldDuration", "DefaultSequenceStepFadeDuration", "DefaultCueFadeInDuration",
      "DefaultCueFadeOutDuration",       "DefaultCueHoldDuration",          "DefaultCueFadeDuration",
      "DefaultLivePageFadeDuration"};
  return keys;
}

const std::array<const char*, ZQTimingPrefsController::kRowCount>&
ZQTimingPrefsController::curveUserDefaultsKeysByRow() {
  static const std::array<const char*, kRowCount> keys{
      nullptr, "DefaultSequenceStepFadeCurve", "DefaultCueFadeInCurve",   kFadeOutCurveKey,
      nullptr, "DefaultCueFadeCurve",          "DefaultLivePageFadeCurve"};
  return keys;
}

QWidget* ZQTimingPrefsController::makeView() {
  auto* view = new QWidget();
  auto* outer = new QVBoxLayout(view);
  outer->setContentsMargins(24, 20, 24, 20);
  auto* table = new QWidget();
  // Italian row titles are longer.
  table->setMinimumWidth(QLocale().language() == QLocale::Italian ? 390 : 360);
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->addWidget(new QLabel(localizedText("TimingPrefs-Column-Default")), 0, 0);
  grid->addWidget(new QLabel(localizedText("TimingPrefs-Column-Value")), 0, 2);
  for (int row = 0; row < kRowCount; ++row) {
    const int line = row + 1;
    grid->addWidget(new QLabel(localizedText(std::string("TimingPrefs-Row") + std::to_string(row))), line, 0);
    auto* curve = new QToolButton();
    curve->setIcon(platform::ui::ImageCatalog::shared().symbol("ellipsis"));
    curve->setAutoRaise(true);
    curve->setVisible(curveUserDefaultsKeysByRow()[row] != nullptr);
    curveButtons_[row] = curve;
    // Opens on the press, not the release.
    QObject::connect(curve, &QToolButton::pressed, view, [this, row] { showCurvesMenu(row); });
    grid->addWidget(curve, line, 1);
    auto* field = new QLineEdit();
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(90);
    if (row == kCueHoldRow) field->setPlaceholderText(kNoHoldPlaceholder);
    fields_[row] = field;
    QObject::connect(field, &QLineEdit::editingFinished, view, [this, row] { commitRow(row); });
    grid->addWidget(field, line, 2);
    auto* stepper = new QWidget();
    auto* arrows = new QVBoxLayout(stepper);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (int steps : {1, -1}) {
      auto* arrow = new QToolButton();
      arrow->setArrowType(steps > 0 ? Qt::UpArrow : Qt::DownArrow);
      arrow->setFixedSize(16, 11);
      arrow->setAutoRepeat(true);
      arrow->setProperty("tag", 500);
      QObject::connect(arrow, &QToolButton::clicked, view, [this, row, steps] { stepRow(row, steps); });
      arrows->addWidget(arrow);
    }
    grid->addWidget(stepper, line, 3);
  }
  outer->addWidget(table, 0, Qt::AlignLeft);
  auto* precision = new QGridLayout();
  precision->addWidget(new QLabel(localizedText("TimingPrefs-TimePrecision")), 0, 0);
  timePrecisionPopUpButton_ = new QComboBox();
  precision->addWidget(timePrecisionPopUpButton_, 0, 1);
  precision->setColumnStretch(2, 1);
  outer->addSpacing(12);
  outer->addLayout(precision);
  return view;
}

void ZQTimingPrefsController::viewDidLoad() {
  // "0 seconds" with the 0 replaced by 0.1, 0.01 and 0.001.
  const QString zero = QString::fromStdString(DurationTextFormatter().stringFromDuration(0).value_or("0"));
  for (int digits = 1; digits <= 3; ++digits) {
    QString title = zero;
    title.replace(QStringLiteral("0"), QLocale().toString(std::pow(10.0, -digits), 'f', digits));
    timePrecisionPopUpButton_->addItem(title, digits);
  }
  auto selectStoredDigits = [this] {
    updatingPopUp_ = true;
    timePrecisionPopUpButton_->setCurrentIndex(timePrecisionPopUpButton_->findData(
        static_cast<int>(uiServices().defaults->integerForKey("DurationFractionDigits"))));
    updatingPopUp_ = false;
  };
  selectStoredDigits();
  QObject::connect(timePrecisionPopUpButton_, &QComboBox::currentIndexChanged, view(), [this](int index) {
    if (updatingPopUp_ || index < 0) return;
    uiServices().defaults->setInteger("DurationFractionDigits",
                                      timePrecisionPopUpButton_->itemData(index).toInt());
  });
  QPointer<QWidget> guard(view());
  fractionDigitsObservation_ =
      uiServices().defaults->observe("DurationFractionDigits", [this, guard, selectStoredDigits](auto&&...) {
        selectStoredDigits();
        // Later, so that everything that reads the setting has seen it.
        uiServices().mainScheduler().mainQueue()->async([this, guard] {
          if (guard) refreshAllRows();
        });
      });
  for (int row = 0; row < kRowCount; ++row)
    durationObservations_[row] = uiServices().defaults->observe(durationUserDefaultsKeysByRow()[row],
                                                                [this, row](auto&&...) { refreshRow(row); });
  refreshAllRows();
  updateCurveIcons();
  ZQPrefsTabController::viewDidLoad();
}

void ZQTimingPrefsController::refreshAllRows() {
  for (int row = 0; row < kRowCount; ++row) refreshRow(row);
}

void ZQTimingPrefsController::refreshRow(int row) {
  if (!fields_[row]) return;
  const double stored = uiServices().defaults->doubleForKey(durationUserDefaultsKeysByRow()[row]);
  fields_[row]->setText(QString::fromStdString(formatterForRow(row).stringFromDuration(stored)));
}

bool ZQTimingPrefsController::commitRow(int row) {
  const char* key = durationUserDefaultsKeysByRow()[row];
  const std::string typed = fields_[row]->text().toStdString();
  auto duration = formatterForRow(row).getDurationFromString(typed);
  if (duration && *duration < minimumDuration(row)) duration.reset();
  if (!duration) {
    // Back to the registered default.
    uiServices().defaults->removeObjectForKey(key);
    refreshRow(row);
    return false;
  }
  uiServices().defaults->setDouble(key, *duration);
  refreshRow(row);
  return true;
}

void ZQTimingPrefsController::stepRow(int row, int steps) {
  const char* key = durationUserDefaultsKeysByRow()[row];
  const double value = uiServices().defaults->doubleForKey(key) + steps;
  uiServices().defaults->setDouble(key, std::max(value, minimumDuration(row)));
}

std::string ZQTimingPrefsController::curveIdentifier(int row) const {
  const char* key = curveUserDefaultsKeysByRow()[row];
  if (!key) return {};
  return uiServices().defaults->stringForKey(key).value_or("linear");
}

void ZQTimingPrefsController::updateCurveIcons() {
  auto& curves = shellWindowServices().fadeCurves;
  for (int row = 0; row < kRowCount; ++row) {
    if (!curveUserDefaultsKeysByRow()[row] || !curveButtons_[row] || !curves) continue;
    QPointer<QToolButton> button = curveButtons_[row];
    curves->requestIconForCurveIdentifier(curveIdentifier(row), [button](QIcon icon) {
      if (button && !icon.isNull()) button->setIcon(icon);
    });
  }
}

QMenu* ZQTimingPrefsController::showCurvesMenu(int row) {
  if (row < 0 || row >= kRowCount || !curveUserDefaultsKeysByRow()[row]) return nullptr;
  const std::string current = curveIdentifier(row);
  auto* menu = new QMenu(view());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addSection(localizedText("FadeCurvesGallery-BuiltInCurves"));
  const bool fadeOut = std::string_view(curveUserDefaultsKeysByRow()[row]) == kFadeOutCurveKey;
  if (auto& curves = shellWindowServices().fadeCurves) {
    for (const FadeCurveChoice& choice : curves->builtInCurves(fadeOut)) {
      QAction* action = menu->addAction(QString::fromStdString(choice.title));
      action->setCheckable(true);
      action->setChecked(choice.identifier == current);
      action->setData(QString::fromStdString(choice.identifier));
      QObject::connect(action, &QAction::triggered, menu,
                       [this, row, identifier = choice.identifier] { chooseCurve(row, identifier); });
    }
  }
  QObject::connect(menu, &QMenu::aboutToHide, view(), [this] { updateCurveIcons(); });
  QToolButton* button = curveButtons_[row];
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  button->setDown(false);
  return menu;
}

void ZQTimingPrefsController::chooseCurve(int row, const std::string& identifier) {
  const char* key = curveUserDefaultsKeysByRow()[row];
  if (!key || identifier.empty()) return;
  uiServices().defaults->setString(key, identifier);
  updateCurveIcons();
}

}  // namespace tarnovel

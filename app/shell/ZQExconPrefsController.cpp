#include "app/shell/ZQExconPrefsController.h"

#include "app/shell/ShellText.h"

#include "app/excon/midi/ZQMIDIFeedbackStyle.h"
#include "app/shell/ZQPrefsWindowController.h"

#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/Alert.h"
#include "platform/ui/UiServices.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel {

using platform::ui::uiServices;

namespace {

bool warnedAboutDuplicateNames = false;

platform::ui::Window* prefsWindowOf(const ZQExconPrefsController& controller) {
  ZQPrefsWindowController* owner = controller.prefsWindowController();
  return owner && owner->isWindowLoaded() ? owner->window() : nullptr;
}

}  // namespace

ZQExconPrefsController::ZQExconPrefsController() {
  auto& center = *uiServices().notifications;
  auto endpointsChanged = [this](const platform::Notification&) { updateEndpoints(); };
  observers_.push_back(center.addObserver(kMIDICenterAvailableEndpointsDidChange, nullptr, endpointsChanged));
  observers_.push_back(center.addObserver(kMIDICenterEnabledEndpointsDidChange, nullptr, endpointsChanged));
  observers_.push_back(center.addObserver(kOSCServerStatusChangedNotification, nullptr,
                                          [this](const platform::Notification&) { updateOSCStatus(); }));
}

ZQExconPrefsController::~ZQExconPrefsController() = default;

void ZQExconPrefsController::resetDuplicateNamesWarning() {
  warnedAboutDuplicateNames = false;
}

QWidget* ZQExconPrefsController::makeView() {
  auto* view = new QWidget();
  view->setMinimumWidth(600);
  auto* outer = new QVBoxLayout(view);
  outer->setContentsMargins(24, 20, 24, 20);
  outer->addWidget(new QLabel(localizedText("ExconPrefs-MIDIPortsExplanation")));
  table_ = new QTableWidget(0, 1);
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  table_->setMinimumHeight(180);
  QObject::connect(table_, &QWidget::customContextMenuRequested, view, [this](const QPoint& at) {
    const int row = table_->rowAt(at.y());
    if (row < 0) return;
    if (QMenu* menu = makePortMenu(row)) menu->popup(table_->viewport()->mapToGlobal(at));
  });
  outer->addWidget(table_);

  auto* grid = new QGridLayout();
  grid->setColumnStretch(2, 1);
  grid->addWidget(new QLabel(localizedText("ExconPrefs-NoteStyle")), 0, 0, Qt::AlignRight);
  noteNamesButton_ = new QRadioButton(localizedText("ExconPrefs-NoteStyle-Names"));
  decimalButton_ = new QRadioButton(localizedText("ExconPrefs-NoteStyle-Numbers"));
  auto* noteStyles = new QButtonGroup(view);
  noteStyles->addButton(noteNamesButton_, 0);
  noteStyles->addButton(decimalButton_, 1);
  QObject::connect(noteStyles, &QButtonGroup::idClicked, view, [this](int tag) { changeNoteStyle(tag); });
  auto* styleButtons = new QHBoxLayout();
  styleButtons->addWidget(noteNamesButton_);
  styleButtons->addWidget(decimalButton_);
  styleButtons->addStretch();
  grid->addLayout(styleButtons, 0, 1, 1, 2);
  grid->addWidget(new QLabel(localizedText("ExconPrefs-OSC")), 1, 0, Qt::AlignRight);
  oscStatusField_ = new QLabel();
  grid->addWidget(oscStatusField_, 1, 1, 1, 2);
  grid->addWidget(new QLabel(localizedText("ExconPrefs-AbletonLive")), 2, 0, Qt::AlignRight);
  liveTriggersButton_ = new QCheckBox(localizedText("ExconPrefs-EnableLiveTriggers"));
  QObject::connect(liveTriggersButton_, &QCheckBox::clicked, view,
                   [this](bool on) { toggleLiveTriggers(on); });
  grid->addWidget(liveTriggersButton_, 2, 1, 1, 2);
  abletonUserLibraryField_ = new QLabel();
  abletonUserLibraryField_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(abletonUserLibraryField_, 3, 1, 1, 2);
  auto* help = new QPushButton(QStringLiteral("?"));
  help->setFixedWidth(28);
  help->setToolTip(localizedText("ExconPrefs-Help"));
  QObject::connect(help, &QPushButton::clicked, view, [this] { showHelp(); });
  grid->addWidget(help, 3, 3, Qt::AlignRight);
  outer->addLayout(grid);
  return view;
}

void ZQExconPrefsController::viewDidLoad() {
  platform::Defaults& defaults = *uiServices().defaults;
  const std::int64_t noteStyle = defaults.integerForKey("MIDINoteStyle");
  noteNamesButton_->setChecked(noteStyle == 0);
  decimalButton_->setChecked(noteStyle == 1);
  auto& live = shellWindowServices().liveTriggers;
  const bool liveFound = live && live->abletonLiveVersion().has_value();
  liveTriggersButton_->setChecked(defaults.boolForKey("EnableAbletonLiveTriggers") && liveFound);
  abletonUserLibraryField_->setText(
      localizedText("ExconPrefs-AbletonLiveUserLibraryLocationPrefix") + " " +
      QString::fromStdString(live ? live->abletonLiveUserLibraryURL().string() : ""));
  updateEndpoints();
  updateOSCStatus();
  ZQPrefsTabController::viewDidLoad();
}

void ZQExconPrefsController::updateEndpoints() {
  ports_.clear();
  ports_.push_back({PortEntry::Kind::inputMarker, {}});
  auto& midi = shellWindowServices().midi;
  if (midi)
    for (MIDIPort& port : midi->availableSources())
      ports_.push_back({PortEntry::Kind::source, std::move(port)});
  ports_.push_back({PortEntry::Kind::outputMarker, {}});
  if (midi)
    for (MIDIPort& port : midi->availableDestinations())
      ports_.push_back({PortEntry::Kind::destination, std::move(port)});
  reloadTable();
}

void ZQExconPrefsController::reloadTable() {
  if (!table_) return;
  auto& midi = shellWindowServices().midi;
  table_->clearContents();
  table_->setRowCount(static_cast<int>(ports_.size()));
  for (int row = 0; row < static_cast<int>(ports_.size()); ++row) {
    const PortEntry& entry = ports_[static_cast<std::size_t>(row)];
    if (entry.kind == PortEntry::Kind::inputMarker || entry.kind == PortEntry::Kind::outputMarker) {
      auto* group = new QTableWidgetItem(localizedText(entry.kind == PortEntry::Kind::inputMarker
                                                           ? "ExconPrefs-MIDIInputPortsTitle"
                                                           : "ExconPrefs-MIDIOutputPortsTitle"));
      QFont bold = group->font();
      bold.setBold(true);
      group->setFont(bold);
      group->setFlags(Qt::ItemIsEnabled);  // marker rows cannot be selected
      table_->setItem(row, 0, group);
      continue;
    }
    auto* box = new QCheckBox(QString::fromStdString(entry.port.displayName));
    box->setProperty("tag", 100);
    box->setChecked(midi && midi->isEndpointEnabled(entry.port));
    QObject::connect(box, &QCheckBox::clicked, table_, [this, row](bool on) { toggleEndpoint(row, on); });
    auto* cell = new QWidget();
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(18, 0, 4, 0);
    layout->addWidget(box);
    table_->setCellWidget(row, 0, cell);
  }
  table_->resizeRowsToContents();
}

bool ZQExconPrefsController::checkClickedRow(int row) const {
  if (row < 0) {
    uiServices().beep();
    return false;
  }
  return bool(platform::softAssert(row < static_cast<int>(ports_.size()), "Clicked row", row,
                                   "is past the port list of", ports_.size()));
}

void ZQExconPrefsController::toggleEndpoint(int row, bool enabled) {
  if (!checkClickedRow(row)) return;
  const PortEntry& entry = ports_[static_cast<std::size_t>(row)];
  if (entry.kind != PortEntry::Kind::source && entry.kind != PortEntry::Kind::destination) return;
  if (auto& midi = shellWindowServices().midi) midi->setEnabled(enabled, entry.port);
}

void ZQExconPrefsController::changeFeedbackStyle(int clickedRow, std::int64_t style) {
  if (!checkClickedRow(clickedRow)) return;
  const PortEntry& entry = ports_[static_cast<std::size_t>(clickedRow)];
  auto& midi = shellWindowServices().midi;
  if (entry.kind != PortEntry::Kind::destination || !midi) {
    uiServices().beep();
    return;
  }
  midi->setFeedbackStyle(style, entry.port);
}

void ZQExconPrefsController::changeFeedbackDestinationName(int clickedRow, std::optional<std::string> name) {
  if (!checkClickedRow(clickedRow)) return;
  const PortEntry& entry = ports_[static_cast<std::size_t>(clickedRow)];
  auto& midi = shellWindowServices().midi;
  if (entry.kind != PortEntry::Kind::source || !midi) {
    uiServices().beep();
    return;
  }
  midi->setFeedbackDestinationName(std::move(name), entry.port);
}

QMenu* ZQExconPrefsController::makePortMenu(int clickedRow) {
  if (clickedRow < 0 || clickedRow >= static_cast<int>(ports_.size())) return nullptr;
  const PortEntry entry = ports_[static_cast<std::size_t>(clickedRow)];
  auto& midi = shellWindowServices().midi;
  auto* menu = new QMenu(table_);
  menu->setAttribute(Qt::WA_DeleteOnClose);

  QMenu* destinations = menu->addMenu(localizedText("ExconPrefs-FeedbackDestination"));
  destinations->menuAction()->setProperty("tag", kFeedbackDestinationItemTag);
  destinations->menuAction()->setVisible(entry.kind == PortEntry::Kind::source);
  const bool isSource = entry.kind == PortEntry::Kind::source && midi;
  const std::optional<std::string> storedName =
      isSource ? midi->feedbackDestinationNameForEndpoint(entry.port) : std::nullopt;
  auto addDestination = [&](const QString& title, std::optional<std::string> name) {
    QAction* item = destinations->addAction(title);
    item->setCheckable(true);
    item->setEnabled(isSource);
    item->setChecked(isSource && storedName == name);
    if (name) item->setData(QString::fromStdString(*name));
    QObject::connect(item, &QAction::triggered, menu,
                     [this, clickedRow, name] { changeFeedbackDestinationName(clickedRow, name); });
  };
  addDestination(localizedText("ExconPrefs-AutomaticFeedbackDestination"), std::nullopt);
  destinations->addSeparator();
  if (midi)
    for (const MIDIPort& destination : midi->availableDestinations())
      addDestination(QString::fromStdString(destination.displayName), destination.referenceName);

  QMenu* styles = menu->addMenu(localizedText("ExconPrefs-FeedbackStyle"));
  styles->menuAction()->setProperty("tag", kFeedbackStyleItemTag);
  styles->menuAction()->setVisible(entry.kind == PortEntry::Kind::destination);
  const bool isDestination = entry.kind == PortEntry::Kind::destination && midi;
  const std::int64_t storedStyle = isDestination ? midi->feedbackStyleForEndpoint(entry.port) : -1;
  for (ZQMIDIFeedbackStyle style : allFeedbackStyles()) {
    const auto raw = static_cast<std::int64_t>(style);
    QAction* item = styles->addAction(QString::fromStdString(localizedName(style)));
    item->setCheckable(true);
    item->setEnabled(isDestination);
    item->setChecked(isDestination && storedStyle == raw);
    item->setData(static_cast<qlonglong>(raw));
    QObject::connect(item, &QAction::triggered, menu,
                     [this, clickedRow, raw] { changeFeedbackStyle(clickedRow, raw); });
  }
  return menu;
}

void ZQExconPrefsController::changeNoteStyle(int tag) {
  uiServices().defaults->setInteger("MIDINoteStyle", tag);
}

void ZQExconPrefsController::updateOSCStatus() {
  if (!oscStatusField_) return;
  auto& osc = shellWindowServices().osc;
  const std::int64_t status = osc ? osc->serverStatus() : 0;
  const std::int64_t port = uiServices().defaults->integerForKey("OSCInputPort");
  switch (status) {
    case 0:
      oscStatusField_->setText(localizedText("ExconPrefs-OSCStatus-Stopped"));
      break;
    case 1:
      oscStatusField_->setText(QString::fromStdString(
          platform::formatString(platform::localizedString("ExconPrefs-OSCStatus-Running"), {port})));
      break;
    case 2:
      oscStatusField_->setText(QString::fromStdString(
          platform::formatString(platform::localizedString("ExconPrefs-OSCStatus-Error"), {port})));
      break;
    default:
      break;  // the text stays
  }
}

void ZQExconPrefsController::toggleLiveTriggers(bool on) {
  auto& live = shellWindowServices().liveTriggers;
  platform::Defaults& defaults = *uiServices().defaults;
  if (!on) {
    if (live) live->removeTarnovelData();
    defaults.setBool("EnableAbletonLiveTriggers", false);
    return;
  }
  if (live && live->abletonLiveVersion()) {
    defaults.setBool("EnableAbletonLiveTriggers", true);
    live->updateLiveBindings();
    return;
  }
  liveTriggersButton_->setChecked(false);
  auto alert = platform::ui::Alert::make();
  alert->setMessageText(platform::localizedString("AbletonLiveLibraryNotFoundAlert-Message"));
  alert->setInformativeText(platform::localizedString("AbletonLiveLibraryNotFoundAlert-Info"));
  alert->addButton(platform::localizedString("OK"));
  alert->run(prefsWindowOf(*this), [](int) {});
}

void ZQExconPrefsController::showHelp() {
  const auto& jump = shellWindowServices().jumpToUserGuideSection;
  if (!jump || !jump("MIDI routing")) uiServices().beep();
}

void ZQExconPrefsController::viewWillShow() {
  warnAboutDuplicateMIDISourceNames(prefsWindowOf(*this));
}

void ZQExconPrefsController::warnAboutDuplicateMIDISourceNames(platform::ui::Window* window) {
  auto& midi = shellWindowServices().midi;
  if (warnedAboutDuplicateNames || !midi) return;
  QPointer<platform::ui::Window> guarded(window);
  midi->getDuplicateMIDISourceNames([guarded](std::set<std::string> names) {
    if (names.empty() || warnedAboutDuplicateNames) return;
    warnedAboutDuplicateNames = true;
    auto alert = platform::ui::Alert::make();
    alert->setStyle(platform::ui::Alert::Style::critical);
    alert->setMessageText(platform::formatString(
        platform::localizedString("DuplicateMIDISourceNamesAlert-MessageText"), {*names.begin()}));
    alert->setInformativeText(platform::localizedString("DuplicateMIDISourceNamesAlert-InformativeText"));
    alert->addButton(platform::localizedString("OK"));
    alert->run(guarded.data(), [](int) {});
  });
}

}  // namespace tarnovel

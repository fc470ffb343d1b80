#include "app/shell/ZQWelcomeViewController.h"

#include "app/shell/ShellText.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ShellWindowServices.h"
#include "app/shell/ZQProjectSnapshotStore.h"
#include "app/shell/ZQProjectThumbnailViewController.h"
#include "app/ui/controls/ZQStackView.h"

#include "platform/core/Error.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Event.h"
#include "platform/ui/FilePanel.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/ui/ViewAnimation.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <set>

namespace tarnovel {

using platform::ui::uiServices;

namespace {

std::string upper(const std::string& text) {
  return QString::fromStdString(text).toUpper().toStdString();
}

ProjectsService* projects() {
  return shellWindowServices().projects.get();
}

// Keeps the strip's edge fades 30 points wide as its width changes.
class StripFadeUpdater final : public QObject {
 public:
  StripFadeUpdater(QGraphicsOpacityEffect* fade, QObject* parent) : QObject(parent), fade_(fade) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const double width = static_cast<QWidget*>(watched)->width();
      const double f = width > 60 ? 30 / width : 0.5;
      QLinearGradient mask(0, 0, 1, 0);
      mask.setCoordinateMode(QGradient::ObjectBoundingMode);
      mask.setColorAt(0, Qt::transparent);
      mask.setColorAt(f, Qt::black);
      mask.setColorAt(1 - f, Qt::black);
      mask.setColorAt(1, Qt::transparent);
      fade_->setOpacityMask(QBrush(mask));
    }
    return false;
  }

 private:
  QGraphicsOpacityEffect* fade_;
};

// The large picture beside the texts: a lighting rig over a stage, drawn.
class WelcomeHeroView final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const double truss = h * 0.12;
    painter.setPen(QPen(QColor(255, 255, 255, 70), 2));
    painter.drawLine(QPointF(w * 0.04, truss), QPointF(w * 0.96, truss));
    painter.drawLine(QPointF(w * 0.04, truss + 8), QPointF(w * 0.96, truss + 8));
    const QColor colours[] = {QColor(255, 80, 160), QColor(90, 170, 255), QColor(255, 190, 90),
                              QColor(90, 170, 255), QColor(255, 80, 160)};
    const double floor = h * 0.92;
    for (int i = 0; i < 5; ++i) {
      const double x = w * (0.14 + 0.18 * i);
      const double spread = w * 0.09;
      const double tilt = (i - 2) * w * 0.025;
      QLinearGradient beam(QPointF(x, truss), QPointF(x + tilt, floor));
      QColor bright = colours[i];
      bright.setAlpha(150);
      QColor faint = colours[i];
      faint.setAlpha(10);
      beam.setColorAt(0, bright);
      beam.setColorAt(1, faint);
      painter.setPen(Qt::NoPen);
      painter.setBrush(beam);
      painter.drawPolygon(QPolygonF({QPointF(x - 6, truss + 14), QPointF(x + 6, truss + 14),
                                     QPointF(x + tilt + spread, floor), QPointF(x + tilt - spread, floor)}));
      painter.setBrush(QColor(30, 34, 42));
      painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
      painter.drawRoundedRect(QRectF(x - 9, truss + 2, 18, 16), 3, 3);
    }
    QLinearGradient stage(QPointF(0, floor), QPointF(0, h));
    stage.setColorAt(0, QColor(255, 255, 255, 40));
    stage.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(stage);
    painter.drawRect(QRectF(w * 0.02, floor, w * 0.96, h - floor));
  }
};

}  // namespace

// -- the root view

ZQWelcomeView::ZQWelcomeView(ZQWelcomeViewController& controller) : controller_(controller) {
  setFocusPolicy(Qt::StrongFocus);
  platform::ui::registerForDraggedTypes(this, {platform::kPasteboardTypeFileURL}, this);
}

ZQWelcomeView::~ZQWelcomeView() {
  platform::ui::registerForDraggedTypes(this, {}, nullptr);
}

void ZQWelcomeView::setShowsDropHighlight(bool shows) {
  if (showsDropHighlight_ == shows) return;
  showsDropHighlight_ = shows;
  update();
}

std::vector<std::filesystem::path> ZQWelcomeView::projectFiles(const platform::Pasteboard& pasteboard) {
  std::vector<std::filesystem::path> files;
  for (const platform::PasteboardItem& item : pasteboard.items()) {
    auto address = item.string(platform::kPasteboardTypeFileURL);
    if (!address) continue;
    const QUrl url(QString::fromStdString(*address));
    if (!url.isLocalFile()) continue;
    const std::filesystem::path path(url.toLocalFile().toStdString());
    std::error_code error;
    if (path.extension() == std::string(".") + AppDelegate::kProjectExtension &&
        std::filesystem::is_regular_file(path, error))
      files.push_back(path);
  }
  return files;
}

unsigned ZQWelcomeView::draggingEntered(const platform::ui::DraggingInfo& info) {
  if (projectFiles(info.pasteboard).empty()) return platform::ui::DragOperation::none;
  setShowsDropHighlight(true);
  return platform::ui::DragOperation::generic;
}

void ZQWelcomeView::draggingExited() {
  setShowsDropHighlight(false);
}

bool ZQWelcomeView::prepareForDragOperation(const platform::ui::DraggingInfo&) {
  setShowsDropHighlight(false);
  return true;
}

bool ZQWelcomeView::performDragOperation(const platform::ui::DraggingInfo& info) {
  setShowsDropHighlight(false);
  const auto files = projectFiles(info.pasteboard);
  if (files.size() != 1) return false;
  return controller_.openDraggedProjectWithURL(files.front());
}

void ZQWelcomeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // From (0.8, 0.8) to (0, 0) in unit coordinates with the origin at the
  // lower left: light near the upper right, dark towards the lower left.
  const double w = width();
  const double h = height();
  QRadialGradient gradient(QPointF(0, 0), 1.0);
  gradient.setColorAt(0, QColor::fromRgbF(0.286f, 0.384f, 0.502f));
  gradient.setColorAt(1, QColor::fromRgbF(0.063f, 0.078f, 0.102f));
  QBrush brush(gradient);
  QTransform toWidget;
  toWidget.translate(0.8 * w, 0.2 * h);
  toWidget.scale(0.8 * w, 0.8 * h);
  brush.setTransform(toWidget);
  painter.fillRect(rect(), brush);
  if (showsDropHighlight_) {
    painter.setPen(QPen(QColor(255, 255, 255, 51), 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 26, 26);
  }
}

// -- the controller

void ZQWelcomeViewController::registerDefaults() {
  uiServices().defaults->registerDefaults(
      {{kMaxRecentProjectsKey, platform::DefaultsValue(std::int64_t{3})}});
}

ZQWelcomeViewController::ZQWelcomeViewController() {
  registerDefaults();
  registerAction("changeNumberOfRecentItems:", [this](platform::ui::UserInterfaceItem* sender) {
    auto* item = dynamic_cast<platform::ui::MenuItem*>(sender);
    std::int64_t count = 0;
    if (item)
      if (auto number = item->representedObject().as<std::int64_t>()) count = *number;
    changeNumberOfRecentItems(count);
  });
  registerAction("clearRecentProjects:", [this](platform::ui::UserInterfaceItem*) { clearRecentProjects(); });
  registerAction("resetDemoProjects:", [this](platform::ui::UserInterfaceItem*) { resetDemoProjects(); });
  registerAction("openDocument:", [this](platform::ui::UserInterfaceItem*) { openDocument(); });
  if (auto* all = projects()) all->checkDemoProjects();
}

ZQWelcomeViewController::~ZQWelcomeViewController() {
  *alive_ = false;
  tiles_.clear();
  owned_.clear();
}

ZQWelcomeView* ZQWelcomeViewController::welcomeView() {
  return static_cast<ZQWelcomeView*>(view());
}

platform::ui::Window* ZQWelcomeViewController::mainWindow() {
  return isViewLoaded() ? platform::ui::Window::of(view()) : nullptr;
}

QWidget* ZQWelcomeViewController::makeView() {
  auto* root = new ZQWelcomeView(*this);
  root->setMinimumSize(900, 560);
  root->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
  auto* outer = new QVBoxLayout(root);
  outer->setContentsMargins(40, 36, 40, 28);

  auto* container1 = new QWidget();
  auto* texts = new QVBoxLayout(container1);
  texts->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(localizedText("WelcomeView-Title"));
  title->setStyleSheet(QStringLiteral("font-size: 26pt; font-weight: bold; margin-bottom: 10px;"));
  texts->addWidget(title);
  for (int block = 1; block <= 3; ++block) {
    auto* blockLabel = new QLabel(localizedText("WelcomeView-TextBlock" + std::to_string(block)));
    blockLabel->setWordWrap(true);
    blockLabel->setMaximumWidth(560);
    blockLabel->setStyleSheet(
        QStringLiteral("font-size: 12pt; color: rgba(255, 255, 255, 200); margin-bottom: 6px;"));
    textContainers_.push_back(blockLabel);
    texts->addWidget(blockLabel);
  }
  texts->addStretch();
  auto* top = new QHBoxLayout();
  top->addWidget(container1, 11);
  auto* hero = new WelcomeHeroView();
  hero->setMinimumSize(320, 220);
  top->addWidget(hero, 9);
  outer->addLayout(top, 3);

  auto* box = new QFrame();
  box->setObjectName(QStringLiteral("thumbnailsBox"));
  // A translucent rounded panel.
  box->setStyleSheet(
      QStringLiteral("#thumbnailsBox { background: rgba(0, 0, 0, 31); border: 1px solid "
                     "rgba(255, 255, 255, 18); border-radius: 16px; }"));
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(6, 6, 6, 6);
  scrollView_ = new QScrollArea();
  scrollView_->setFrameShape(QFrame::NoFrame);
  scrollView_->setWidgetResizable(true);
  scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollView_->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                     "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0 20px; }"
                     "QScrollBar::handle:horizontal { background: rgba(255, 255, 255, 60); border-radius: "
                     "4px; min-width: 40px; }"
                     "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"
                     "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
  stackView_ = new ZQStackView();
  stackView_->setOrientation(ZQStackView::horizontal);
  stackView_->setHasSeparators(false);
  stackView_->setUsesCenterAlignment(true);
  scrollView_->setWidget(stackView_);
  // The strip fades out over 30 points at each end, whatever its width.
  auto* fade = new QGraphicsOpacityEffect(scrollView_->viewport());
  fade->setOpacity(1.0);
  scrollView_->viewport()->setGraphicsEffect(fade);
  scrollView_->viewport()->installEventFilter(new StripFadeUpdater(fade, scrollView_->viewport()));
  scrollView_->setMinimumHeight(ZQProjectThumbnailView::kTileHeight + 18);
  boxLayout->addWidget(scrollView_);
  outer->addWidget(box, 0);

  auto* buttons = new QHBoxLayout();
  openUserGuideButton_ = new QPushButton(localizedText("WelcomeView-UserGuide") + " ");
  openUserGuideButton_->setFlat(true);
  openUserGuideButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; }"));
  QObject::connect(openUserGuideButton_, &QPushButton::clicked, root, [] {
    const auto& show = shellWindowServices().showUserGuide;
    if (show)
      show();
    else
      uiServices().beep();
  });
  openButton_ = new QPushButton(localizedText("WelcomeView-Open"));
  openButton_->setDefault(true);
  QObject::connect(openButton_, &QPushButton::clicked, root, [this] { openDocument(); });
  buttons->addWidget(openUserGuideButton_);
  buttons->addStretch();
  buttons->addWidget(openButton_);
  outer->addSpacing(10);
  outer->addLayout(buttons);
  return root;
}

void ZQWelcomeViewController::viewDidLoad() {
  updateDocuments();
}

void ZQWelcomeViewController::viewDidShow() {
  updateDocuments();
  if (auto* window = mainWindow()) window->makeFirstResponder(welcomeView());
}

ZQProjectThumbnailViewController* ZQWelcomeViewController::newProjectThumbnailViewController() {
  for (const auto& tile : owned_)
    if (!tile->representedObject()) return tile.get();
  auto tile = std::make_unique<ZQProjectThumbnailViewController>(this);
  tile->setOverrideLabel(platform::localizedString("WelcomeView-NewProject"));
  owned_.push_back(std::move(tile));
  return owned_.back().get();
}

ZQProjectThumbnailViewController* ZQWelcomeViewController::findThumbnailViewControllerWithURL(
    const std::filesystem::path& url) const {
  for (ZQProjectThumbnailViewController* tile : tiles_)
    if (tile->representedObject() == url) return tile;
  return nullptr;
}

std::unique_ptr<ZQProjectThumbnailViewController> ZQWelcomeViewController::makeThumbnailViewControllerForURL(
    const std::filesystem::path& url) {
  auto tile = std::make_unique<ZQProjectThumbnailViewController>(this);
  tile->setRepresentedObject(url);
  return tile;
}

void ZQWelcomeViewController::updateDocuments() {
  ProjectsService* all = projects();
  if (!all) return;
  all->validateRecentURLs();
  const auto recents = all->recentProjectURLs();
  ZQProjectThumbnailViewController* selected = selectedThumbnailViewController();
  const std::int64_t maximum = uiServices().defaults->integerForKey(kMaxRecentProjectsKey);
  const auto demos = all->demoProjectURLs();

  std::vector<std::unique_ptr<ZQProjectThumbnailViewController>> kept;
  auto take = [&](const std::filesystem::path& url, bool reload) -> ZQProjectThumbnailViewController* {
    for (auto it = owned_.begin(); it != owned_.end(); ++it) {
      if ((*it)->representedObject() == url) {
        kept.push_back(std::move(*it));
        owned_.erase(it);
        if (reload) kept.back()->reloadImage();
        return kept.back().get();
      }
    }
    kept.push_back(makeThumbnailViewControllerForURL(url));
    return kept.back().get();
  };

  std::vector<ZQProjectThumbnailViewController*> tiles;
  std::set<std::filesystem::path> listed;
  std::int64_t recentCount = 0;
  for (const auto& url : recents) {
    if (maximum > 0 && recentCount == maximum) break;
    if (std::ranges::find(demos, url) != demos.end() || listed.contains(url)) continue;
    listed.insert(url);
    ZQProjectThumbnailViewController* tile = take(url, true);
    tile->setHeaderString(recentCount == 0 ? upper(platform::localizedString("WelcomeView-RecentProjects"))
                                           : "");
    tile->setHeaderMenu(recentCount == 0 ? numberOfRecentItemsMenu() : nullptr);
    tiles.push_back(tile);
    ++recentCount;
  }
  ZQProjectThumbnailViewController* newProject = newProjectThumbnailViewController();
  for (auto it = owned_.begin(); it != owned_.end(); ++it)
    if (it->get() == newProject) {
      kept.push_back(std::move(*it));
      owned_.erase(it);
      break;
    }
  newProject->setOverrideLabel(platform::localizedString("WelcomeView-NewProject"));
  newProject->setHeaderString("");
  tiles.push_back(newProject);
  for (std::size_t i = 0; i < demos.size(); ++i) {
    if (listed.contains(demos[i])) continue;
    listed.insert(demos[i]);
    ZQProjectThumbnailViewController* tile = take(demos[i], false);
    tile->setHeaderString(i == 0 ? upper(platform::localizedString("WelcomeView-DemoProjects")) : "");
    tile->setHeaderMenu(nullptr);
    tile->setOverrideLabel(platform::localizedString("WelcomeView-DemoProject" + std::to_string(i + 1)));
    tiles.push_back(tile);
  }

  // Tiles no longer listed go (their views with them).
  std::vector<std::unique_ptr<ZQProjectThumbnailViewController>> gone = std::move(owned_);
  owned_ = std::move(kept);
  tiles_ = std::move(tiles);
  selectedIndex_ = -1;
  for (ZQProjectThumbnailViewController* tile : tiles_) tile->setSelected(false);
  if (selected) setSelectedThumbnailViewController(selected);

  if (stackView_) {
    std::vector<QWidget*> views;
    auto spacer = [] {
      auto* gap = new QWidget();
      gap->setFixedWidth(20);
      return gap;
    };
    views.push_back(spacer());
    for (ZQProjectThumbnailViewController* tile : tiles_) views.push_back(tile->view());
    views.push_back(spacer());
    for (QWidget* old : stackView_->views())
      if (std::ranges::find(views, old) == views.end()) {
        bool isTile = false;
        for (const auto& tile : owned_)
          if (tile->isViewLoaded() && tile->view() == old) isTile = true;
        if (!isTile) old->deleteLater();
      }
    for (const auto& tile : gone)
      if (tile->isViewLoaded()) tile->view()->setParent(nullptr);
    stackView_->setViews(views);
  }
  gone.clear();
}

std::shared_ptr<platform::ui::Menu> ZQWelcomeViewController::numberOfRecentItemsMenu() {
  auto menu = platform::ui::Menu::make();
  menu->addItem(platform::ui::MenuItem::make(""));
  for (std::int64_t count : {1, 3, 5, 8}) {
    auto item =
        menu->addItem(platform::ui::MenuItem::make(std::to_string(count), "changeNumberOfRecentItems:"));
    item->setRepresentedObject(count);
  }
  return menu;
}

std::optional<bool> ZQWelcomeViewController::validateUserInterfaceItem(
    platform::ui::UserInterfaceItem& item) {
  if (auto* menuItem = dynamic_cast<platform::ui::MenuItem*>(&item);
      menuItem && item.action() == "changeNumberOfRecentItems:") {
    const auto count = menuItem->representedObject().as<std::int64_t>();
    menuItem->setState(count && *count == uiServices().defaults->integerForKey(kMaxRecentProjectsKey) ? 1
                                                                                                      : 0);
  }
  return true;
}

void ZQWelcomeViewController::changeNumberOfRecentItems(std::int64_t count) {
  if (count == 0) {
    uiServices().beep();
    return;
  }
  uiServices().defaults->setInteger(kMaxRecentProjectsKey, count);
  updateDocuments();
}

void ZQWelcomeViewController::clearRecentProjects() {
  if (auto* all = projects()) all->clearRecentProjects();
  updateDocuments();
}

void ZQWelcomeViewController::resetDemoProjects() {
  if (auto* all = projects()) all->resetDemoProjects();
}

void ZQWelcomeViewController::presentOpeningError(const std::optional<platform::Error>& error) {
  if (error) uiServices().presenter->presentError(*error, mainWindow(), [] {});
}

void ZQWelcomeViewController::openDocument() {
  ProjectsService* all = projects();
  if (!all || all->hasCurrentProject()) {
    uiServices().beep();
    return;
  }
  auto panel = platform::ui::FilePanel::makeOpen();
  panel->setCanChooseDirectories(false);
  panel->setCanChooseFiles(true);
  panel->setAllowsMultipleSelection(false);
  panel->setAllowedExtensions({AppDelegate::kProjectExtension});
  panel->run(mainWindow(), [this, alive = alive_](std::vector<std::string> paths) {
    if (!*alive || paths.empty()) return;
    if (auto* all = projects())
      all->openProject(paths.front(), [this, alive](std::optional<platform::Error> error) {
        if (*alive) presentOpeningError(error);
      });
  });
}

bool ZQWelcomeViewController::openDraggedProjectWithURL(const std::filesystem::path& url) {
  if (!platform::softAssert(!url.empty(), "No project file was given")) return false;
  if (auto* all = projects())
    all->openProject(url, [this, alive = alive_](std::optional<platform::Error> error) {
      if (*alive) presentOpeningError(error);
    });
  return true;
}

void ZQWelcomeViewController::mouseDownOnThumbnailView(ZQProjectThumbnailViewController* tile) {
  if (tile && tile->representedObject()) setSelectedThumbnailViewController(tile);
}

void ZQWelcomeViewController::setSelectedThumbnailIndex(std::int64_t index) {
  if (index == selectedIndex_) return;
  if (!platform::softAssert(index == -1 || (index >= 0 && index < static_cast<std::int64_t>(tiles_.size())),
                            "The project index is past the last project"))
    return;
  selectedIndex_ = index;
  for (std::size_t i = 0; i < tiles_.size(); ++i)
    tiles_[i]->setSelected(static_cast<std::int64_t>(i) == index);
  if (index >= 0 && scrollView_)
    scrollView_->ensureWidgetVisible(tiles_[static_cast<std::size_t>(index)]->view(), 0, 0);
}

ZQProjectThumbnailViewController* ZQWelcomeViewController::selectedThumbnailViewController() const {
  if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<std::int64_t>(tiles_.size())) return nullptr;
  return tiles_[static_cast<std::size_t>(selectedIndex_)];
}

void ZQWelcomeViewController::setSelectedThumbnailViewController(ZQProjectThumbnailViewController* tile) {
  if (!tile) {
    setSelectedThumbnailIndex(-1);
    return;
  }
  const auto found = std::ranges::find(tiles_, tile);
  if (found != tiles_.end()) setSelectedThumbnailIndex(found - tiles_.begin());
}

void ZQWelcomeViewController::openSelectedThumbnail() {
  ZQProjectThumbnailViewController* tile = selectedThumbnailViewController();
  if (!tile) {
    uiServices().beep();
    return;
  }
  tile->open();
}

void ZQWelcomeViewController::keyDown(const platform::ui::Event& event) {
  using platform::ui::KeyCharacter;
  const char32_t key = event.firstCharacter();
  const bool command = event.modifierFlags.has(platform::ui::ModifierFlags::command);
  const auto count = static_cast<std::int64_t>(tiles_.size());
  if (key == KeyCharacter::leftArrow && !command) {
    if (selectedIndex_ < 0) {
      if (count > 0) setSelectedThumbnailIndex(count - 1);
    } else {
      setSelectedThumbnailIndex(std::max<std::int64_t>(selectedIndex_ - 1, 0));
    }
  } else if (key == KeyCharacter::rightArrow && !command) {
    if (selectedIndex_ < 0) {
      if (count > 0) setSelectedThumbnailIndex(0);
    } else {
      setSelectedThumbnailIndex(std::min(selectedIndex_ + 1, count - 1));
    }
  } else if ((key == KeyCharacter::carriageReturn || key == KeyCharacter::enter) && !command) {
    openSelectedThumbnail();
  } else if (key == KeyCharacter::downArrow && command) {
    openSelectedThumbnail();
  } else {
    ViewController::keyDown(event);
  }
}

void ZQWelcomeViewController::animateThumbnails() {
  platform::ui::AnimationContext::runAnimationGroup([&](platform::ui::AnimationContext& context) {
    context.setDuration(0);
    for (QWidget* block : textContainers_) context.animateOpacity(block, 0);
  });
  auto& scheduler = uiServices().mainScheduler();
  for (std::size_t i = 0; i < textContainers_.size(); ++i) {
    const double delay = 0.5 + 0.2 * static_cast<double>(i);
    scheduler.mainQueue()->asyncAfter(
        scheduler.now() + static_cast<platform::HostTime>(delay * platform::kNanosPerSecond),
        [block = QPointer<QWidget>(textContainers_[i])] {
          if (!block) return;
          platform::ui::AnimationContext::runAnimationGroup(
              [&](platform::ui::AnimationContext& context) {
                context.setDuration(0.8);
                context.setTimingFunction(platform::ui::TimingFunction::easeInEaseOut());
                context.animateOpacity(block, 1);
              },
              [block] {
                if (block) block->setGraphicsEffect(nullptr);
              });
        });
  }
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    tiles_[i]->prepareForAnimation();
    tiles_[i]->animateWithDelay(1.0 + 0.1 * static_cast<double>(i));
  }
}

}  // namespace tarnovel

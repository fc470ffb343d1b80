// The toolbar's status strip and small controls: the strip's layout, the
// update button's reveal and the bezel's pulse sampled on the manual display
// link, clicks through the text and the icon, the clear-preset button's pop,
// the flexible view's size, the search field's fixed y and height, and the
// field editor's shortcuts.

#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/frame/ToolbarControls.h"
#include "app/ui/frame/ZQToolbarStatusView.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace tarnovel {
namespace toolbar_status_view_tests {

using platform::ui::AnimatableValue;
using platform::ui::Layer;

constexpr QSize kStripSize(360, 24);

// A toolbar-coloured content view.
QWidget* darkContent() {
  auto* content = new QWidget();
  QPalette colours = content->palette();
  colours.setColor(QPalette::Window, QColor(0x2b, 0x2d, 0x31));
  content->setPalette(colours);
  content->setAutoFillBackground(true);
  return content;
}

// The layer's presentation value of a key, as a double or a transform's scale.
double opacityOf(const Layer& layer) {
  return std::get<double>(*layer.presentationValue("opacity"));
}
double scaleOf(const Layer& layer) {
  return std::get<QTransform>(*layer.presentationValue("transform")).m11();
}
QColor colourOf(const Layer& layer, const char* key) {
  return std::get<QColor>(*layer.presentationValue(key));
}

// A dark toolbar-like strip holding the status view in a window.
class ToolbarStatusViewTests : public test::UiTest {
 protected:
  ToolbarStatusViewTests() {
    window = makeWindow(QSize(520, 90), "Status");
    auto* content = darkContent();
    status = new ZQToolbarStatusView(kStripSize, content);
    status->move(80, 30);
    window->setContentView(content);
    status->textField1()->setText(QString::fromUtf8("Editing “Warm Wash”"));
    status->updateButton()->setTitle("Update");
    status->setNeedsLayout();
    processEvents();
  }

  platform::ui::Window* window = nullptr;
  ZQToolbarStatusView* status = nullptr;
};

TEST_F(ToolbarStatusViewTests, TheTextMakesRoomForTheIconAndForTheClearOrTheUpdateButton) {
  const double icon = status->iconButton()->width();
  const double clear = status->clearButton()->width();
  const double update = std::ceil(status->updateButton()->intrinsicContentSize().width());
  ASSERT_GT(update, 0);
  struct Case {
    const char* name;
    bool icon, clear, update;
    double containerX, containerWidth;
  } cases[] = {
      {"plain", false, false, false, 8, 352},
      {"icon", true, false, false, 8 + icon, 352 - icon},
      {"clear", false, true, false, 8, 352 - clear},
      {"update", false, false, true, 8, 352 - (update + 14)},
      {"clear wins over update", false, true, true, 8, 352 - clear},
      {"icon and update", true, false, true, 8 + icon, 352 - icon - (update + 14)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    status->setIconImage(c.icon ? platform::ui::Image::symbol("play.fill") : platform::ui::Image());
    status->setShowsClearButton(c.clear);
    status->setShowsUpdateButton(c.update);
    frameAfter(0.5);
    const QRect container = status->textFieldsContainer()->geometry();
    EXPECT_EQ(container.x(), c.containerX);
    EXPECT_EQ(container.width(), c.containerWidth);
    EXPECT_EQ(status->textField1()->width(), c.containerWidth);
    EXPECT_EQ(status->iconButton()->isVisible(), c.icon);
    EXPECT_EQ(status->clearButton()->x(), 360 - clear);
    EXPECT_EQ(status->updateButton()->x(), 360 - 8 - update);
    EXPECT_EQ(status->bezelButton()->geometry(), QRect(0, 0, 360, 24));
  }
}

TEST_F(ToolbarStatusViewTests, SettingTheSameIconAgainLaysNothingOut) {
  const auto icon = platform::ui::Image::symbol("play.fill");
  status->setIconImage(icon);
  processEvents();
  const int passes = status->layoutPasses();
  status->setIconImage(icon);
  processEvents();
  EXPECT_EQ(status->layoutPasses(), passes);
  status->setIconImage(platform::ui::Image());
  processEvents();
  EXPECT_EQ(status->layoutPasses(), passes + 1);
  EXPECT_EQ(status->textFieldsContainer()->x(), 8);
}

TEST_F(ToolbarStatusViewTests, TheUpdateButtonSpringsInAndStaysVisibleWhileItShrinksAway) {
  status->setShowsUpdateButton(true);
  const Layer& layer = *status->updateButton()->rootLayer();
  ASSERT_NE(layer.animationForKey(kRevealAnimationKey), nullptr);
  EXPECT_TRUE(status->updateButton()->isVisible());
  // Sampled every 20 ms: it grows from its centre past full size and settles.
  double largest = 0;
  double previousOpacity = -1;
  for (int frame = 1; frame <= 19; ++frame) {
    frameAfter(0.02);
    largest = std::max(largest, scaleOf(layer));
    EXPECT_GE(opacityOf(layer), previousOpacity);
    previousOpacity = opacityOf(layer);
  }
  EXPECT_GT(largest, 1.0);
  frameAfter(0.05);
  EXPECT_EQ(layer.animationForKey(kRevealAnimationKey), nullptr);

  status->setShowsUpdateButton(false);
  frameAfter(0.3);
  EXPECT_TRUE(status->updateButton()->isVisible());
  EXPECT_LT(opacityOf(layer), 0.5);
  frameAfter(0.15);
  EXPECT_FALSE(status->updateButton()->isVisible());
}

TEST_F(ToolbarStatusViewTests, TheBezelPulsesFromTheCurrentColourEvenWhenTheWindowTurnsInactive) {
  auto* bezel = status->bezelButton();
  EXPECT_TRUE(bezel->hasSelfAssignedBackgroundColor());
  EXPECT_EQ(bezel->backgroundColor(), QColor(255, 255, 255, 26));
  bezel->setPulsates(true);
  const Layer& fill = *bezel->bezelLayer();
  auto pulse =
      std::dynamic_pointer_cast<platform::ui::BasicAnimation>(fill.animationForKey(kPulseAnimationKey));
  ASSERT_NE(pulse, nullptr);
  EXPECT_TRUE(pulse->autoreverses);
  EXPECT_TRUE(std::isinf(pulse->repeatCount));
  const QColor dark = zq_shadowWithLevel(QColor(255, 255, 255, 26), 0.5);
  const QColor light = zq_highlightWithLevel(QColor(255, 255, 255, 26), 0.2);
  frameAfter(0.0);
  EXPECT_EQ(colourOf(fill, "backgroundColor"), dark);
  frameAfter(1.0);
  EXPECT_EQ(colourOf(fill, "backgroundColor"), light);
  frameAfter(1.0);
  EXPECT_EQ(colourOf(fill, "backgroundColor"), dark);

  // Another window takes the keys: the default turns fainter at once and
  // the pulse starts again from it.
  makeWindow(QSize(200, 100), "Other");
  processEvents();
  EXPECT_EQ(bezel->backgroundColor(), QColor(255, 255, 255, 13));
  frameAfter(0.0);
  EXPECT_EQ(colourOf(fill, "backgroundColor"), zq_shadowWithLevel(QColor(255, 255, 255, 13), 0.5));

  // A colour of its own, then none again: still pulsing, from the default.
  status->setBackgroundColor(QColor(200, 60, 40));
  EXPECT_FALSE(bezel->hasSelfAssignedBackgroundColor());
  status->setBackgroundColor(QColor());
  EXPECT_TRUE(bezel->hasSelfAssignedBackgroundColor());
  EXPECT_NE(fill.animationForKey(kPulseAnimationKey), nullptr);
  bezel->setPulsates(false);
  EXPECT_EQ(fill.animationForKey(kPulseAnimationKey), nullptr);
}

TEST_F(ToolbarStatusViewTests, AClickOnTheTextOrTheIconIsAClickOnTheBezel) {
  class Receiver final : public platform::ui::Responder {
   public:
    Receiver() {
      registerAction("showStatus:", [this](platform::ui::UserInterfaceItem*) { ++clicks; });
    }
    int clicks = 0;
  } receiver;
  status->bezelButton()->setTarget(&receiver);
  status->bezelButton()->setAction("showStatus:");
  status->setIconImage(platform::ui::Image::symbol("play.fill"));
  frameAfter(0.5);
  // Where Qt delivers a press at each point: the icon and the text let it through.
  for (QPoint at :
       {status->iconButton()->geometry().center(), status->textFieldsContainer()->geometry().center()}) {
    QWidget* taker = status->childAt(at);
    ASSERT_EQ(taker, status->bezelButton());
    click(taker, taker->mapFrom(status, at));
  }
  EXPECT_EQ(receiver.clicks, 2);
}

TEST_F(ToolbarStatusViewTests, Screenshots) {
  status->setIconImage(platform::ui::Image::symbol("play.fill"));
  status->setShowsUpdateButton(true);
  status->bezelButton()->setPulsates(true);
  frameAfter(0.5);
  frameAfter(0.5);
  EXPECT_FALSE(test::writeScreenshot(window, "ToolbarStatus-icon-update-pulsing").empty());
  status->setShowsUpdateButton(false);
  status->setShowsClearButton(true);
  status->textField1()->setText(QString::fromUtf8("Cue 12 “Blackout” is running"));
  frameAfter(0.5);
  EXPECT_FALSE(test::writeScreenshot(window, "ToolbarStatus-icon-clear").empty());
}

// -- the small controls

class ToolbarControlsTests : public test::UiTest {};

TEST_F(ToolbarControlsTests, TheClearPresetButtonShrinksToItsCentreBeforeItHides) {
  auto* window = makeWindow(QSize(240, 80), "Clear");
  auto* content = darkContent();
  auto* button = new ZQToolbarClearEditedPresetButton(content);
  button->setBezelStyle(ZQButtonBezelStyleNoneWhite);
  button->setImage(platform::ui::Image::symbol("xmark.circle.fill"));
  button->setGeometry(100, 25, 30, 30);
  window->setContentView(content);
  processEvents();
  EXPECT_FALSE(test::writeScreenshot(window, "ClearEditedPreset-shown").empty());

  const Layer& layer = *button->rootLayer();
  button->setButtonHidden(true);
  frameAfter(0.075);
  EXPECT_TRUE(button->isVisible());
  EXPECT_NEAR(opacityOf(layer), 0.5, 0.01);
  EXPECT_NEAR(scaleOf(layer), 0.5, 0.01);
  // Shrinking about the centre: the centre stays where it is.
  const QTransform halfway = std::get<QTransform>(*layer.presentationValue("transform"));
  EXPECT_EQ(halfway.dx(), 0);
  frameAfter(0.1);
  EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(test::writeScreenshot(window, "ClearEditedPreset-hidden").empty());

  button->setButtonHidden(false);
  EXPECT_TRUE(button->isVisible());
  frameAfter(0.0);
  EXPECT_NEAR(opacityOf(layer), 0, 0.01);
  frameAfter(0.2);
  EXPECT_EQ(layer.animationForKey("hidden"), nullptr);
  EXPECT_TRUE(button->isVisible());
}

TEST_F(ToolbarControlsTests, TheFlexibleViewAnimatesItsSizeOnlyInsideAnAnimationGroup) {
  ZQToolbarFlexibleView view(QSize(100, 20));
  EXPECT_EQ(view.viewSize(), QSizeF(0, 0));
  EXPECT_EQ(view.heldSize(), QSizeF(100, 20));
  view.setViewSize(QSizeF(160, 20));
  EXPECT_EQ(view.heldSize(), QSizeF(160, 20));
  platform::ui::AnimationContext::runAnimationGroup([&](platform::ui::AnimationContext& context) {
    context.setDuration(0.2);
    view.setViewSize(QSizeF(60, 30));
  });
  frameAfter(0.1);
  EXPECT_GT(view.heldSize().width(), 60);
  EXPECT_LT(view.heldSize().width(), 160);
  frameAfter(0.11);
  EXPECT_EQ(view.heldSize(), QSizeF(60, 30));
  EXPECT_EQ(view.size(), QSize(60, 30));
  // The size already set changes nothing, even the one held after a resize.
  view.resize(10, 10);
  view.setViewSize(QSizeF(60, 30));
  EXPECT_EQ(view.heldSize(), QSizeF(60, 30));
}

TEST_F(ToolbarControlsTests, TheSearchFieldKeepsTheYAndHeightItHadBeforeItsFirstChange) {
  auto* window = makeWindow(QSize(400, 100), "Search");
  auto* content = darkContent();
  auto* field = new ZQToolbarSearchField(content);
  field->setGeometry(20, 30, 180, 22);
  field->setPlaceholderText("Search");
  window->setContentView(content);
  processEvents();
  field->setFrameOrigin(QPointF(40, 12));
  EXPECT_EQ(field->pos(), QPoint(40, 12));
  EXPECT_EQ(field->firstY(), 30);
  field->setFrameOrigin(QPointF(60, 50));
  EXPECT_EQ(field->pos(), QPoint(60, 30));
  field->move(70, 5);  // as a layout would
  EXPECT_EQ(field->pos(), QPoint(70, 30));
  field->setFrameSize(QSizeF(200, 28));
  EXPECT_EQ(field->size(), QSize(200, 28));
  field->setFrameSize(QSizeF(220, 40));
  EXPECT_EQ(field->size(), QSize(220, 22));
  EXPECT_FALSE(test::writeScreenshot(window, "ToolbarSearchField").empty());
}

TEST_F(ToolbarControlsTests, ClickingOrTabbingIntoTheSearchFieldAnnouncesThatEditingBegins) {
  auto* window = makeWindow(QSize(400, 100), "Search");
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  auto* other = new QLineEdit();
  auto* field = new ZQToolbarSearchField();
  layout->addWidget(other);
  layout->addWidget(field);
  window->setContentView(content);
  other->setFocus();
  processEvents();
  int began = 0;
  auto observer = notifications().addObserver(std::string(kZQToolbarSearchFieldDidBeginEditingNotification),
                                              field, [&](const platform::Notification&) { ++began; });
  click(field);
  EXPECT_EQ(began, 1);
  other->setFocus();
  processEvents();
  keyClick(other, Qt::Key_Tab);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(began, 2);
}

TEST_F(ToolbarControlsTests, TheFieldEditorListsDoneForReturnAfterTheFieldsOwnShortcuts) {
  class Field final : public ZQFieldEditorDelegate {
   public:
    std::optional<std::vector<ZQShortcut>> fieldShortcuts() const override {
      return std::vector<ZQShortcut>{{"\x1b", 0, "Cancel"}};
    }
    std::optional<std::string> shortcutsTitle() const override { return "Rename"; }
  } field;
  ZQMainWindowFieldEditor editor;
  EXPECT_EQ(editor.shortcuts(), (std::vector<ZQShortcut>{{"\r", 0, "Done"}}));
  EXPECT_EQ(editor.shortcutsTitle(), std::nullopt);
  editor.setDelegate(&field);
  EXPECT_EQ(editor.shortcuts(), (std::vector<ZQShortcut>{{"\x1b", 0, "Cancel"}, {"\r", 0, "Done"}}));
  EXPECT_EQ(editor.shortcutsTitle(), "Rename");
}

TEST_F(ToolbarControlsTests, APopUpButtonLeavesKeysToTheWindow) {
  ZQToolbarPopUpButton button(std::make_unique<ZQBasePopUpButtonCell>());
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(&button, &key);
    EXPECT_FALSE(key.isAccepted());
  }
}

}  // namespace toolbar_status_view_tests
}  // namespace tarnovel

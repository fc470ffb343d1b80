#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/FilePanel.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>

namespace tarnovel::platform::ui {
namespace {

class AlertTests : public test::UiTest {
 protected:
  AlertTests() { useRealPresenter(); }

  std::shared_ptr<Alert> threeButtons() {
    auto alert = Alert::make();
    alert->setMessageText("Quit Tarnovel?");
    alert->setInformativeText("The output stops and the lights go dark.");
    alert->addButton("Quit");
    alert->addButton("Cancel");
    alert->addButton("Keep Output");
    return alert;
  }
};

TEST_F(AlertTests, ASheetReturnsAtOnceAndItsCompletionGetsTheButtonClicked) {
  Window* window = makeWindow();
  auto alert = threeButtons();
  std::vector<int> responses;
  alert->run(window, [&](int response) { responses.push_back(response); });
  // Nothing waited: the call is back and the sheet is up.
  EXPECT_TRUE(responses.empty());
  processEvents();
  ASSERT_NE(window->attachedSheet(), nullptr);
  EXPECT_EQ(window->attachedSheet(), alert->panel());
  EXPECT_FALSE(window->validateUserInterfaceItem(*MenuItem::make("Close", "performClose:")).value_or(true));

  click(alert->button(1));
  EXPECT_EQ(responses, std::vector<int>{kAlertSecondButtonReturn});
  EXPECT_EQ(window->attachedSheet(), nullptr);
  EXPECT_FALSE(alert->isShown());
}

TEST_F(AlertTests, ReturnAnswersTheFirstButtonAndEscapeTheCancelButton) {
  Window* window = makeWindow();
  std::vector<int> responses;
  auto first = threeButtons();
  first->run(window, [&](int response) { responses.push_back(response); });
  processEvents();
  keyClick(window, Qt::Key_Return);
  auto second = threeButtons();
  second->run(window, [&](int response) { responses.push_back(response); });
  processEvents();
  keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(responses, (std::vector<int>{kAlertFirstButtonReturn, kAlertSecondButtonReturn}));
}

TEST_F(AlertTests, TheSheetKeepsTheKeyboardAndTheMouseFromTheWindow) {
  Window* window = makeWindow();
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  auto* field = new QLineEdit();
  auto* button = new QPushButton("Behind");
  int behindClicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++behindClicks; });
  layout->addWidget(field);
  layout->addWidget(button);
  window->setContentView(content);
  processEvents();
  auto alert = threeButtons();
  alert->run(window, [](int) {});
  processEvents();
  // Tab walks the sheet's buttons only.
  for (int i = 0; i < 5; ++i) {
    keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(alert->panel()->isAncestorOf(QApplication::focusWidget())) << i;
  }
  field->setFocus();
  processEvents();
  EXPECT_TRUE(alert->panel()->isAncestorOf(QApplication::focusWidget()));
  // A click on the window's content lands on the shade.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, button->mapTo(window, button->rect().center()));
  processEvents();
  EXPECT_EQ(behindClicks, 0);
  EXPECT_TRUE(alert->isShown());
}

TEST_F(AlertTests, ASecondSheetWaitsForTheFirst) {
  Window* window = makeWindow();
  std::vector<int> responses;
  auto first = threeButtons();
  auto second = threeButtons();
  first->run(window, [&](int r) { responses.push_back(r); });
  second->run(window, [&](int r) { responses.push_back(10 + r); });
  processEvents();
  EXPECT_EQ(window->attachedSheet(), first->panel());
  click(first->button(2));
  EXPECT_EQ(window->attachedSheet(), second->panel());
  click(second->button(0));
  EXPECT_EQ(responses, (std::vector<int>{kAlertThirdButtonReturn, 10 + kAlertFirstButtonReturn}));
}

TEST_F(AlertTests, AnApplicationModalAlertOpensWithoutWaiting) {
  auto alert = threeButtons();
  int response = 0;
  alert->run(nullptr, [&](int r) { response = r; });
  processEvents();
  ASSERT_NE(alert->panel(), nullptr);
  auto* dialog = qobject_cast<QDialog*>(alert->panel()->window());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(response, 0);
  click(alert->button(2));
  EXPECT_EQ(response, kAlertThirdButtonReturn);
}

class ScriptedPresenterTests : public test::UiTest {};

TEST_F(ScriptedPresenterTests, ScriptedAnswersArriveThroughTheMainQueue) {
  presenter().scriptAlertResponse(kAlertSecondButtonReturn);
  presenter().scriptFilePanelPaths({"/tmp/show.tarnovelproj"});
  int response = 0;
  std::vector<std::string> paths;
  auto alert = Alert::make();
  alert->setMessageText("Replace?");
  alert->run(nullptr, [&](int r) { response = r; });
  FilePanel::makeOpen()->run(nullptr, [&](std::vector<std::string> p) { paths = std::move(p); });
  EXPECT_EQ(response, 0);
  processEvents();
  EXPECT_EQ(response, kAlertSecondButtonReturn);
  EXPECT_EQ(paths, std::vector<std::string>{"/tmp/show.tarnovelproj"});
  ASSERT_EQ(presenter().alerts().size(), 1u);
  EXPECT_EQ(presenter().alerts()[0].alert->messageText(), "Replace?");

  // Without a scripted answer the alert waits for the test.
  alert->run(nullptr, [&](int r) { response = r; });
  processEvents();
  EXPECT_EQ(response, kAlertSecondButtonReturn);
  EXPECT_TRUE(presenter().answerPendingAlert(kAlertFirstButtonReturn));
  processEvents();
  EXPECT_EQ(response, kAlertFirstButtonReturn);
}

TEST_F(AlertTests, AnOpenPanelAsSheetGivesTheChosenFile) {
  const auto folder = test::makeTestFolder("panel");
  std::filesystem::path file = folder / "Show.tarnovelproj";
  std::ofstream(file) << "x";
  Window* window = makeWindow(QSize(800, 500));
  auto panel = FilePanel::makeOpen();
  panel->setDirectory(folder.string());
  panel->setAllowedExtensions({"tarnovelproj"});
  std::vector<std::string> chosen;
  bool done = false;
  panel->run(window, [&](std::vector<std::string> paths) {
    chosen = std::move(paths);
    done = true;
  });
  processEvents();
  ASSERT_NE(panel->dialog(), nullptr);
  EXPECT_EQ(window->attachedSheet(), panel->dialog());
  panel->dialog()->selectFile(QString::fromStdString(file.string()));
  QMetaObject::invokeMethod(panel->dialog(), "accept");
  processEvents();
  EXPECT_TRUE(done);
  EXPECT_EQ(chosen, std::vector<std::string>{file.string()});
  EXPECT_EQ(window->attachedSheet(), nullptr);
}

class PopoverTests : public test::UiTest {
 protected:
  PopoverTests() {
    window = makeWindow(QSize(600, 400));
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    anchor = new QPushButton("Errors");
    elsewhere = new QPushButton("Elsewhere");
    layout->addWidget(anchor);
    layout->addStretch(1);
    layout->addWidget(elsewhere);
    window->setContentView(content);
    processEvents();
  }

  std::shared_ptr<Popover> show(Popover::Behavior behavior) {
    auto popover = Popover::make();
    auto* label = new QLabel("Two fixtures overlap.");
    popover->setContentView(label);
    popover->setBehavior(behavior);
    popover->show(anchor->rect(), anchor, Popover::Edge::bottom);
    processEvents();
    return popover;
  }

  Window* window = nullptr;
  QPushButton* anchor = nullptr;
  QPushButton* elsewhere = nullptr;
};

TEST_F(PopoverTests, ATransientPopoverClosesOnAnOutsideClickAndOnEscape) {
  auto popover = show(Popover::Behavior::transient);
  ASSERT_TRUE(popover->isShown());
  EXPECT_EQ(popover->shownEdge(), Popover::Edge::bottom);
  // The arrow points at the anchor: the frame starts below it.
  const QRect anchorInWindow(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
  const QRect frame(popover->frameWidget()->mapTo(window, QPoint(0, 0)), popover->frameWidget()->size());
  EXPECT_GT(frame.top(), anchorInWindow.bottom());
  // A click inside leaves it open.
  click(popover->contentView());
  EXPECT_TRUE(popover->isShown());
  int clicks = 0;
  QObject::connect(elsewhere, &QPushButton::clicked, [&] { ++clicks; });
  click(elsewhere);
  EXPECT_FALSE(popover->isShown());
  // The click went on to what was clicked.
  EXPECT_EQ(clicks, 1);

  popover = show(Popover::Behavior::transient);
  ASSERT_TRUE(popover->isShown());
  keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(popover->isShown());
  EXPECT_EQ(beeper().count(), 0);
}

TEST_F(PopoverTests, TheClickOnItsOwnAnchorClosesItWithoutReopeningIt) {
  auto popover = show(Popover::Behavior::transient);
  int clicks = 0;
  QObject::connect(anchor, &QPushButton::clicked, [&] { ++clicks; });
  click(anchor);
  EXPECT_FALSE(popover->isShown());
  EXPECT_EQ(clicks, 0);
}

TEST_F(PopoverTests, ASemitransientPopoverStaysForClicksInOtherWindows) {
  auto popover = show(Popover::Behavior::semitransient);
  Window* other = makeWindow(QSize(200, 100), "Other");
  auto* otherButton = new QPushButton("Other");
  other->setContentView(otherButton);
  processEvents();
  click(otherButton);
  EXPECT_TRUE(popover->isShown());
  click(elsewhere);
  EXPECT_FALSE(popover->isShown());
}

TEST_F(PopoverTests, AnApplicationDefinedPopoverClosesOnlyWhenTold) {
  class Delegate final : public PopoverDelegate {
   public:
    bool popoverShouldClose(Popover&) override { return allow; }
    void popoverDidClose(Popover&) override { ++closed; }
    bool allow = false;
    int closed = 0;
  } delegate;
  auto popover = show(Popover::Behavior::applicationDefined);
  popover->setDelegate(&delegate);
  click(elsewhere);
  keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(popover->isShown());
  popover->performClose();
  EXPECT_TRUE(popover->isShown());
  delegate.allow = true;
  popover->performClose();
  EXPECT_FALSE(popover->isShown());
  EXPECT_EQ(delegate.closed, 1);
}

TEST_F(PopoverTests, APopoverWithoutRoomBelowOpensAbove) {
  auto popover = Popover::make();
  auto* tall = new QLabel("tall");
  tall->setMinimumSize(120, 200);
  popover->setContentView(tall);
  popover->show(elsewhere->rect(), elsewhere, Popover::Edge::bottom);
  processEvents();
  EXPECT_EQ(popover->shownEdge(), Popover::Edge::top);
  const QRect frame(popover->frameWidget()->mapTo(window, QPoint(0, 0)), popover->frameWidget()->size());
  EXPECT_LT(frame.bottom(), elsewhere->mapTo(window, QPoint(0, 0)).y());
  EXPECT_TRUE(window->rect().contains(frame));
}

}  // namespace
}  // namespace tarnovel::platform::ui

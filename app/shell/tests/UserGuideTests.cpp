// The user guide window on the guide the build writes.

#include "app/shell/ZQUserGuideWindowController.h"

#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtPdf/QPdfSearchModel>
#include <QtPdfWidgets/QPdfView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace tarnovel;

namespace user_guide_tests {

class UserGuideTest : public test::UiTest {
 public:
  ZQUserGuideWindowController& guide() {
    if (!controller) controller = std::make_unique<ZQUserGuideWindowController>();
    return *controller;
  }
  // Lets the document's search go through the pages: runs the event loop
  // until the matches it lists are all the pages hold.
  bool searchSettles() {
    int expected = 0;
    for (int page = 0; page < guide().pageCount(); ++page)
      expected += static_cast<int>(guide().searchModel()->resultsOnPage(page).size());
    for (int turn = 0; turn < 100000; ++turn) {
      if (expected > 0 && guide().searchResultCount() == expected) return true;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return false;
  }
  // Pages are drawn on a thread of Qt's: waits (for events, not time)
  // until the view shows text.
  bool pagesDrawn() {
    for (int turn = 0; turn < 400; ++turn) {
      const QImage shown = guide().pdfView()->viewport()->grab().toImage();
      int dark = 0;
      for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
          if (qGray(shown.pixel(x, y)) < 90) ++dark;
      if (dark > 200) return true;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return false;
  }
  std::unique_ptr<ZQUserGuideWindowController> controller;
};

TEST_F(UserGuideTest, TheGuideHasItsOutline) {
  ASSERT_TRUE(ZQUserGuideWindowController::userGuideURL());
  guide().window();
  EXPECT_GE(guide().pageCount(), 5);
  const auto& chapters = guide().outlineRoot().children;
  ASSERT_GE(chapters.size(), 6u);
  EXPECT_EQ(chapters.front().label, "Introduction");
  EXPECT_EQ(guide().outlinePopUpButton()->itemText(0).toStdString(), "Jump To");
}

TEST_F(UserGuideTest, JumpingToSections) {
  struct Case {
    const char* title;
    bool found;
    const char* shown;  // the outline entry the menu shows after the jump
  };
  const Case cases[] = {
      {"MIDI routing", true, "MIDI routing"},
      {"multi-touch GESTURES", true, "Multi-Touch gestures"},
      // A chapter and one of its sections match: the chapter, parents first.
      {"Appendix", true, "Appendix 1: Keyboard Shortcuts"},
      {"Lasers", false, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(guide().jumpToSection(c.title), c.found) << c.title;
    if (c.shown)
      EXPECT_EQ(guide().outlinePopUpButton()->currentText().trimmed().toStdString(), c.shown) << c.title;
  }
  EXPECT_TRUE(guide().window()->isVisible());
}

TEST_F(UserGuideTest, ThePageFieldRefusesPagesOutsideTheGuide) {
  guide().showWindow(nullptr);
  processEvents();
  guide().goToPage(2);
  EXPECT_EQ(guide().currentPage(), 1);
  for (int refused : {0, -3, guide().pageCount() + 1}) {
    guide().pageNumberField()->setText(QString::number(refused));
    guide().goToPage(refused);
    EXPECT_EQ(guide().pageNumberField()->text().toStdString(), "2") << refused;
  }
  EXPECT_EQ(beeper().count(), 3);
  // Above the first outline destination the menu shows its title entry.
  guide().goToPage(1);
  EXPECT_EQ(guide().outlinePopUpButton()->currentIndex(), 0);
  guide().navigationAction(1);
  EXPECT_EQ(guide().currentPage(), 1);
  EXPECT_EQ(guide().outlinePopUpButton()->currentText().trimmed().toStdString(), "About this guide");

  // Zoom stops at four times the natural size.
  const int before = beeper().count();
  for (int step = 0; step < 8; ++step) guide().zoomIn();
  EXPECT_FALSE(guide().canZoomIn());
  EXPECT_TRUE(guide().canZoomOut());
  EXPECT_EQ(beeper().count(), before + 1);
}

TEST_F(UserGuideTest, MatchesWrapAndClearingHidesTheBanner) {
  guide().showWindow(nullptr);
  processEvents();
  guide().findPreviousOrNext(1);  // nothing to step through
  EXPECT_EQ(beeper().count(), 1);

  guide().searchField()->setText("feedback");
  guide().searchFieldAction(false, false);
  EXPECT_TRUE(guide().showsFindBanner());
  ASSERT_TRUE(searchSettles());
  const int count = guide().searchResultCount();
  ASSERT_GE(count, 2);
  EXPECT_EQ(guide().selectedSearchResultIndex(), 0);
  EXPECT_EQ(guide().resultsCountField()->text().toStdString(),
            "Found " + std::to_string(count) + " result(s)");
  // Return on the same text steps; shift-Return steps back, wrapping.
  guide().searchFieldAction(true, true);
  EXPECT_EQ(guide().selectedSearchResultIndex(), count - 1);
  guide().searchFieldAction(true, false);
  EXPECT_EQ(guide().selectedSearchResultIndex(), 0);

  // Showing the window again starts without a search.
  guide().showWindow(nullptr);
  EXPECT_FALSE(guide().showsFindBanner());
  EXPECT_TRUE(guide().searchField()->text().isEmpty());
  EXPECT_FALSE(guide().searchString());
}

TEST_F(UserGuideTest, Screenshot) {
  ASSERT_TRUE(guide().jumpToSection("MIDI routing"));
  guide().searchField()->setText("feedback");
  guide().searchFieldAction(false, false);
  ASSERT_TRUE(searchSettles());
  // The first match is in "MIDI routing".
  EXPECT_EQ(guide().outlinePopUpButton()->currentText().trimmed().toStdString(), "MIDI routing");
  processEvents();
  EXPECT_TRUE(pagesDrawn());
  EXPECT_FALSE(test::writeScreenshot(guide().window(), "UserGuide-MIDIRouting-Find").empty());
}

}  // namespace user_guide_tests

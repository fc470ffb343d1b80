// The about window.

#include "app/shell/ZQAboutWindowController.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>

using namespace tarnovel;

namespace about_window_tests {

class AboutTest : public test::UiTest {};

TEST_F(AboutTest, TheCopyrightLineIsItsFirstSentence) {
  const std::pair<std::string, std::string> cases[] = {
      {"Copyright © 2026 the Tarnovel developers. All rights reserved.",
       "Copyright © 2026 the Tarnovel developers"},
      {"Copyright 2026 the Tarnovel developers", "Copyright 2026 the Tarnovel developers"},
      {"", ""},
  };
  for (const auto& [copyright, shown] : cases)
    EXPECT_EQ(ZQAboutWindowController::copyrightLine(copyright), shown);
}

TEST_F(AboutTest, ShowingFillsCentresOnceAndOpensTheDocuments) {
  ZQAboutWindowController about;
  about.showWindow(nullptr);
  processEvents();
  EXPECT_EQ(about.appVersionField()->text().toStdString(), "Version 5.9");
  EXPECT_EQ(about.copyrightField()->text().toStdString(), "Copyright © 2026 the Tarnovel developers");
  EXPECT_TRUE(about.OLATextView()->text().contains("https://www.openlighting.org/"));
  EXPECT_TRUE(platform::ui::isDarkish(about.window()->palette()));

  // A window on screen keeps its place.
  platform::Rect moved = about.window()->frame();
  moved.origin.x += 40;
  about.window()->setFrame(moved);
  about.showWindow(nullptr);
  processEvents();
  EXPECT_EQ(about.window()->frame().origin, moved.origin);

  about.showAcknowledgements();
  about.showLicenseAgreement();
  ASSERT_EQ(urlOpener().opened.size(), 2u);
  EXPECT_TRUE(urlOpener().opened[0].starts_with("file://"));
  EXPECT_TRUE(urlOpener().opened[0].ends_with("/Acknowledgements.pdf"));
  EXPECT_TRUE(urlOpener().opened[1].ends_with("/License.pdf"));
  // The credit's link goes through the opener too.
  emit about.OLATextView()->linkActivated(QStringLiteral("https://www.openlighting.org/"));
  EXPECT_EQ(urlOpener().opened.back(), "https://www.openlighting.org/");
  EXPECT_EQ(beeper().count(), 0);
  EXPECT_FALSE(test::writeScreenshot(about.window(), "About-Window").empty());
}

}  // namespace about_window_tests

#include "app/ui/controls/ZQButton.h"
#include "app/ui/controls/ZQLocalizeNibTitle.h"
#include "app/ui/controls/ZQTypeSelectionBuffer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ViewController.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace tarnovel {
namespace {

class TypeSelectionTests : public test::UiTest, public ZQTypeSelectionDelegate {
 protected:
  void typeSelectWithBuffer(ZQTypeSelectionBuffer& buffer) override { told.push_back(buffer.percentValue()); }
  ZQTypeSelectionBuffer buffer{this};
  std::vector<std::int64_t> told;
};

TEST_F(TypeSelectionTests, DigitsTypedQuicklyMakeOnePercentageAndAPauseStartsAgain) {
  struct Step {
    double pause;
    const char* typed;
    const char* fullString;
    std::int64_t percent;
  };
  const Step steps[] = {
      {0, "5", "5", 50},     {0.3, "0", "50", 50},   {0.6, "0", "0", 0},       // 0.6 s is a pause
      {0.1, "1", "01", 1},   {0.59, "0", "010", 10}, {0.1, "0", "0100", 100},  // ends in 100
      {1, "3", "3", 30},     {0.1, "4", "34", 34},   {0.1, "5", "345", 45},
      {0.1, "a", "345a", 5}, {2, "0", "0", 0},       {0.1, "5", "05", 5},
  };
  for (const Step& step : steps) {
    advance(step.pause);
    ASSERT_TRUE(buffer.wantsString(step.typed)) << step.typed;
    buffer.appendString(step.typed);
    EXPECT_EQ(buffer.fullString(), std::string(step.fullString)) << step.fullString;
    EXPECT_EQ(buffer.percentValue(), step.percent) << step.fullString;
    EXPECT_EQ(told.back(), step.percent);
  }
  EXPECT_EQ(told.size(), std::size(steps));

  buffer.clearString();
  EXPECT_EQ(buffer.percentValue(), 0);
  buffer.appendString("7");
  EXPECT_EQ(buffer.fullString(), std::string("7"));
  EXPECT_EQ(buffer.percentValue(), 70);
}

TEST_F(TypeSelectionTests, OnlyLettersDigitsFullStopsAndHyphensAreWanted) {
  for (const char* wanted : {"a", "Z", "7", ".", "-", "é", " x"})
    EXPECT_TRUE(buffer.wantsString(wanted)) << wanted;
  for (const char* unwanted : {" ", ",", "!", "+", "", "\t"})
    EXPECT_FALSE(buffer.wantsString(unwanted)) << unwanted;
}

TEST(NibTitles, CandidatesAreTriedInOrderByKindOfObject) {
  const std::map<std::string, std::string, std::less<>> table{
      {"MenuItem-Quit", "Quit Tarnovel"},
      {"Action-Quit", "Quit Now"},
      {"Quit", "Quit"},
      {"Action-Delete", "Delete"},
      {"Close", "Close"},
      {"Action-Hidden", "### DEFAULT VALUE ###"},
      {"Hidden", "Hide"},
  };
  auto lookup = [&](std::string_view key) -> std::optional<std::string> {
    if (auto it = table.find(key); it != table.end()) return it->second;
    return std::nullopt;
  };
  struct Case {
    const char* title;
    bool menuItem;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"@{Quit}", true, "Quit Tarnovel"},
      {"@{Quit}", false, "Quit Now"},
      {"@{Delete}", true, "Delete"},
      {"@{Delete}", false, "Delete"},
      {"@{Close}", true, "Close"},
      {"@{Hidden}", false, "Hide"},  // a text reading the marker counts as missing
      {"@{Nothing}", true, std::nullopt},
      {"@{}", false, std::nullopt},
      {"Press @{Quit}", false, std::nullopt},
      {"@{Quit} now", false, std::nullopt},
      {"Quit", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZQLocalizedNibTitle(c.title, c.menuItem, lookup), c.expected) << c.title << " " << c.menuItem;
  // Only a menu item looks for "MenuItem-" keys.
  auto menuOnly = [](std::string_view key) -> std::optional<std::string> {
    return key == "MenuItem-Delete" ? std::optional<std::string>("Menu Delete") : std::nullopt;
  };
  EXPECT_EQ(ZQLocalizedNibTitle("@{Delete}", false, menuOnly), std::nullopt);
}

class ViewTitleTests : public test::UiTest {
 protected:
  ViewTitleTests() { ZQInstallViewTitleLocalization(); }
  ~ViewTitleTests() override { platform::ui::ViewController::setViewTreeLocalizer(nullptr); }
};

TEST_F(ViewTitleTests, AViewControllerLocalisesTheTitlesOfTheViewsItBuilds) {
  // "MenuItem-Undo" and "MenuItem-Redo" are in the application's strings.
  class Panel final : public platform::ui::ViewController {
   protected:
    QWidget* makeView() override {
      auto* view = new QWidget();
      auto* layout = new QVBoxLayout(view);
      button = new ZQButton();
      button->setTitle("@{MenuItem-Undo}");
      label = new QLabel("@{MenuItem-Redo}");
      field = new QLineEdit("@{NoSuchKeyAnywhere}");
      plain = new QPushButton("Plain");
      layout->addWidget(button);
      layout->addWidget(label);
      layout->addWidget(field);
      layout->addWidget(plain);
      return view;
    }

   public:
    ZQButton* button = nullptr;
    QLabel* label = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* plain = nullptr;
  };
  Panel panel;
  panel.view();
  EXPECT_EQ(panel.button->title(), "Undo");
  EXPECT_EQ(panel.label->text(), QStringLiteral("Redo"));
  EXPECT_EQ(panel.field->text(), QStringLiteral("@{NoSuchKeyAnywhere}"));  // shows what is missing
  EXPECT_EQ(panel.plain->text(), QStringLiteral("Plain"));

  auto item = platform::ui::MenuItem::make("@{Undo}");
  EXPECT_TRUE(ZQLocalizeNibTitle(*item));
  EXPECT_EQ(item->title(), "Undo");
}

}  // namespace
}  // namespace tarnovel

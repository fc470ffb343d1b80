// The declarative numeric field: clamping while typing, invalid text
// beeping when the field is left, whole numbers the value type cannot hold.

#include "TarnovelBase/NumberFormatter.h"
#include "app/ui/support/NumericTextField.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <cstdint>

namespace tarnovel {
namespace {

class NumericTextFieldTests : public test::UiTest {};

TEST(NumericFieldParsing, NumbersAreHeldInTheRangeAndTheType) {
  const NumberFormatter formatter;
  struct Case {
    const char* text;
    NumericFieldParse<int> expected;
  };
  const Case cases[] = {
      {"12", {12, true}}, {"300", {255, false}}, {"-1", {0, false}}, {"abc", {}},
      {"", {}},           {"255", {255, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseNumericFieldText<int>(formatter, c.text, 0, 255), c.expected) << c.text;
  // A whole number the type cannot hold is invalid, not clamped.
  EXPECT_EQ(parseNumericFieldText<std::uint8_t>(formatter, "300", 0, 255), NumericFieldParse<std::uint8_t>{});
  EXPECT_EQ(parseNumericFieldText<std::uint8_t>(formatter, "-1", 0, 255), NumericFieldParse<std::uint8_t>{});
  EXPECT_EQ(parseNumericFieldText<std::int16_t>(formatter, "-5", 0, 100),
            (NumericFieldParse<std::int16_t>{0, false}));
  EXPECT_EQ(parseNumericFieldText<std::int16_t>(formatter, "70000", 0, 100),
            NumericFieldParse<std::int16_t>{});
  EXPECT_EQ(numericFieldText<std::uint8_t>(formatter, std::nullopt), "");
}

TEST_F(NumericTextFieldTests, TypingClampsAtOnceAndInvalidTextBeepsWhenLeft) {
  std::optional<int> level;
  int writes = 0;
  auto formatter = std::make_shared<NumberFormatter>();
  auto* window = makeWindow(QSize(200, 80), "Numeric");
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  auto* field = new NumericTextField<int>(
      "Level", {[&] { return level; }, [&](std::optional<int> v) { level = v, ++writes; }}, formatter,
      {0, 255});
  auto* other = new QLineEdit();
  layout->addWidget(field);
  layout->addWidget(other);
  window->setContentView(content);
  processEvents();
  EXPECT_EQ(field->text(), "");  // no value: empty

  field->setFocus();
  processEvents();
  QTest::keyClicks(field, "300");
  EXPECT_EQ(level, 255);
  EXPECT_EQ(field->text(), "255");
  other->setFocus();
  processEvents();
  EXPECT_EQ(beeper().count(), 0);
  EXPECT_EQ(field->text(), "255");

  field->setFocus();
  processEvents();
  field->selectAll();
  QTest::keyClicks(field, "ab");
  EXPECT_EQ(level, 255);  // unchanged while the text reads as no number
  EXPECT_EQ(field->text(), "ab");
  other->setFocus();
  processEvents();
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_EQ(field->text(), "255");

  level = 7;
  field->valueDidChange();
  EXPECT_EQ(field->text(), "7");
}

}  // namespace
}  // namespace tarnovel

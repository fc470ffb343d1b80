// The wrapped numeric field: emptied fields, Return with and without a
// submit action, stepping functions from the environment, the border.

#include "TarnovelBase/NumberFormatter.h"
#include "app/ui/support/NumericTextField2.h"
#include "platform/ui/ViewModel.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel {
namespace {

class NumericTextField2Tests : public test::UiTest {
 protected:
  NumericTextField2Tests() {
    window = makeWindow(QSize(200, 100), "Numeric2");
    content = new QWidget();
    layout = new QVBoxLayout(content);
    other = new QLineEdit();
    window->setContentView(content);
    formatter->minimum = 5;
    formatter->maximum = 50;
  }
  NumericTextField2* make(std::function<void()> onSubmit = {}) {
    auto* field =
        new NumericTextField2({[this] { return bound; }, [this](std::int64_t v) { bound = v, ++writes; }},
                              formatter, std::move(onSubmit), content);
    layout->addWidget(field);
    layout->addWidget(other);
    processEvents();
    return field;
  }
  // Empties the field and leaves it.
  void emptyAndLeave(NumericTextField2* field) {
    field->setFocus();
    processEvents();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    other->setFocus();
    processEvents();
  }

  platform::ui::Window* window = nullptr;
  QWidget* content = nullptr;
  QVBoxLayout* layout = nullptr;
  QLineEdit* other = nullptr;
  std::shared_ptr<NumberFormatter> formatter = std::make_shared<NumberFormatter>();
  std::int64_t bound = 12;
  int writes = 0;
};

TEST_F(NumericTextField2Tests, AnEmptiedFieldTakesTheFixOrTheMinimum) {
  setNumericTextField2FixEmptyValue(content, [] { return std::optional<std::int64_t>(7); });
  auto* fixed = make();
  EXPECT_EQ(fixed->text(), "12");
  emptyAndLeave(fixed);
  EXPECT_EQ(fixed->text(), "7");
  EXPECT_EQ(bound, 7);

  setNumericTextField2FixEmptyValue(content, [] { return std::optional<std::int64_t>(); });
  auto* unfixed = make();
  emptyAndLeave(unfixed);
  EXPECT_EQ(unfixed->text(), "");
  EXPECT_EQ(bound, 0);  // the empty field's integer

  platform::ui::Environment::remove(content, kNumericTextField2FixEmptyValue);
  bound = 30;
  auto* plain = make();
  emptyAndLeave(plain);
  EXPECT_EQ(plain->text(), "5");  // the formatter's minimum
  EXPECT_EQ(bound, 5);
}

TEST_F(NumericTextField2Tests, ReturnSubmitsAndKeepsEditingOrEndsTheEditing) {
  int submits = 0;
  auto* submitting = make([&] { ++submits; });
  submitting->setFocus();
  processEvents();
  submitting->selectAll();
  QTest::keyClicks(submitting, "20");
  QTest::keyClick(submitting, Qt::Key_Return);
  EXPECT_EQ(submits, 1);
  EXPECT_TRUE(submitting->hasFocus());
  EXPECT_EQ(bound, 12);  // not written yet

  auto* plain = make();
  plain->setFocus();
  processEvents();
  plain->selectAll();
  QTest::keyClicks(plain, "25");
  QTest::keyClick(plain, Qt::Key_Return);
  EXPECT_EQ(bound, 25);
}

TEST_F(NumericTextField2Tests, StepFunctionsReplaceTheFieldsOwnStep) {
  setNumericTextField2IncrementValue(content, [](double value) { return std::optional<double>(value * 2); });
  setNumericTextField2DecrementValue(content, [](double) { return std::optional<double>(); });
  auto* field = make();
  field->setFocus();
  processEvents();
  ASSERT_TRUE(field->incrementWithGranularity(kZQIncrementGranularityNormal));
  EXPECT_EQ(field->text(), "24");
  ASSERT_TRUE(field->decrementWithGranularity(kZQIncrementGranularityNormal));  // none: the field's own step
  EXPECT_EQ(field->text(), "23");
}

TEST_F(NumericTextField2Tests, RefusedTextIsMendedAndTheBorderFollowsTheEnvironment) {
  auto* bordered = make();
  EXPECT_TRUE(bordered->hasFrame());
  EXPECT_TRUE(bordered->showsFocusRing());
  EXPECT_EQ(bordered->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  bordered->setFocus();
  processEvents();
  bordered->selectAll();
  QTest::keyClicks(bordered, "99");  // above the maximum: refused by the formatter
  other->setFocus();
  processEvents();
  EXPECT_EQ(bordered->text(), "50");
  EXPECT_EQ(bound, 50);
  EXPECT_GE(beeper().count(), 1);

  platform::ui::Environment::set(content, kNumericTextField2IsBordered, platform::PropertyValue(false));
  setNumericTextField2Alignment(content, 0);
  auto* bare = make();
  EXPECT_FALSE(bare->hasFrame());
  EXPECT_FALSE(bare->showsFocusRing());
  EXPECT_EQ(bare->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

}  // namespace
}  // namespace tarnovel

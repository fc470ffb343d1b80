// The numeric text field (stepping by keys and by the stepper, typing rules,
// writing while editing) and the stepper held on the virtual clock.

#include "TarnovelBase/NumberFormatter.h"
#include "TarnovelBase/ZQDMXRangeFormatter.h"
#include "TarnovelBase/ZQLengthFormatter.h"
#include "app/ui/controls/ZQNumericTextField.h"
#include "app/ui/controls/ZQStepper.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WidgetBindings.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

std::shared_ptr<NumberFormatter> numberFormatter(std::optional<double> minimum, std::optional<double> maximum,
                                                 int fractionDigits) {
  auto formatter = std::make_shared<NumberFormatter>();
  formatter->minimum = minimum;
  formatter->maximum = maximum;
  formatter->maximumFractionDigits = fractionDigits;
  return formatter;
}

class NumericFieldTests : public test::UiTest {
 protected:
  NumericFieldTests() : recorder({"fadeChanged:"}) {
    window = makeWindow(QSize(300, 120));
    panel = test::makeDarkPanel();
    window->setContentView(panel);
    field = new ZQNumericTextField(panel);
    field->setGeometry(20, 20, 120, 24);
    field->setAction("fadeChanged:");
    field->setTarget(&recorder);
    other = new QLineEdit(panel);
    other->setGeometry(20, 60, 120, 24);
    model = std::make_shared<test::FaderModel>();
    field->show();
    other->show();
    processEvents();
  }
  // The field shows the value through its binding, without the focus.
  void show(std::shared_ptr<const Formatter> formatter, double value) {
    field->setFormatter(std::move(formatter));
    model->setLevel(value);
    field->bindings().bind("value", model, "level");
    other->setFocus();
    processEvents();
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    field->setFocus();
    processEvents();
    keyClick(field, key, modifiers);
    other->setFocus();  // ends the editing
    processEvents();
  }

  test::ActionRecorder recorder;
  platform::ui::Window* window = nullptr;
  QWidget* panel = nullptr;
  ZQNumericTextField* field = nullptr;
  QLineEdit* other = nullptr;
  std::shared_ptr<test::FaderModel> model;
};

TEST_F(NumericFieldTests, ArrowKeysStepByGranularityWithinTheBounds) {
  struct Case {
    const char* what;
    std::shared_ptr<const Formatter> formatter;
    double value;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string text;
    double stored;
    int beeps;
  };
  auto percent = std::make_shared<NumberFormatter>();
  percent->style = NumberFormatter::Style::percent;
  percent->maximumFractionDigits = 0;
  auto length = std::make_shared<ZQLengthFormatter>();
  const Case cases[] = {
      {"at the maximum", numberFormatter(0, 100, 3), 100, Qt::Key_Up, {}, "100", 100, 1},
      {"up to the maximum", numberFormatter(0, 100, 3), 99.5, Qt::Key_Up, {}, "100", 100, 0},
      {"fine without fraction digits", numberFormatter({}, {}, 0), 7, Qt::Key_Up, Qt::AltModifier, "8", 8, 0},
      {"fine with one fraction digit", numberFormatter({}, {}, 1), 7, Qt::Key_Up, Qt::AltModifier, "7.1", 7.1,
       0},
      {"coarse", numberFormatter({}, {}, 1), 7, Qt::Key_Up, Qt::ShiftModifier, "10", 10, 0},
      {"coarse from a multiple", numberFormatter({}, {}, 1), 10, Qt::Key_Up, Qt::ShiftModifier, "20", 20, 0},
      {"down to the minimum", numberFormatter(0, 100, 3), 0.5, Qt::Key_Down, {}, "0", 0, 0},
      {"percent with its multiplier", percent, 0.5, Qt::Key_Up, {}, "51%", 0.51, 0},
      {"a length from none", length, 0, Qt::Key_Up, {}, "2", 2, 0},
      {"a length down to none", length, 1, Qt::Key_Down, {}, "", -1, 0},
      {"a length at none stays, written again", length, 0, Qt::Key_Down, {}, "", -1, 0},
  };
  for (const Case& c : cases) {
    beeper().reset();
    show(c.formatter, c.value);
    key(c.key, c.modifiers);
    EXPECT_EQ(field->text().toStdString(), c.text) << c.what;
    EXPECT_NEAR(model->level(), c.stored, 1e-12) << c.what;
    EXPECT_EQ(beeper().count(), c.beeps) << c.what;
  }
}

TEST_F(NumericFieldTests, SignsStepWhereTheyCannotBeTypedAndOtherCharactersAreRefused) {
  show(numberFormatter(0, {}, 0), 5);  // a minimum of 0: no minus sign
  EXPECT_TRUE(field->usesPlusMinusShortcutsForIncrementDecrement());
  field->setFocus();
  field->selectAll();
  typeText(field, "+");
  EXPECT_EQ(field->text(), "6");
  typeText(field, "-");
  EXPECT_EQ(field->text(), "5");
  EXPECT_EQ(beeper().count(), 0);

  show(numberFormatter({}, {}, 0), 5);  // "-" can be typed: it is
  EXPECT_FALSE(field->usesPlusMinusShortcutsForIncrementDecrement());
  field->setFocus();
  field->setCursorPosition(0);
  typeText(field, "-");
  EXPECT_EQ(field->text(), "-5");
  typeText(field, "+");  // not among the characters of this field
  EXPECT_EQ(field->text(), "-5");
  EXPECT_EQ(beeper().count(), 1);

  // Pasted text that mixes digits and a letter is refused as a whole.
  field->selectAll();
  QGuiApplication::clipboard()->setText("12a");
  field->paste();
  processEvents();
  EXPECT_EQ(field->text(), "-5");
  EXPECT_EQ(beeper().count(), 2);
}

TEST_F(NumericFieldTests, ADMXRangeFieldTypesRangesAndStepsNothing) {
  show(std::make_shared<ZQDMXRangeFormatter>(), 0);
  EXPECT_FALSE(field->usesUpDownArrowShortcutsForIncrementDecrement());
  EXPECT_FALSE(field->usesPlusMinusShortcutsForIncrementDecrement());
  EXPECT_TRUE(field->shortcuts().empty());
  EXPECT_TRUE(field->allowedCharacterSet()->contains(U'-'));
  EXPECT_TRUE(field->allowedCharacterSet()->contains(U' '));
  EXPECT_FALSE(field->doCommandBySelector("moveUp:"));

  show(numberFormatter(0, 10, 0), 1);
  const auto shortcuts = field->shortcuts();
  ASSERT_EQ(shortcuts.size(), 1u);
  EXPECT_EQ(shortcuts[0].shortcut, "\uF700\uF701");
  EXPECT_TRUE(field->doCommandBySelector("moveToBeginningOfParagraph:"));  // swallowed
}

TEST_F(NumericFieldTests, SteppingWhileEditingReplacesSelectsAndCommits) {
  show(numberFormatter(0, 100, 0), 40);
  field->setFocus();
  processEvents();
  ZQStepper stepper(QRect(0, 0, 13, 22));
  EXPECT_TRUE(field->stepperIncrementWithGranularity(stepper, kZQIncrementGranularityNormal));
  EXPECT_EQ(field->text(), "41");
  EXPECT_EQ(field->selectedText(), "41");
  EXPECT_TRUE(field->hasFocus());  // still editing
  EXPECT_EQ(model->level(), 41);
  EXPECT_EQ(recorder.count("fadeChanged:"), 1);

  // Without the focus: the text and the model, no action.
  other->setFocus();
  processEvents();
  const int actions = recorder.count("fadeChanged:");
  EXPECT_TRUE(field->stepperDecrementWithGranularity(stepper, kZQIncrementGranularityCoarse));
  EXPECT_EQ(field->text(), "40");  // the next multiple of 10 below 41
  EXPECT_EQ(model->level(), 40);
  EXPECT_EQ(recorder.count("fadeChanged:"), actions);
}

// ---- the stepper

class CountingTarget final : public ZQStepperTarget {
 public:
  bool stepperIncrementWithGranularity(ZQStepper&, ZQIncrementGranularity granularity) override {
    steps.push_back(+1);
    granularities.push_back(granularity);
    return true;
  }
  bool stepperDecrementWithGranularity(ZQStepper&, ZQIncrementGranularity granularity) override {
    steps.push_back(-1);
    granularities.push_back(granularity);
    return true;
  }
  std::vector<int> steps;
  std::vector<ZQIncrementGranularity> granularities;
};

class StepperTests : public test::UiTest {
 protected:
  StepperTests() {
    window = makeWindow(QSize(200, 100));
    panel = test::makeDarkPanel();
    window->setContentView(panel);
    stepper = new ZQStepper(QRect(20, 20, 13, 22), panel);
    stepper->setControl(&target);
    stepper->setBordered(true);
    stepper->show();
    processEvents();
  }
  CountingTarget target;
  platform::ui::Window* window = nullptr;
  QWidget* panel = nullptr;
  ZQStepper* stepper = nullptr;
};

TEST_F(StepperTests, HoldingStepsAtOnceThenRepeatsAndPausesOutsideItsHalf) {
  const double delay = ZQStepper::repeatDelay(), interval = ZQStepper::repeatInterval();
  QTest::mousePress(stepper, Qt::LeftButton, Qt::NoModifier, QPoint(6, 5));  // the upper half
  processEvents();
  EXPECT_EQ(target.steps, std::vector<int>{1});
  EXPECT_EQ(stepper->highlightedPart(), ZQStepper::upper);
  EXPECT_EQ(stepper->upperHalfLayer()->fillColor(), zq_highlightedControlBackgroundColor());
  advance(delay - 0.01);
  EXPECT_EQ(target.steps.size(), 1u);
  advance(0.02);
  EXPECT_EQ(target.steps.size(), 2u);
  for (int i = 0; i < 3; ++i) advance(interval);
  EXPECT_EQ(target.steps.size(), 5u);

  QTest::mouseMove(stepper, QPoint(6, 17));  // into the lower half: outside the pressed one
  processEvents();
  EXPECT_EQ(stepper->highlightedPart(), ZQStepper::none);
  advance(1);
  EXPECT_EQ(target.steps.size(), 5u);
  QTest::mouseMove(stepper, QPoint(6, 4));  // back: a step at once
  processEvents();
  EXPECT_EQ(target.steps.size(), 6u);
  advance(delay + 0.01);
  EXPECT_EQ(target.steps.size(), 7u);
  QTest::mouseRelease(stepper, Qt::LeftButton, Qt::NoModifier, QPoint(6, 4));
  processEvents();
  EXPECT_EQ(stepper->highlightedPart(), ZQStepper::none);
  advance(1);
  EXPECT_EQ(target.steps.size(), 7u);
  EXPECT_EQ(target.steps, std::vector<int>(7, 1));
}

TEST_F(StepperTests, ModifiersChooseTheGranularityAndADisabledStepperStillClicksInCode) {
  keyboard().modifierFlags = platform::ui::ModifierFlags::shift | platform::ui::ModifierFlags::option;
  QTest::mouseClick(stepper, Qt::LeftButton, Qt::NoModifier, QPoint(6, 17));  // the lower half
  processEvents();
  keyboard().modifierFlags = platform::ui::ModifierFlags::option;
  QTest::mouseClick(stepper, Qt::LeftButton, Qt::NoModifier, QPoint(6, 17));
  processEvents();
  EXPECT_EQ(target.steps, (std::vector<int>{-1, -1}));
  EXPECT_EQ(target.granularities, (std::vector<ZQIncrementGranularity>{2, 0}));

  keyboard().modifierFlags = 0;
  stepper->setEnabled(false);
  QTest::mouseClick(stepper, Qt::LeftButton, Qt::NoModifier, QPoint(6, 5));
  processEvents();
  EXPECT_EQ(target.steps.size(), 2u);
  EXPECT_EQ(stepper->upperArrowLayer()->opacity(), 0.5);
  stepper->performClickOnPart(ZQStepper::upper);
  EXPECT_EQ(target.steps.size(), 3u);
  EXPECT_EQ(stepper->highlightedPart(), ZQStepper::upper);
  advance(0.1);
  EXPECT_EQ(stepper->highlightedPart(), ZQStepper::none);

  // Without a border only the arrows show; the pressed one dims.
  stepper->setEnabled(true);
  stepper->setBordered(false);
  EXPECT_EQ(stepper->lowerHalfLayer()->fillColor().alpha(), 0);
  stepper->setHighlightedPart(ZQStepper::lower);
  EXPECT_EQ(stepper->lowerArrowLayer()->opacity(), 0.7);
  EXPECT_EQ(stepper->upperArrowLayer()->opacity(), 1.0);
}

}  // namespace
}  // namespace tarnovel

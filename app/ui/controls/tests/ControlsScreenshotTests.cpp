// Pictures of the controls for a person to look at (build/…/ui-shots); each
// test checks only that its picture was drawn.

#include "TarnovelBase/NumberFormatter.h"
#include "TarnovelBase/ZQAngleFormatter.h"
#include "TarnovelBase/ZQBeatMultiplierFormatter.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQDMXRangeFormatter.h"
#include "TarnovelBase/ZQDurationFormatter.h"
#include "TarnovelBase/ZQLengthFormatter.h"
#include "app/ui/controls/ZQButton.h"
#include "app/ui/controls/ZQColorDrawing.h"
#include "app/ui/controls/ZQDrawingUtilities.h"
#include "app/ui/controls/ZQLinearSlider.h"
#include "app/ui/controls/ZQMatrix.h"
#include "app/ui/controls/ZQNumericTextField.h"
#include "app/ui/controls/ZQSliderFunction.h"
#include "app/ui/controls/ZQStepper.h"
#include "app/ui/controls/ZQSwitch.h"
#include "app/ui/controls/ZQUIColors.h"
#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "platform/ui/Event.h"
#include "platform/ui/Image.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace tarnovel {
namespace {

using platform::ui::Image;

// Draws whatever the test asks for.
class PaintedView final : public QWidget {
 public:
  explicit PaintedView(std::function<void(QPainter&)> paint) : paint_(std::move(paint)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter);
  }

 private:
  std::function<void(QPainter&)> paint_;
};

QLabel* caption(const QString& text, bool dark = true) {
  auto* label = new QLabel(text);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, dark ? QColor(255, 255, 255, 150) : QColor(0, 0, 0, 170));
  label->setPalette(palette);
  QFont font = label->font();
  font.setPixelSize(11);
  label->setFont(font);
  return label;
}

class ControlsScreenshotTests : public test::UiTest {
 protected:
  // A window whose content is a dark panel with a grid.
  QGridLayout* darkGrid(QSize size, QWidget** content) {
    window = makeWindow(size);
    *content = test::makeDarkPanel();
    auto* grid = new QGridLayout(*content);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    window->setContentView(*content);
    return grid;
  }
  void shoot(QWidget* widget, const char* name) {
    processEvents();
    EXPECT_FALSE(test::writeScreenshot(widget, name).empty());
  }
  platform::ui::Window* window = nullptr;
};

TEST_F(ControlsScreenshotTests, ButtonsInEveryBezelStyleAndState) {
  QWidget* content = nullptr;
  QGridLayout* grid = darkGrid(QSize(780, 390), &content);
  const char* states[] = {"Off", "On", "Mixed", "Pressed", "Disabled", "Hover"};
  const char* styles[] = {"0 None",        "1 None white",    "2 Rounded",        "3 Recessed",
                          "4 Translucent", "5 White outline", "6 Custom colours", "7 Rounded white"};
  for (int c = 0; c < 6; ++c) grid->addWidget(caption(states[c]), 0, c + 1);
  for (int s = 0; s < 8; ++s) {
    grid->addWidget(caption(styles[s]), s + 1, 0);
    for (int c = 0; c < 6; ++c) {
      auto* button = new ZQButton();
      button->setFixedSize(100, 26);
      button->setTitle(s <= 1 ? "Freeze" : "Blind");
      button->setBezelStyle(static_cast<ZQButtonBezelStyle>(s));
      button->setShowsState(true);
      if (s <= 1) button->setImage(Image::named("Toolbar/HighlightOn"));
      if (s == ZQButtonBezelStyleCustomColors) {
        button->setBackgroundColor(QColor(255, 159, 10));
        button->setBorderColor(QColor(200, 110, 0));
      }
      switch (c) {
        case 1:
          button->setState(1);
          break;
        case 2:
          button->setState(-1);
          break;
        case 3:
          button->setHighlighted(true);
          break;
        case 4:
          button->setEnabled(false);
          break;
        case 5:
          button->setShowsBezelOnlyWhileMouseInside(true);
          button->mouseEntered(platform::ui::Event::make(platform::ui::EventType::mouseEntered));
          break;
        default:
          break;
      }
      grid->addWidget(button, s + 1, c + 1);
    }
  }
  shoot(content, "ZQButton-BezelStyles-States");
}

TEST_F(ControlsScreenshotTests, ButtonForms) {
  QWidget* content = nullptr;
  QGridLayout* grid = darkGrid(QSize(640, 300), &content);
  auto add = [&](int row, int column, const QString& label, ZQButton* button, QSize size = QSize(120, 26)) {
    auto* cell = new QWidget();
    auto* column_ = new QVBoxLayout(cell);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(3);
    button->setFixedSize(size);
    column_->addWidget(caption(label));
    column_->addWidget(button);
    column_->addStretch();
    grid->addWidget(cell, row, column);
  };
  auto make = [](std::string title, ZQButtonBezelStyle style = ZQButtonBezelStyleRounded) {
    auto* button = new ZQButton();
    button->setTitle(std::move(title));
    button->setBezelStyle(style);
    return button;
  };
  add(0, 0, "Title", make("Apply"));
  auto* imageOnly = make("");
  imageOnly->setImage(Image::symbol("gear"));
  imageOnly->setImageSize({16, 16});
  add(0, 1, "Image", imageOnly, QSize(36, 26));
  auto* left = make("Settings");
  left->setImage(Image::symbol("gear"));
  left->setImageSize({16, 16});
  add(0, 2, "Image and title", left);
  auto* right = make("Next");
  right->setImage(Image::symbol("chevron.right"));
  right->setImageSize({12, 12});
  right->setImagePosition(kZQImageRight);
  add(0, 3, "Image right", right);
  auto* above = make("Preset");
  above->setImage(Image::named("Menu/Preset"));
  above->setImageSize({24, 24});
  above->setImagePosition(kZQImageAbove);
  add(1, 3, "Image above", above, QSize(90, 56));

  for (int i = 0; i < 3; ++i) {
    auto* box = make(i == 0   ? "Show grid"
                     : i == 1 ? "Snap to grid"
                              : "Mixed selection",
                     ZQButtonBezelStyleNone);
    box->setIsCheckbox(true);
    box->setState(i == 0 ? 0 : i == 1 ? 1 : -1);
    add(1, i, i == 0 ? "Checkbox off" : i == 1 ? "Checkbox on" : "Checkbox mixed", box, QSize(140, 22));
  }
  auto* disabledBox = make("Disabled", ZQButtonBezelStyleNone);
  disabledBox->setIsCheckbox(true);
  disabledBox->setState(1);
  disabledBox->setEnabled(false);
  add(2, 0, "Checkbox disabled", disabledBox, QSize(140, 22));
  auto* menu = make("All fixtures");
  menu->setIsMenuButton(true);
  add(2, 1, "Menu button", menu, QSize(120, 24));
  auto* menuPressed = make("All fixtures");
  menuPressed->setIsMenuButton(true);
  menuPressed->setHighlighted(true);
  add(2, 2, "Menu button pressed", menuPressed, QSize(120, 24));
  auto* truncated = make("A title far too long for its button");
  add(2, 3, "Truncated (tool tip)", truncated);
  auto* tinted = make("Highlight", ZQButtonBezelStyleNone);
  tinted->setImage(Image::named("Toolbar/HighlightOn"));
  tinted->setImageSize({16, 16});
  tinted->setShowsState(true);
  tinted->setState(1);
  add(3, 0, "Borderless, on (accent)", tinted);
  auto* capsule = make("Recessed");
  capsule->setBezelStyle(ZQButtonBezelStyleRecessed);
  capsule->setShowsState(true);
  capsule->setState(1);
  add(3, 1, "Recessed capsule, on", capsule, QSize(100, 22));
  auto* wrapping = make("Two lines of title text", ZQButtonBezelStyleRounded);
  wrapping->setWraps(true);
  add(3, 2, "Wrapping title", wrapping, QSize(100, 40));
  auto* focused = make("Focused");
  add(3, 3, "Keyboard focus", focused);
  processEvents();
  focused->setFocus();
  shoot(content, "ZQButton-Forms");
  EXPECT_TRUE(truncated->titleIsTruncated());
}

TEST_F(ControlsScreenshotTests, MatricesWithDefaultAndRoundedInnerCorners) {
  QWidget* content = nullptr;
  QGridLayout* grid = darkGrid(QSize(560, 230), &content);
  auto make = [](std::size_t rows, std::size_t columns, bool roundedInner, std::set<std::int64_t> selected) {
    auto* matrix = new ZQMatrix();
    if (roundedInner) matrix->setBezelStyle(ZQButtonBezelStyleRecessed);
    matrix->setNumberOfRows(rows, columns);
    const char* titles[] = {"Colour", "Wheel", "Effects", "CTO"};
    for (ZQButton* button : matrix->buttons()) {
      button->setTitle(titles[button->tag() % 4]);
      button->setShowsState(true);
    }
    if (roundedInner) {
      matrix->setHasRoundedInnerCorners(true);
      for (ZQButton* button : matrix->buttons()) button->setBezelStyle(ZQButtonBezelStyleRecessed);
    }
    matrix->setSelectedButtonTags(std::move(selected));
    matrix->setFixedSize(static_cast<int>(columns) * 80,
                         static_cast<int>(rows) * 24 + static_cast<int>(rows - 1));
    return matrix;
  };
  grid->addWidget(caption("1 × 3, default masks, one selected"), 0, 0);
  grid->addWidget(make(1, 3, false, {1}), 1, 0, Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(caption("2 × 2, default masks, two selected (mixed)"), 0, 1);
  grid->addWidget(make(2, 2, false, {0, 3}), 1, 1, Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(caption("1 × 3, rounded inner corners"), 2, 0);
  grid->addWidget(make(1, 3, true, {2}), 3, 0, Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(caption("2 × 2, rounded inner corners"), 2, 1);
  grid->addWidget(make(2, 2, true, {1}), 3, 1, Qt::AlignLeft | Qt::AlignTop);
  grid->setRowStretch(4, 1);
  shoot(content, "ZQMatrix-Masks");
}

TEST_F(ControlsScreenshotTests, SwitchesOffOnAndMidDrag) {
  QWidget* content = nullptr;
  QGridLayout* grid = darkGrid(QSize(420, 110), &content);
  const char* names[] = {"Off", "On", "Mid-drag", "Disabled, on"};
  for (int i = 0; i < 4; ++i) {
    auto* control = new ZQSwitch();
    control->setFixedSize(44, 24);
    grid->addWidget(caption(names[i]), 0, i);
    grid->addWidget(control, 1, i, Qt::AlignLeft);
    if (i == 1 || i == 3) control->setOn(true);
    if (i == 2) control->setRelativeKnobPosition(0.5);
    if (i == 3) control->setEnabled(false);
  }
  processEvents();
  frameAfter(1);  // the slides have ended
  shoot(content, "ZQSwitch-Off-On-MidDrag");
}

TEST_F(ControlsScreenshotTests, CheckboxPictures) {
  QWidget* content = nullptr;
  QGridLayout* grid = darkGrid(QSize(420, 160), &content);
  grid->addWidget(new PaintedView([](QPainter& painter) {
                    int x = 0;
                    for (double size : {16.0, 24.0})
                      for (bool highlighted : {false, true})
                        for (std::int64_t state : {0, 1, -1}) {
                          const Image box = checkboxImageWithSize({size, size}, state, highlighted);
                          box.draw(painter, QRectF(x, 40 - size / 2, size, size));
                          x += static_cast<int>(size) + 10;
                        }
                  }),
                  1, 0);
  grid->addWidget(caption("16 pt: off, on, mixed; highlighted  ·  24 pt: the same"), 0, 0);
  shoot(content, "Checkbox-Images");
}

TEST_F(ControlsScreenshotTests, EveryKindOfColourSwatch) {
  struct Swatch {
    const char* name;
    std::shared_ptr<const ZQColor> color;
  };
  ZQColor::ensureIndexedColors();
  const std::vector<Swatch> swatches = {
      {"RGB", ZQColor::colorWithRed(0.9, 0.2, 0.3)},
      {"HSB", ZQColor::colorWithHue(0.55, 0.8, 0.9)},
      {"CMY", ZQColor::colorWithCyan(0, 0.3, 0.9)},
      {"Gel", ZQColor::indexedColorWithManufacturer("Lee Filters", 106)},
      {"Pale gel", ZQColor::indexedColorWithManufacturer("Lee Filters", 7)},
      {"CTO 3200", ZQColor::correctionColorWithType(0, 3200)},
      {"CTB", ZQColor::correctionColorWithType(1, 0)},
      {"UV", ZQColor::builtInColorWithName("Ultraviolet")},
      {"Number", ZQColor::numericColorWithNumber(7)},
      {"Random 1", ZQColor::specialColorWithName("Random1")},
      {"Random 2", ZQColor::specialColorWithName("Random2")},
      {"Random", ZQColor::specialColorWithName("Random")},
      {"Sound", ZQColor::specialColorWithName("Sound-Controlled")},
      {"Rainbow CW", ZQColor::specialColorWithName("Rainbow CW")},
      {"Rainbow CCW", ZQColor::specialColorWithName("Rainbow CCW")},
      {"Split",
       ZQColor::splitColorWithColor1(ZQColor::colorWithRed(1, 0, 0), ZQColor::colorWithRed(0, 0, 1))},
      {"Split UV/CTO", ZQColor::splitColorWithColor1(ZQColor::builtInColorWithName("Ultraviolet"),
                                                     ZQColor::correctionColorWithType(0, 0))},
  };
  for (const Swatch& s : swatches) ASSERT_TRUE(s.color) << s.name;
  window = makeWindow(QSize(1180, 330));
  auto* content = new PaintedView([&swatches](QPainter& painter) {
    const int cell = 68, size = 46;
    const char* rows[] = {"no labels, light", "labels, light", "labels, dark"};
    painter.fillRect(QRect(0, 0, 1180, 210), QColor(236, 236, 236));
    painter.fillRect(QRect(0, 210, 1180, 120), QColor(30, 30, 30));
    QFont small = painter.font();
    small.setPixelSize(10);
    painter.setFont(small);
    for (int r = 0; r < 3; ++r) {
      const int top = 26 + r * 100;
      painter.setPen(r == 2 ? QColor(255, 255, 255, 150) : QColor(0, 0, 0, 160));
      painter.drawText(QPointF(10, top - 6), rows[r]);
      for (std::size_t i = 0; i < swatches.size(); ++i) {
        const QRectF rect(10 + static_cast<double>(i) * cell, top, size, size);
        const ZQColorDrawingOptions options =
            r == 0   ? 0
            : r == 1 ? ZQColorDrawingOptionLabels
                     : ZQColorDrawingOptionLabels | ZQColorDrawingOptionDarkBackground;
        ZQColorDrawInRect(*swatches[i].color, painter, rect, QPainter::CompositionMode_SourceOver, options);
        painter.drawText(QRectF(rect.x() - 11, rect.bottom() + 2, cell, 14), Qt::AlignHCenter,
                         swatches[i].name);
      }
    }
  });
  window->setContentView(content);
  shoot(content, "ZQColor-Swatches");
}

TEST_F(ControlsScreenshotTests, LinearSlidersInTheirForms) {
  QWidget* content = nullptr;
  QGridLayout* grid = darkGrid(QSize(620, 420), &content);
  auto slider = [](int width, int height, double min, double max, double value) {
    auto* made = new ZQLinearSlider(QRect(0, 0, width, height));
    made->setFixedSize(width, height);
    made->setFunction(ZQSliderFunction::make(min, max));
    made->setDoubleValue(value);
    return made;
  };
  int row = 0;
  auto add = [&](const char* title, QWidget* widget, int column = 0) {
    grid->addWidget(caption(title), row, column);
    grid->addWidget(widget, row + 1, column, Qt::AlignLeft | Qt::AlignTop);
  };

  auto* labelled = slider(240, 22, 0, 1, 0.6);
  labelled->setLabel("Intensity");
  labelled->setValueFormatterBlock(ZQSliderPercentFormatterBlock);
  add("Label and value", labelled);
  auto* ticks = slider(240, 22, 0, 100, 40);
  ticks->setTickMarksWithIntervals(25, 5, 1);
  ticks->setShowsTickMarksOnlyWhileMouseInside(false);
  add("Three ranks of tick marks", ticks, 1);
  row += 2;

  auto* bipolarZero = slider(240, 22, -1, 1, 0);
  bipolarZero->setLabel("Balance");
  bipolarZero->setValueFormatString("%.2f");
  add("Bipolar −1…1 at 0", bipolarZero);
  auto* bipolarHalf = slider(240, 22, -1, 1, -0.5);
  bipolarHalf->setLabel("Balance");
  bipolarHalf->setValueFormatString("%.2f");
  add("Bipolar at −0.5", bipolarHalf, 1);
  row += 2;

  auto* range = slider(240, 22, 0, 100, 20);
  range->setIsDoubleEnded(true);
  range->setDoubleValue2(70);
  range->setLabel("Pan range");
  range->updateValue();
  add("Double-ended 20–70", range);
  auto* cut = slider(170, 22, 0, 1, 0.35);
  cut->setLabel("A label far too long for its slider");
  cut->setValueFormatterBlock(ZQSliderPercentFormatterBlock);
  add("Label cut with …", cut, 1);
  row += 2;

  auto* disabled = slider(240, 22, 0, 1, 0.5);
  disabled->setLabel("Zoom");
  disabled->setEnabled(false);
  add("Disabled", disabled);
  auto* box = new QFrame();
  box->setFixedSize(260, 46);
  box->setAutoFillBackground(true);
  QPalette boxPalette = box->palette();
  boxPalette.setColor(QPalette::Window, QColor(70, 70, 70));
  box->setPalette(boxPalette);
  auto* inBox = new ZQLinearSlider(QRect(10, 12, 240, 22), box);
  inBox->setFunction(ZQSliderFunction::make(0, 1));
  inBox->setDoubleValue(0.7);
  inBox->setBezelStyle(2);
  inBox->setLabel("Frost");
  inBox->setValueFormatterBlock(ZQSliderPercentFormatterBlock);
  add("Inside a box", box, 1);
  row += 2;

  auto* verticals = new QWidget();
  auto* columns = new QHBoxLayout(verticals);
  columns->setContentsMargins(0, 0, 0, 0);
  auto* vertical = slider(22, 110, 0, 1, 0.3);
  auto* verticalTicks = slider(22, 110, 0, 100, 75);
  verticalTicks->setTickMarksWithIntervals(50, 10, 0);
  verticalTicks->setShowsTickMarksOnlyWhileMouseInside(false);
  // Too narrow for a value text: none is shown.
  vertical->setValueFormatString("");
  verticalTicks->setValueFormatString("");
  columns->addWidget(vertical);
  columns->addWidget(verticalTicks);
  columns->addStretch(1);
  add("Vertical", verticals);
  grid->setRowStretch(row + 2, 1);
  shoot(content, "ZQLinearSlider-Forms");
}

TEST_F(ControlsScreenshotTests, SteppersBorderedAndNotEachHalfPressed) {
  QWidget* content = nullptr;
  QGridLayout* grid = darkGrid(QSize(420, 110), &content);
  const char* names[] = {"Bordered", "Upper pressed", "Lower pressed", "Unbordered", "Upper", "Lower"};
  for (int i = 0; i < 6; ++i) {
    auto* holder = new QWidget();
    holder->setFixedSize(20, 26);
    auto* stepper = new ZQStepper(QRect(0, 0, 13, 22), holder);
    stepper->setBordered(i < 3);
    if (i % 3 == 1) stepper->setHighlightedPart(ZQStepper::upper);
    if (i % 3 == 2) stepper->setHighlightedPart(ZQStepper::lower);
    grid->addWidget(caption(names[i]), 0, i);
    grid->addWidget(holder, 1, i, Qt::AlignLeft);
  }
  processEvents();
  frameAfter(1);
  shoot(content, "ZQStepper-States");
}

TEST_F(ControlsScreenshotTests, NumericFieldsWithEachFormatter) {
  QWidget* content = nullptr;
  QGridLayout* grid = darkGrid(QSize(460, 300), &content);
  auto number = std::make_shared<NumberFormatter>();
  number->maximumFractionDigits = 1;
  auto percent = std::make_shared<NumberFormatter>();
  percent->style = NumberFormatter::Style::percent;
  percent->maximumFractionDigits = 0;
  auto duration = std::make_shared<ZQDurationFormatter>();
  duration->showsMinutes = true;
  auto angle = std::make_shared<ZQAngleFormatter>();
  auto range = std::make_shared<ZQDMXRangeFormatter>();
  auto beats = std::make_shared<ZQBeatMultiplierFormatter>();
  auto length = std::make_shared<ZQLengthFormatter>();
  struct Row {
    const char* title;
    std::shared_ptr<const Formatter> formatter;
    platform::PropertyValue value;
  };
  const Row rows[] = {
      {"Number", number, platform::PropertyValue(128.5)},
      {"Percent", percent, platform::PropertyValue(0.75)},
      {"Duration", duration, platform::PropertyValue(83.5)},
      {"Angle", angle, platform::PropertyValue(270.0)},
      {"DMX range", range, range->objectValueForString("10 - 20").value_or(platform::PropertyValue())},
      {"Beat multiplier", beats, platform::PropertyValue(std::int64_t{4})},
      {"Length", length, platform::PropertyValue(std::int64_t{12})},
  };
  int index = 0;
  for (const Row& r : rows) {
    auto* holder = new QWidget();
    holder->setFixedSize(150, 24);
    auto* field = new ZQNumericTextField(holder);
    field->setGeometry(0, 0, 120, 24);
    field->setFormatter(r.formatter);
    field->setText(QString::fromStdString(r.formatter->stringForObjectValue(r.value).value_or("")));
    auto* stepper = new ZQStepper(QRect(123, 1, 13, 22), holder);
    stepper->setControl(field);
    stepper->setBordered(true);
    field->setStepper(stepper);
    grid->addWidget(caption(r.title), index / 2 * 2, index % 2);
    grid->addWidget(holder, index / 2 * 2 + 1, index % 2, Qt::AlignLeft);
    ++index;
  }
  grid->setRowStretch(8, 1);
  shoot(content, "ZQNumericTextField-Formatters");
}

}  // namespace
}  // namespace tarnovel

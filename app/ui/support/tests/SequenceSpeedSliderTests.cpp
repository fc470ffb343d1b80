// The speed slider's middle tick where speed 1 lies, and the labels under
// the ticks.

#include "TarnovelBase/BaseFunctions.h"
#include "app/ui/support/ZQSequenceSpeedSlider.h"
#include "platform/defaults/Defaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Window.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QLabel>

#include <cmath>

namespace tarnovel {
namespace {

class SequenceSpeedSliderTests : public test::UiTest {};

TEST_F(SequenceSpeedSliderTests, TheMiddleTickSitsWhereSpeedOneLies) {
  struct Case {
    const char* function;
    double min, max;
    double fraction;  // of the way from the left tick to the right one
  };
  const Case cases[] = {
      {"Log10", 0, 4, std::log10(9 * 0.25 + 1)},
      {"Log50", 0, 4, std::log(49 * 0.25 + 1) / std::log(50.0)},
      {"Exp10", 0, 4, (std::pow(10, 0.25) - 1) / 9},
      {"Linear", 0, 4, 0.25},  // an unknown name: unchanged
      {"Log10", 2, 4, 0},      // speed 1 below the range: on the left tick
      {"Log10", 0, 0.5, 1},    // above it: on the right tick
  };
  ZQSequenceSpeedSlider slider;
  slider.resize(300, 24);
  for (const Case& c : cases) {
    defaults().setString(translation_function_keys::sequenceSpeed, c.function);
    slider.setRange(c.min, c.max);
    const double c0 = slider.rectOfTickMarkAtIndex(0).center().x();
    const double c2 = slider.rectOfTickMarkAtIndex(2).center().x();
    const QRectF middle = slider.rectOfTickMarkAtIndex(1);
    EXPECT_EQ(middle.left(), std::round(c0 + (c2 - c0) * c.fraction - middle.width() / 2))
        << c.function << " " << c.min << "..." << c.max;
    EXPECT_EQ(middle.top(), slider.rectOfTickMarkAtIndex(0).top());
  }
  EXPECT_NEAR(std::log10(9 * 0.25 + 1), 0.512, 0.001);
}

TEST_F(SequenceSpeedSliderTests, TheEndLabelsKeepToTheEdgesAndTheMiddleOneFollowsItsTick) {
  defaults().setString(translation_function_keys::sequenceSpeed, "Log10");
  auto* window = makeWindow(QSize(320, 70), "Speed");
  auto* container = new ZQSequenceInspectorSpeedSliderContainer();
  container->setPalette(platform::ui::darkPalette());
  container->setAutoFillBackground(true);
  auto* slider = new ZQSequenceSpeedSlider();
  slider->setRange(0, 4);
  slider->setGeometry(0, 8, 100, 24);
  container->setTaggedView(1, slider);
  const char* texts[] = {"Slow", "Normal", "Fast"};
  QLabel* labels[3];
  for (int i = 0; i < 3; ++i) {
    labels[i] = new QLabel(texts[i]);
    labels[i]->adjustSize();
    labels[i]->move(0, 40);
    container->setTaggedView(i + 2, labels[i]);
  }
  window->setContentView(container);
  processEvents();
  container->layoutSubviews();

  EXPECT_EQ(slider->geometry(), QRect(20, 8, container->width() - 40, 24));
  EXPECT_EQ(labels[0]->x(), 15);
  EXPECT_EQ(labels[2]->geometry().right() + 1, container->width() - 15);
  const double tick = slider->rectOfTickMarkAtIndex(1).center().x() + slider->x();
  EXPECT_EQ(labels[1]->x(), static_cast<int>(std::floor(tick - labels[1]->width() / 2.0)));
  EXPECT_EQ(labels[1]->y(), 40);
  EXPECT_FALSE(test::writeScreenshot(window, "SequenceSpeedSlider-Log10-0-to-4").empty());
}

}  // namespace
}  // namespace tarnovel

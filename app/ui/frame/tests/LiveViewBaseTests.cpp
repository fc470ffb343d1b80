// The live view's base: the tempo shown on the beat widget (animated only
// inside an animation group), actions passed on to the subclass's target,
// the master slider's track and fill animations, and the navigation dots.

#include "app/ui/frame/ZQLiveViewControllerBase.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ViewAnimation.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace tarnovel {
namespace live_view_base_tests {

class BeatWidget final : public LiveBeatWidget {
 public:
  double bpmDisplayValue() const override { return bpm; }
  void setBPMDisplayValue(double value) override {
    bpm = value;
    ++sets;
  }
  double bpm = 120;
  int sets = 0;
};

class Cuelists final : public platform::ui::Responder {
 public:
  Cuelists() {
    registerAction("goCuelist:", [](platform::ui::UserInterfaceItem*) {});
  }
};

class LiveController final : public ZQLiveViewControllerBase {
 public:
  LiveController() {
    registerAction("toggleBeatControls:", [](platform::ui::UserInterfaceItem*) {});
  }
  LiveBeatWidget* beatWidget() override { return widget; }
  platform::ui::Responder* forwardingTargetForUnhandledAction(std::string_view action) const override {
    return action == "goCuelist:" ? target : nullptr;
  }
  LiveBeatWidget* widget = nullptr;
  platform::ui::Responder* target = nullptr;
};

class LiveViewBaseTests : public test::UiTest {};

TEST_F(LiveViewBaseTests, TheTempoAnimatesOnlyInsideAnAnimationGroup) {
  BeatWidget widget;
  LiveController live;
  live.setBPMDisplayValue(90);  // no widget yet: nothing
  live.widget = &widget;
  live.setBPMDisplayValue(128);
  EXPECT_EQ(widget.bpm, 128);
  platform::ui::AnimationContext::runAnimationGroup([&](platform::ui::AnimationContext& context) {
    context.setDuration(0.15);
    context.setTimingFunction(platform::ui::TimingFunction::linear());
    live.setBPMDisplayValue(96);
  });
  frameAfter(0.075);
  EXPECT_NEAR(widget.bpm, 112, 0.5);
  frameAfter(0.1);
  EXPECT_EQ(widget.bpm, 96);
}

TEST_F(LiveViewBaseTests, ActionsTheControllerDoesNotTakeGoToItsTarget) {
  Cuelists cuelists;
  LiveController live;
  live.target = &cuelists;
  EXPECT_EQ(platform::ui::targetForActionInChain("goCuelist:", &live), &cuelists);
  EXPECT_EQ(platform::ui::targetForActionInChain("toggleBeatControls:", &live), &live);
  live.target = nullptr;
  EXPECT_EQ(platform::ui::targetForActionInChain("goCuelist:", &live), nullptr);
}

TEST_F(LiveViewBaseTests, TrackAndFillAnimateWithTheSurroundingTransactionOnlyWhileAllowed) {
  ZQMasterIntensitySlider slider(QRect(0, 0, 30, 200));
  for (bool enabled : {false, true, false}) {
    SCOPED_TRACE(enabled);
    slider.setEnablesTrackAndFillAnimation(enabled);
    for (const auto& layer : {slider.trackLayer1(), slider.fillLayer()}) {
      layer->removeAllAnimations();
      platform::ui::Transaction::run([&] {
        platform::ui::Transaction::setAnimationDuration(0.3);
        layer->setBounds(layer->bounds().adjusted(0, 0, 0, 40));
      });
      const auto animation = layer->animationForKey("bounds");
      EXPECT_EQ(animation != nullptr, enabled);
      if (animation) {
        EXPECT_EQ(animation->duration, 0.3);
      }
    }
  }
}

TEST_F(LiveViewBaseTests, ANavigationDotIsFilledWhenSelectedAndOutlinedOtherwise) {
  auto render = [](ZQNavigationMatrixCell& cell) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.drawWithFrame(painter, QRectF(0, 0, 10, 10));
    return image;
  };
  ZQNavigationMatrixCell cell;
  cell.setState(1);
  const QImage filled = render(cell);
  // A 6 × 6 disc: solid in the middle, nothing 1 point in from the frame.
  EXPECT_EQ(qAlpha(filled.pixel(5, 5)), 255);
  EXPECT_EQ(qAlpha(filled.pixel(3, 5)), 255);
  EXPECT_EQ(qAlpha(filled.pixel(1, 5)), 0);
  cell.setState(0);
  const QImage outlined = render(cell);
  // A 5 × 5 ring: the middle stays empty, the ring at 2.5 points from the edge.
  EXPECT_EQ(qAlpha(outlined.pixel(5, 5)), 0);
  EXPECT_GT(qAlpha(outlined.pixel(2, 5)), 100);
  EXPECT_EQ(qAlpha(outlined.pixel(0, 5)), 0);
  cell.setHighlighted(true);
  EXPECT_EQ(qAlpha(render(cell).pixel(5, 5)), 255);
}

TEST_F(LiveViewBaseTests, Screenshots) {
  auto* window = makeWindow(QSize(240, 260), "Master");
  auto* content = new QWidget();
  content->setPalette(platform::ui::darkPalette());
  content->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(content);
  auto* slider = new ZQMasterIntensitySlider(QRect(0, 0, 56, 220));
  slider->setFixedSize(56, 220);
  slider->setLabel("Master");
  slider->setValueFormatterBlock(ZQSliderPercentFormatterBlock);
  slider->setDoubleValue(0.7);
  layout->addWidget(slider);
  // Navigation dots: the second page selected.
  for (int page = 0; page < 4; ++page) {
    auto cell = std::make_unique<ZQNavigationMatrixCell>();
    cell->setState(page == 1 ? 1 : 0);
    auto* dot = new ZQCellButton(std::move(cell));
    dot->cell().setControlView(dot);
    dot->setFixedSize(10, 10);
    layout->addWidget(dot);
  }
  window->setContentView(content);
  processEvents();
  EXPECT_FALSE(test::writeScreenshot(window, "LiveView-master-slider-and-dots").empty());
}

}  // namespace live_view_base_tests
}  // namespace tarnovel

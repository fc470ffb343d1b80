#include "app/ui/support/CapabilityImages.h"

#include "platform/ui/ImageCatalog.h"
#include "profiles/ZQCapabilityKinds.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

namespace tarnovel {
namespace {

class CapabilityImagesTests : public test::UiTest {};

TEST_F(CapabilityImagesTests, ClassNamesGiveKeysAndImageNames) {
  struct Case {
    std::string_view className;
    std::optional<std::string> key;
    std::optional<std::string> image;
  };
  const Case cases[] = {
      // The fine pattern wins, so a fine kind shares its coarse kind's key.
      {"ZQIntensityFineCapability", "Intensity", "Capabilities/Intensity"},
      {"ZQIntensityCapability", "Intensity", "Capabilities/Intensity"},
      {"ZQZoomCapability", "Zoom", "Capabilities/Zoom"},
      {"ZQColorWheelCapability", "ColorWheel", "Capabilities/ColorWheel"},
      // Gobo kinds show the wheel, whatever their key.
      {"ZQGoboAngleFineCapability", "GoboAngle", "Capabilities/GoboWheel"},
      {"ZQGoboShakeCapability", "GoboShake", "Capabilities/GoboWheel"},
      {"ZQPanTiltSpeedCapability", "PanTiltSpeed", "Capabilities/Speed"},
      {"ZQPrismAngleFineCapability", "PrismAngle", "Capabilities/Prism"},
      {"ZQPrismRotationCapability", "PrismRotation", "Capabilities/Prism"},
      {"ZQShutterStrobeCapability", "ShutterStrobe", "Capabilities/Strobe"},
      // At least one letter between the prefix and "Capability".
      {"ZQCapability", std::nullopt, std::nullopt},
      {"ZQFineCapability", "Fine", "Capabilities/Fine"},
      {"ZQ2Capability", std::nullopt, std::nullopt},
      {"Capability", std::nullopt, std::nullopt},
      // The first match anywhere in the name.
      {"MyZQLaserCapability", "Laser", "Capabilities/Laser"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(capabilityKeyFromClassName(c.className), c.key) << c.className;
    EXPECT_EQ(capabilityImageNameForClassName(c.className), c.image) << c.className;
  }
}

TEST_F(CapabilityImagesTests, EveryKindHasAnIconAndTheFoundOnesAreKept) {
  auto& images = CapabilityImages::shared();
  for (const ZQCapabilityClass* kind : ZQCapabilityClass::allKinds()) {
    EXPECT_FALSE(images.image(*kind).isNull()) << kind->className();
    EXPECT_TRUE(images.isCached(kind->className()));
  }
  // The prism's angle shows what the prism shows.
  EXPECT_EQ(images.image(ZQPrismAngleFineCapability::staticCapabilityClass()).cacheKey(),
            images.image(ZQPrismCapability::staticCapabilityClass()).cacheKey());

  // A key without an image gives nothing, every time, and is not kept.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(images.imageForClassName("ZQLaserCapability").isNull());
    EXPECT_FALSE(images.isCached("ZQLaserCapability"));
  }
  EXPECT_TRUE(images.imageForClassName("ZQCapability").isNull());

  // A sheet of the kinds' icons, for a person to look at.
  const auto kinds = ZQCapabilityClass::allKinds();
  const int columns = 7, cell = 40;
  QImage sheet(columns * cell, static_cast<int>((kinds.size() + columns - 1) / columns) * cell,
               QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(236, 236, 236));
  {
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < kinds.size(); ++i)
      painter.drawPixmap(static_cast<int>(i % columns) * cell + 8, static_cast<int>(i / columns) * cell + 8,
                         images.image(*kinds[i]).pixmap(24, 24));
  }
  QLabel label;
  label.setPixmap(QPixmap::fromImage(sheet));
  label.resize(sheet.size());
  EXPECT_FALSE(test::writeScreenshot(&label, "CapabilityImages-EveryKind").empty());
}

}  // namespace
}  // namespace tarnovel

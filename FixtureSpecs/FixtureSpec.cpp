#include "FixtureSpecs/FixtureSpec.h"

#include "FixtureSpecs/DefaultPayloads.h"
#include "FixtureSpecs/FPCNode+More.h"
#include "platform/log/Assert.h"

#include <string>

namespace tarnovel {

namespace {
[[noreturn]] void unexpectedWheelIndex(int wheel) {
  platform::fatal("Unexpected wheel index " + std::to_string(wheel) + "!");
}
}  // namespace

const ColorWheelSpec* FixtureSpec::colorWheelSpec(int wheel) const {
  switch (wheel) {
    case 0:
      return colorWheel0();
    case 1:
      return colorWheel1();
    case 2:
      return colorWheel2();
  }
  unexpectedWheelIndex(wheel);
}

const GoboWheelSpec* FixtureSpec::goboWheelSpec(int wheel) const {
  switch (wheel) {
    case 0:
      return goboWheel0();
    case 1:
      return goboWheel1();
    case 2:
      return goboWheel2();
  }
  unexpectedWheelIndex(wheel);
}

const PrismWheelSpec* FixtureSpec::prismWheelSpec(int wheel) const {
  switch (wheel) {
    case 0:
      return prismWheel0();
    case 1:
      return prismWheel1();
  }
  unexpectedWheelIndex(wheel);
}

std::vector<Feature> FixtureSpec::featuresAtLevel(FPLevel level) const {
  std::vector<Feature> features;
  for (StandardFeature standard : standardFeatures(level))
    if (featureSpecForFeature(Feature(standard))) features.emplace_back(standard);
  if (level == FPLevel::fixture)
    for (const CustomSpec* spec : customFeatureSpecs()) features.push_back(spec->feature());
  return features;
}

namespace fixture_spec_detail {

void fillDefaultPayloads(const FixtureSpec& fixtureSpec, const DefineFeature& define) {
  if (const OnOffSpec* spec = fixtureSpec.onOff())
    define(Feature::onOff, [spec](FPCNode& node) { writeDefaultPayload(node, *spec); });
  if (const IntensitySpec* spec = fixtureSpec.intensity())
    define(Feature::intensity, [spec](FPCNode& node) { writeDefaultPayload(node, *spec); });
  if (const ColorSpec* spec = fixtureSpec.color())
    define(Feature::color,
           [spec, &fixtureSpec](FPCNode& node) { writeDefaultPayload(node, *spec, fixtureSpec); });
  for (int wheel = 0; wheel < 3; ++wheel)
    if (const ColorWheelSpec* spec = fixtureSpec.colorWheelSpec(wheel))
      define(Feature::colorWheel(spec->wheelIndex()),
             [spec](FPCNode& node) { writeDefaultPayload(node, *spec); });
  for (int wheel = 0; wheel < 3; ++wheel)
    if (const GoboWheelSpec* spec = fixtureSpec.goboWheelSpec(wheel))
      define(Feature::goboWheel(spec->wheelIndex()),
             [spec](FPCNode& node) { writeDefaultPayload(node, *spec); });
  if (const ShutterSpec* spec = fixtureSpec.shutter())
    define(Feature::shutter, [spec](FPCNode& node) { writeDefaultPayload(node, *spec); });
  if (const IrisSpec* spec = fixtureSpec.iris())
    define(Feature::iris, [spec](FPCNode& node) { writeDefaultPayload(node, *spec); });
}

void fillDarkPayloads(const FixtureSpec& fixtureSpec, const DefineFeature& define) {
  if (const OnOffSpec* spec = fixtureSpec.onOff())
    define(Feature::onOff, [spec](FPCNode& node) { writeDarkPayload(node, *spec); });
  if (const IntensitySpec* spec = fixtureSpec.intensity())
    define(Feature::intensity, [spec](FPCNode& node) { writeDarkPayload(node, *spec); });
  if (const ShutterSpec* spec = fixtureSpec.shutter())
    define(Feature::shutter, [spec](FPCNode& node) { writeDarkPayload(node, *spec); });
  if (const IrisSpec* spec = fixtureSpec.iris())
    define(Feature::iris, [spec](FPCNode& node) { writeDarkPayload(node, *spec); });
  // A fixture that intensity or shutter can darken keeps its colour.
  if (const ColorSpec* spec = fixtureSpec.color(); spec && !fixtureSpec.intensity() && !fixtureSpec.shutter())
    define(Feature::color, [spec](FPCNode& node) { writeBlackPayload(node, *spec); });
}

}  // namespace fixture_spec_detail

}  // namespace tarnovel

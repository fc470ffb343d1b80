// The DMX feature spec class of each feature. One line per spec class; the
// table is built once, on first use. A standard feature without a line has
// no class (DMXFeatureSpec::specClass answers none).
//
//   table.add(StandardFeature::focus, dmxFeatureSpecClass<DMXFocusSpec>());
//   table.add({StandardFeature::colorWheel0, StandardFeature::colorWheel1, StandardFeature::colorWheel2},
//             dmxFeatureSpecClass<DMXColorWheelSpec>());
//   table.setCustom(dmxFeatureSpecClass<DMXCustomSpec>());

#include "FixtureSpecs/DMXColorSpec.h"
#include "FixtureSpecs/DMXColorWheelSpec.h"
#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXIntensitySpec.h"
#include "FixtureSpecs/DMXLampSpec.h"
#include "FixtureSpecs/DMXOnOffSpec.h"
#include "FixtureSpecs/DMXShutterSpec.h"

namespace tarnovel {

void registerDMXFeatureSpecClasses(DMXFeatureSpecClassTable& table) {
  table.add(StandardFeature::onOff, dmxFeatureSpecClass<DMXOnOffSpec>());
  table.add(StandardFeature::intensity, dmxFeatureSpecClass<DMXIntensitySpec>());
  table.add(StandardFeature::color, dmxFeatureSpecClass<DMXColorSpec>());
  table.add({StandardFeature::colorWheel0, StandardFeature::colorWheel1, StandardFeature::colorWheel2},
            dmxFeatureSpecClass<DMXColorWheelSpec>());
  table.add(StandardFeature::shutter, dmxFeatureSpecClass<DMXShutterSpec>());
  table.add(StandardFeature::lamp, dmxFeatureSpecClass<DMXLampSpec>());
}

}  // namespace tarnovel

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
#include "FixtureSpecs/DMXCommandSpec.h"
#include "FixtureSpecs/DMXCustomSpec.h"
#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFocusSpec.h"
#include "FixtureSpecs/DMXFogSpec.h"
#include "FixtureSpecs/DMXFrostSpec.h"
#include "FixtureSpecs/DMXGoboWheelSpec.h"
#include "FixtureSpecs/DMXIntensitySpec.h"
#include "FixtureSpecs/DMXIrisSpec.h"
#include "FixtureSpecs/DMXLampSpec.h"
#include "FixtureSpecs/DMXOnOffSpec.h"
#include "FixtureSpecs/DMXPanTiltSpec.h"
#include "FixtureSpecs/DMXPrismWheelSpec.h"
#include "FixtureSpecs/DMXShutterSpec.h"
#include "FixtureSpecs/DMXSpeedSpec.h"
#include "FixtureSpecs/DMXZoomSpec.h"

namespace tarnovel {

void registerDMXFeatureSpecClasses(DMXFeatureSpecClassTable& table) {
  table.add(StandardFeature::onOff, dmxFeatureSpecClass<DMXOnOffSpec>());
  table.add(StandardFeature::intensity, dmxFeatureSpecClass<DMXIntensitySpec>());
  table.add(StandardFeature::color, dmxFeatureSpecClass<DMXColorSpec>());
  table.add({StandardFeature::colorWheel0, StandardFeature::colorWheel1, StandardFeature::colorWheel2},
            dmxFeatureSpecClass<DMXColorWheelSpec>());
  table.add(StandardFeature::panTilt, dmxFeatureSpecClass<DMXPanTiltSpec>());
  table.add(StandardFeature::speed, dmxFeatureSpecClass<DMXSpeedSpec>());
  table.add({StandardFeature::goboWheel0, StandardFeature::goboWheel1, StandardFeature::goboWheel2},
            dmxFeatureSpecClass<DMXGoboWheelSpec>());
  table.add(StandardFeature::shutter, dmxFeatureSpecClass<DMXShutterSpec>());
  table.add({StandardFeature::prismWheel0, StandardFeature::prismWheel1},
            dmxFeatureSpecClass<DMXPrismWheelSpec>());
  table.add(StandardFeature::focus, dmxFeatureSpecClass<DMXFocusSpec>());
  table.add(StandardFeature::zoom, dmxFeatureSpecClass<DMXZoomSpec>());
  table.add(StandardFeature::iris, dmxFeatureSpecClass<DMXIrisSpec>());
  table.add(StandardFeature::frost, dmxFeatureSpecClass<DMXFrostSpec>());
  table.add(StandardFeature::fog, dmxFeatureSpecClass<DMXFogSpec>());
  table.add(StandardFeature::lamp, dmxFeatureSpecClass<DMXLampSpec>());
  table.add(StandardFeature::command, dmxFeatureSpecClass<DMXCommandSpec>());
  table.setCustom(dmxFeatureSpecClass<DMXCustomSpec>());
}

}  // namespace tarnovel

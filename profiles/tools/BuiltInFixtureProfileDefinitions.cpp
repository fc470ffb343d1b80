#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/log/Assert.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQCapabilityKinds.h"
#include "profiles/ZQSettingColorsAndGobos.h"

#include <string>

namespace tarnovel {

namespace {

namespace Files = BuiltInFixtureProfiles;
using platform::IndexSet;
using Params = ZQSettingParameters;

// ---------------------------------------------------------------------------
// Building blocks

// A mode being built: capabilities are added channel by channel, as the
// fixture editor adds them.
class Mode {
 public:
  explicit Mode(std::string name) : personality_(ZQMutablePersonality::personality()) {
    personality_->setCustomName(std::move(name));
  }

  template <class Kind>
  std::shared_ptr<Kind> add(std::uint64_t channel) {
    auto capability = Kind::capabilityWithChannel(channel, true);
    personality_->addCapability(capability);
    return capability;
  }

  // A kind with one setting: its range and parameters.
  template <class Kind>
  std::shared_ptr<Kind> addSingle(std::uint64_t channel, DMXRange range = DMXRange::full(),
                                  Params parameters = {}) {
    auto capability = add<Kind>(channel);
    auto setting = std::static_pointer_cast<ZQMutableSetting>(capability->setting());
    setting->setRange(range);
    setting->setParameters(std::move(parameters));
    return capability;
  }

  std::shared_ptr<ZQColorComponentCapability> addComponent(std::uint64_t channel,
                                                           std::string_view componentName,
                                                           std::optional<IndexSet> beams = std::nullopt) {
    auto component = addSingle<ZQColorComponentCapability>(channel, DMXRange::full(),
                                                           {{"componentName", std::string(componentName)}});
    component->setBeamIndexes(std::move(beams));
    return component;
  }

  std::shared_ptr<ZQMutablePersonality> finish() {
    personality_->setFootprintFromCapabilities();
    return personality_;
  }

 private:
  std::shared_ptr<ZQMutablePersonality> personality_;
};

struct Identity {
  const char* uuid;
  std::string_view name;
  ZQFixtureType type;
  ZQBeamType beamType;
  double beamSpread;
};

std::shared_ptr<ZQMutableFixtureProfile> makeProfile(const Identity& identity) {
  auto profile = ZQMutableFixtureProfile::profile();
  profile->setUUID(*platform::UUID::fromString(identity.uuid));
  profile->setManufacturer(std::string(Files::kManufacturer));
  profile->setName(std::string(identity.name));
  profile->setType(identity.type);
  // The beams a new profile of the type has (a single beam, or for fixtures
  // without a layout one additional beam); pixel fixtures set their own.
  profile->setBeamsConfiguration(
      ZQBeamsConfiguration::initialBeamsConfigurationForFixtureType(identity.type, 1));
  profile->setBeamType(identity.beamType);
  profile->setBeamSpread(identity.beamSpread);
  return profile;
}

// Exactly the layout's beams, no additional regions.
void setBeamLayout(ZQMutableFixtureProfile& profile, const std::shared_ptr<ZQBeamLayout>& layout) {
  profile.setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(*layout));
}

std::shared_ptr<ZQFixtureProfile> freeze(const std::shared_ptr<ZQMutableFixtureProfile>& profile,
                                         std::vector<std::shared_ptr<ZQMutablePersonality>> modes) {
  profile->setPersonalities(ZQFixtureProfile::Personalities(modes.begin(), modes.end()));
  return ZQFixtureProfile::initWithFixtureProfile(profile);
}

void addSetting(ZQCapability& capability, DMXRange range, Params parameters) {
  capability.addSettingWithRange(range, std::move(parameters));
}

// A colour wheel slot or rainbow.
void addColor(ZQCapability& wheel, DMXRange range, const std::shared_ptr<const ZQColor>& color,
              Params extra = {}) {
  auto setting = wheel.addSettingWithRange(range);
  ZQApplyColorToSetting(color, *setting);
  for (auto& [name, value] : extra) setting->setObjectForParameter(name, value);
}

// A gobo wheel slot (or cycle) with the gobo's name and further parameters.
void addGobo(ZQCapability& wheel, DMXRange range, const ZQGoboPtr& gobo, std::string_view name,
             Params extra = {}) {
  auto setting = wheel.addSettingWithRange(range);
  ZQApplyGoboToSetting(gobo, *setting);
  if (!name.empty()) setting->setObjectForParameter("goboName", std::string(name));
  for (auto& [key, value] : extra) setting->setObjectForParameter(key, value);
}

// A custom option: its name, and whether it is continuous or the default.
Params option(std::string_view name, bool continuous = false, bool isDefault = false) {
  Params parameters{{"name", std::string(name)}};
  if (continuous) parameters.emplace("continuous", true);
  if (isDefault) parameters.emplace("default", true);
  return parameters;
}

// Shutter states (the "mode" of shutter/strobe settings).
constexpr std::int64_t kShutterClosed = 0;
constexpr std::int64_t kShutterOpen = 1;
constexpr std::int64_t kShutterStrobe = 2;
constexpr std::int64_t kShutterPulseOpening = 3;
constexpr std::int64_t kShutterRandomStrobe = 10;
// Pan/tilt speed modes.
constexpr std::int64_t kSpeedVector = 1;
constexpr std::int64_t kSpeedBlackoutPanTilt = 10;
constexpr std::int64_t kSpeedBlackoutWheel = 11;
constexpr std::int64_t kSpeedBlackoutAny = 15;
// Value transformations: rising or falling with the DMX value.
constexpr std::int64_t kIncreasing = 0;
constexpr std::int64_t kDecreasing = 1;

// ---------------------------------------------------------------------------
// Dimmer: a conventional light on a dimmer channel, 8 or 16 bit.

std::shared_ptr<ZQFixtureProfile> makeDimmer() {
  auto profile = makeProfile(
      {"AC80B5A4-D5E4-4AC2-A8A9-364BBDC37654", "Dimmer", ZQFixtureType::PAR, ZQBeamType::wash, 25});
  profile->setComments("A conventional light on one dimmer channel, or on two for 16-bit dimming.");

  Mode coarse("8 Bit");
  coarse.addSingle<ZQIntensityCapability>(0);
  Mode fine("16 Bit");
  fine.addSingle<ZQIntensityCapability>(0);
  fine.addSingle<ZQIntensityFineCapability>(1);
  return freeze(profile, {coarse.finish(), fine.finish()});
}

// ---------------------------------------------------------------------------
// RGB PAR: red, green and blue, with or without a master dimmer.

std::shared_ptr<ZQFixtureProfile> makeRGBPAR() {
  auto profile = makeProfile(
      {"78082CFE-B53B-429A-87EB-FA018F51D65A", "LED PAR RGB", ZQFixtureType::PAR, ZQBeamType::wash, 25});

  Mode three("3 Channel");
  three.addComponent(0, "Red");
  three.addComponent(1, "Green");
  three.addComponent(2, "Blue");

  Mode four("4 Channel");
  four.addSingle<ZQIntensityCapability>(0);
  four.addComponent(1, "Red");
  four.addComponent(2, "Green");
  four.addComponent(3, "Blue");
  return freeze(profile, {three.finish(), four.finish()});
}

// ---------------------------------------------------------------------------
// RGBW PAR: red, green, blue and white, with a dimmer and a strobe channel in
// its larger mode.

std::shared_ptr<ZQFixtureProfile> makeRGBWPAR() {
  auto profile = makeProfile(
      {"0EA285DE-EC00-47DB-ACC5-2C7A58A39073", "LED PAR RGBW", ZQFixtureType::PAR, ZQBeamType::wash, 40});

  Mode four("4 Channel");
  four.addComponent(0, "Red");
  four.addComponent(1, "Green");
  four.addComponent(2, "Blue");
  four.addComponent(3, "CoolWhite");

  Mode six("6 Channel");
  six.addSingle<ZQIntensityCapability>(0);
  six.addComponent(1, "Red");
  six.addComponent(2, "Green");
  six.addComponent(3, "Blue");
  six.addComponent(4, "CoolWhite");
  auto strobe = six.add<ZQShutterStrobeCapability>(5);
  addSetting(*strobe, {0, 9}, {{"mode", kShutterOpen}});
  addSetting(*strobe, {10, 255}, {{"mode", kShutterStrobe}, {"minSpeed", 1.0}, {"maxSpeed", 20.0}});
  return freeze(profile, {four.finish(), six.finish()});
}

// ---------------------------------------------------------------------------
// Spot 250: a moving head with 16-bit pan and tilt, colour wheel, gobo wheel
// with rotation and indexing, a rotating prism, focus, dimmer and shutter on
// one channel, and an effect mode channel that makes the next channel zoom
// or frost.

void addColorWheel(Mode& mode, std::uint64_t channel) {
  auto wheel = mode.add<ZQColorWheelCapability>(channel);
  const char* colors[] = {"white", "red",    "orange",     "yellow", "green",
                          "blue",  "violet", "light-blue", "pink",   "cto"};
  std::uint8_t start = 0;
  for (const char* name : colors) {
    addColor(*wheel, {start, std::uint8_t(start + 9)}, ZQColor::colorNamed(name));
    start += 10;
  }
  addColor(*wheel, {128, 191}, ZQColor::specialColorWithName(ZQSpecialColor::kRainbowCW),
           {{"minSpeed", 0.1}, {"maxSpeed", 1.0}, {"transformation", kDecreasing}});
  addColor(*wheel, {192, 255}, ZQColor::specialColorWithName(ZQSpecialColor::kRainbowCCW),
           {{"minSpeed", 0.1}, {"maxSpeed", 1.0}, {"transformation", kIncreasing}});
}

void addGoboWheel(Mode& mode, std::uint64_t channel) {
  auto wheel = mode.add<ZQGoboCapability>(channel);
  const std::pair<const char*, const char*> gobos[] = {
      {"builtin.Star", "Star"},     {"builtin.Breakup", "Breakup"}, {"builtin.Dots 3", "Dots"},
      {"builtin.Flower", "Flower"}, {"builtin.Spiral", "Spiral"},   {"builtin.Cross", "Cross"}};
  addGobo(*wheel, {0, 7}, ZQGobo::openGobo(), "Open");
  std::uint8_t start = 8;
  for (const auto& [identifier, name] : gobos) {
    addGobo(*wheel, {start, std::uint8_t(start + 7)}, ZQGobo::initWithIdentifier(identifier, nullptr), name);
    start += 8;
  }
  for (const auto& [identifier, name] : gobos) {
    addGobo(*wheel, {start, std::uint8_t(start + 7)}, ZQGobo::initWithIdentifier(identifier, nullptr),
            std::string(name) + " Shake", {{"shaking", true}});
    start += 8;
  }
  addGobo(*wheel, {104, 127}, ZQGobo::openGobo(), "Open");
  addGobo(*wheel, {128, 190}, ZQGobo::clockwiseGoboCycleGobo(), "",
          {{"minSpeed", 0.2}, {"maxSpeed", 2.0}, {"transformation", kDecreasing}});
  addGobo(*wheel, {191, 193}, ZQGobo::openGobo(), "Open");
  addGobo(*wheel, {194, 255}, ZQGobo::counterclockwiseGoboCycleGobo(), "",
          {{"minSpeed", 0.2}, {"maxSpeed", 2.0}, {"transformation", kIncreasing}});
}

// Stop, then clockwise fast to slow, then counter-clockwise slow to fast.
void addGoboRotation(Mode& mode, std::uint64_t channel, std::uint8_t first) {
  auto rotation = mode.add<ZQGoboRotationCapability>(channel);
  rotation->setGoboWheelIndex(0);
  addSetting(*rotation, {first, std::uint8_t(first + 62)},
             {{"mode", 5},
              {"direction", 0},
              {"minSpeed", 0.05},
              {"maxSpeed", 1.5},
              {"transformation", kDecreasing}});
  addSetting(*rotation, {std::uint8_t(first + 63), std::uint8_t(first + 65)}, {{"mode", 0}});
  addSetting(*rotation, {std::uint8_t(first + 66), 255},
             {{"mode", 5},
              {"direction", 1},
              {"minSpeed", 0.05},
              {"maxSpeed", 1.5},
              {"transformation", kIncreasing}});
}

void addPrism(Mode& mode, std::uint64_t channel) {
  auto prism = mode.add<ZQPrismCapability>(channel);
  addSetting(*prism, {0, 127}, {{"type", 0}});
  addSetting(*prism, {128, 255}, {{"type", 3}});
}

// Closed, open, strobe and pulses on the low values; the dimmer above 128.
void addDimmerShutter(Mode& mode, std::uint64_t channel) {
  auto shutter = mode.add<ZQShutterStrobeCapability>(channel);
  addSetting(*shutter, {0, 7}, {{"mode", kShutterClosed}});
  addSetting(*shutter, {8, 15}, {{"mode", kShutterOpen}});
  addSetting(*shutter, {16, 79}, {{"mode", kShutterStrobe}, {"minSpeed", 1.0}, {"maxSpeed", 18.0}});
  addSetting(*shutter, {80, 103}, {{"mode", kShutterPulseOpening}, {"minSpeed", 1.0}, {"maxSpeed", 8.0}});
  addSetting(*shutter, {104, 127}, {{"mode", kShutterRandomStrobe}});
  mode.addSingle<ZQIntensityCapability>(channel, {128, 255});
}

void addPanTiltSpeed(Mode& mode, std::uint64_t channel) {
  auto speed = mode.add<ZQPanTiltSpeedCapability>(channel);
  addSetting(*speed, {0, 225}, {{"mode", kSpeedVector}, {"transformation", kDecreasing}});
  addSetting(*speed, {226, 235}, {{"mode", kSpeedBlackoutPanTilt}});
  addSetting(*speed, {236, 245}, {{"mode", kSpeedBlackoutWheel}});
  addSetting(*speed, {246, 255}, {{"mode", kSpeedBlackoutAny}});
}

std::shared_ptr<ZQFixtureProfile> makeMovingHead() {
  auto profile = makeProfile(
      {"6894B7B1-1F88-47E0-8FBF-66946E02196A", "Spot 250", ZQFixtureType::movingHead, ZQBeamType::spot, 15});
  profile->setPanRange(540);
  profile->setPanTime(3.2);
  profile->setTiltRange(270);
  profile->setTiltTime(2.1);
  profile->setIntensityMergeMode(ZQMergeMode::htp);

  Mode standard("Standard");
  standard.addSingle<ZQPanCapability>(0);
  standard.addSingle<ZQPanFineCapability>(1);
  standard.addSingle<ZQTiltCapability>(2);
  standard.addSingle<ZQTiltFineCapability>(3);
  addPanTiltSpeed(standard, 4);
  addColorWheel(standard, 5);
  addGoboWheel(standard, 6);
  // Indexing on the lower half, rotation on the upper half.
  auto angle =
      standard.addSingle<ZQGoboAngleCapability>(7, {0, 127}, {{"minAngle", 0.0}, {"maxAngle", 360.0}});
  angle->setGoboWheelIndex(0);
  addGoboRotation(standard, 7, 128);
  addPrism(standard, 8);
  auto prismRotation = standard.add<ZQPrismRotationCapability>(9);
  prismRotation->setPrismWheelIndex(0);
  addSetting(*prismRotation, {0, 9}, {{"mode", 0}});
  addSetting(*prismRotation, {10, 132},
             {{"mode", 1},
              {"direction", 0},
              {"minSpeed", 0.05},
              {"maxSpeed", 1.0},
              {"transformation", kDecreasing}});
  addSetting(*prismRotation, {133, 255},
             {{"mode", 1},
              {"direction", 1},
              {"minSpeed", 0.05},
              {"maxSpeed", 1.0},
              {"transformation", kIncreasing}});
  standard.addSingle<ZQFocusCapability>(10, DMXRange::full(), {{"min", 0.0}, {"max", 1.0}});
  addDimmerShutter(standard, 11);

  // The effect mode channel: channel 13 zooms in the first mode, frosts in the second.
  auto effectMode = standard.add<ZQModeCapability>(12);
  effectMode->setCustomName("Effect Mode");
  addSetting(*effectMode, {0, 127}, option("Zoom", false, true));
  addSetting(*effectMode, {128, 255}, option("Frost"));
  auto zoom =
      standard.addSingle<ZQZoomCapability>(13, DMXRange::full(), {{"minAngle", 12.0}, {"maxAngle", 32.0}});
  zoom->setCondition(ZQMutableCapabilityCondition::condition(12, IndexSet{0}));
  auto frost = standard.add<ZQFrostCapability>(13);
  addSetting(*frost, {0, 9}, {{"mode", 10}});
  addSetting(*frost, {10, 255}, {{"mode", 0}, {"minAmount", 0.0}, {"maxAmount", 1.0}});
  frost->setCondition(ZQMutableCapabilityCondition::condition(12, IndexSet{1}));

  auto control = standard.add<ZQCommandCapability>(14);
  control->setHoldTime(3);
  addSetting(*control, {150, 159}, {{"name", "DisplayOff"}});
  addSetting(*control, {160, 169}, {{"name", "DisplayOn"}});
  addSetting(*control, {200, 209}, {{"name", "PanTiltReset"}});
  addSetting(*control, {250, 255}, {{"name", "Reset"}});

  Mode basic("Basic");
  basic.addSingle<ZQPanCapability>(0);
  basic.addSingle<ZQTiltCapability>(1);
  addColorWheel(basic, 2);
  addGoboWheel(basic, 3);
  addGoboRotation(basic, 4, 0);
  addPrism(basic, 5);
  basic.addSingle<ZQFocusCapability>(6, DMXRange::full(), {{"min", 0.0}, {"max", 1.0}});
  addDimmerShutter(basic, 7);
  addPanTiltSpeed(basic, 8);
  return freeze(profile, {standard.finish(), basic.finish()});
}

// ---------------------------------------------------------------------------
// Pixel Bar 8: eight RGB pixels in a row, with a master dimmer.

std::shared_ptr<ZQFixtureProfile> makePixelBar() {
  constexpr std::uint64_t kPixels = 8;
  auto profile = makeProfile(
      {"EDBF7A69-1113-4141-9BEB-E8C4A2873C94", "Pixel Bar 8", ZQFixtureType::LEDBar, ZQBeamType::wash, 30});
  setBeamLayout(*profile, ZQBeamLayout::stripBeamLayoutWithLength(kPixels, ZQBeamShape::round));

  Mode whole("3 Channel");
  whole.addComponent(0, "Red");
  whole.addComponent(1, "Green");
  whole.addComponent(2, "Blue");

  Mode pixels("25 Channel");
  pixels.addSingle<ZQIntensityCapability>(0);
  for (std::uint64_t pixel = 0; pixel < kPixels; ++pixel) {
    const std::uint64_t first = 1 + 3 * pixel;
    pixels.addComponent(first, "Red", IndexSet{pixel});
    pixels.addComponent(first + 1, "Green", IndexSet{pixel});
    pixels.addComponent(first + 2, "Blue", IndexSet{pixel});
  }
  return freeze(profile, {whole.finish(), pixels.finish()});
}

// ---------------------------------------------------------------------------
// Flexible RGB Strip: one RGB pixel; its length is chosen when patching.

std::shared_ptr<ZQFixtureProfile> makeFlexibleStrip() {
  auto profile = makeProfile({"C88D45F1-6472-4272-8D33-0D548DB6D500", "Flexible RGB Strip",
                              ZQFixtureType::LEDStrip, ZQBeamType::wash, 120});
  profile->setFlexible(true);
  setBeamLayout(*profile, ZQBeamLayout::stripBeamLayoutWithLength(1, ZQBeamShape::round));

  Mode pixel("RGB per Pixel");
  pixel.addComponent(0, "Red");
  pixel.addComponent(1, "Green");
  pixel.addComponent(2, "Blue");
  return freeze(profile, {pixel.finish()});
}

// ---------------------------------------------------------------------------
// Fog Machine 900: fog output, and a fan in the larger mode.

std::shared_ptr<ZQFixtureProfile> makeFogMachine() {
  auto profile = makeProfile({"9CED05F2-95E7-40EB-BB2F-1416B28C6EC1", "Fog Machine 900",
                              ZQFixtureType::fogMachine, ZQBeamType::wash, -1});

  Mode fog("1 Channel");
  fog.addSingle<ZQFogCapability>(0, DMXRange::full(), {{"minAmount", 0.0}, {"maxAmount", 1.0}});

  Mode fan("2 Channel");
  fan.addSingle<ZQFogCapability>(0, DMXRange::full(), {{"minAmount", 0.0}, {"maxAmount", 1.0}});
  auto speed = fan.add<ZQCustomCapability>(1);
  speed->setCustomName("Fan");
  addSetting(*speed, {0, 9}, option("Off", false, true));
  addSetting(*speed, {10, 255}, option("Speed, 0% > 100%", true));
  return freeze(profile, {fog.finish(), fan.finish()});
}

// ---------------------------------------------------------------------------
// Laser FX 300: a pattern laser whose every function is a custom feature.

std::shared_ptr<ZQFixtureProfile> makeCustomFeatures() {
  auto profile = makeProfile(
      {"AD197BF7-7B7D-4B9F-AF95-18BDC6CC1E12", "Laser FX 300", ZQFixtureType::laser, ZQBeamType::beam, -1});
  profile->setComments("Every function of this laser is a custom feature.");

  Mode dmx("7 Channel");
  auto operation = dmx.add<ZQCustomCapability>(0);
  operation->setCustomName("Operation");
  addSetting(*operation, {0, 63}, option("Off", false, true));
  addSetting(*operation, {64, 127}, option("Sound Active"));
  addSetting(*operation, {128, 191}, option("Auto"));
  addSetting(*operation, {192, 255}, option("DMX"));

  auto pattern = dmx.add<ZQCustomCapability>(1);
  pattern->setCustomName("Pattern");
  const char* patterns[] = {"Circle", "Line", "Triangle", "Square", "Star", "Wave", "Spiral", "Grid"};
  std::uint8_t start = 0;
  for (const char* name : patterns) {
    addSetting(*pattern, {start, std::uint8_t(start + 15)}, option(name, false, start == 0));
    start += 16;
  }
  addSetting(*pattern, {128, 255}, option("Pattern Cycle, slow > fast", true));

  auto size = dmx.add<ZQCustomCapability>(2);
  size->setCustomName("Size");
  addSetting(*size, DMXRange::full(), option("Size, 0% > 100%", true, true));
  // The fine channel of "Size".
  auto sizeFine = dmx.add<ZQCustomCapability>(3);
  sizeFine->setCustomName("Size Fine");
  addSetting(*sizeFine, DMXRange::full(), option("Size Fine", true));

  auto rotation = dmx.add<ZQCustomCapability>(4);
  rotation->setCustomName("Rotation");
  addSetting(*rotation, {0, 127}, option("Angle, 0° > 359°", true, true));
  addSetting(*rotation, {128, 191}, option("Clockwise, slow > fast", true));
  addSetting(*rotation, {192, 255}, option("Counterclockwise, slow > fast", true));

  auto color = dmx.add<ZQCustomCapability>(5);
  color->setCustomName("Laser Colour");
  addSetting(*color, {0, 63}, option("Red", false, true));
  addSetting(*color, {64, 127}, option("Green"));
  addSetting(*color, {128, 191}, option("Yellow"));
  addSetting(*color, {192, 255}, option("Colour Change"));

  auto sensitivity = dmx.add<ZQCustomCapability>(6);
  sensitivity->setCustomName("Sound Sensitivity");
  sensitivity->setShowsDMXValues(true);
  addSetting(*sensitivity, DMXRange::full(), option("Sensitivity, 0% > 100%", true, true));
  return freeze(profile, {dmx.finish()});
}

constexpr BuiltInFixtureProfileDefinition kDefinitions[] = {
    {Files::kDimmer, makeDimmer},         {Files::kRGBPAR, makeRGBPAR},
    {Files::kRGBWPAR, makeRGBWPAR},       {Files::kMovingHead, makeMovingHead},
    {Files::kPixelBar, makePixelBar},     {Files::kFlexibleStrip, makeFlexibleStrip},
    {Files::kFogMachine, makeFogMachine}, {Files::kCustomFeatures, makeCustomFeatures},
};
static_assert(std::size(kDefinitions) == Files::kAllFiles.size());

}  // namespace

std::span<const BuiltInFixtureProfileDefinition> builtInFixtureProfileDefinitions() {
  return kDefinitions;
}

}  // namespace tarnovel

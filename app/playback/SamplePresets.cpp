#include "app/playback/SamplePresets.h"

#include "FixtureSpecs/DefaultPayloads.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/PresetList.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetNames.h"
#include "app/playback/PresetVariants.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>
#include <map>
#include <numbers>
#include <random>
#include <set>

namespace tarnovel {

namespace {

constexpr std::size_t kColorAndGoboLimit = 5;

struct NamedColorRow {
  const char* colorName;
  const char* nameKey;
};

constexpr NamedColorRow kNamedColors[] = {
    {"red", "ColorName-Red"},
    {"orange", "ColorName-Orange"},
    {"yellow", "ColorName-Yellow"},
    {"green", "ColorName-Green"},
    {"turquoise", "ColorName-Turquoise"},
    {"blue", "ColorName-Blue"},
    {"violet", "ColorName-Violet"},
    {"pink", "ColorName-Pink"},
    {"light-red", "ColorName-LightRed"},
    {"light-orange", "ColorName-LightOrange"},
    {"light-yellow", "ColorName-LightYellow"},
    {"light-green", "ColorName-LightGreen"},
    {"light-turquoise", "ColorName-LightTurquoise"},
    {"light-blue", "ColorName-LightBlue"},
    {"light-pink", "ColorName-LightPink"},
    {"amber", "ColorComponentName-Amber"},
};

struct PanTiltRow {
  const char* nameKey;
  double pan;
  double tilt;
  const char* path;  // a movement effect's path, or none
  double duration;
};

constexpr PanTiltRow kPanTiltRows[] = {
    {"SamplePresetNames-PanTiltHome", 0, 0, nullptr, 0},
    {"SamplePresetNames-Minus30Deg", -std::numbers::pi / 6, 0, nullptr, 0},
    // Half the magnitude of the row before, as the set has always had it.
    {"SamplePresetNames-Plus30Deg", std::numbers::pi / 12, 0, nullptr, 0},
    {"SamplePresetNames-Movement1", 0, 0, "builtin.010", 10.0},
    {"SamplePresetNames-Movement2", 0, 0, "builtin.080", 5.0},
};

SamplePresetsCreator::RandomSource systemRandom() {
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [engine] { return (*engine)(); };
}

ComponentColor namedComponentColor(const char* name) {
  auto color = ZQColor::colorNamed(name);
  auto component = color ? ComponentColor::initFromZQColor(*color) : std::nullopt;
  return component.value_or(ComponentColor::white());
}

// Writes into each fixture's container in the editing copy: `write` gets the
// fixture-level node; the features it names are defined.
void writeContent(Preset& preset, const SamplePresetsCreator::Fixtures& fixtures,
                  const std::function<void(PersistentFPCNode& node, PersistentFPContainer& container)>& write,
                  const std::function<void(PersistentFPStore& store)>& afterwards = {}) {
  preset.editWithBlock([&](MutablePreset& copy) {
    auto store = copy.fpStore();
    for (const auto& fixture : fixtures) {
      auto container = store->container(fixture->uuid());
      if (!container) continue;
      auto node = container->node(FPCNodeSelector::fixture);
      write(node, *container);
    }
    if (afterwards) afterwards(*store);
  });
}

void writeIntensityAndShutter(PersistentFPCNode& node, PersistentFPContainer& container,
                              const FixtureSpec& spec) {
  if (spec.intensity()) {
    node.setIntensityPayload({1.0});
    container.setDefined(true, Feature::intensity);
  }
  if (const ShutterSpec* shutter = spec.shutter()) {
    node.setShutterPayload(defaultPayload(*shutter));
    container.setDefined(true, Feature::shutter);
  }
}

}  // namespace

SamplePresetsCreator::SamplePresetsCreator(std::weak_ptr<SamplePresetsCreatorDelegate> delegate,
                                           RandomSource random)
    : delegate_(std::move(delegate)), random_(random ? std::move(random) : systemRandom()) {}

bool SamplePresetsCreator::createSamplePresets(const Fixtures& fixtures) {
  // Fixtures of one type share profile and mode (or Hue model); the groups
  // keep the list's order and are served smallest first.
  std::vector<std::pair<std::string, Fixtures>> types;
  for (const auto& fixture : fixtures) {
    const std::string key = fixture->profileAndModeIdentifier();
    auto found =
        std::find_if(types.begin(), types.end(), [&](const auto& type) { return type.first == key; });
    if (found == types.end())
      types.emplace_back(key, Fixtures{fixture});
    else
      found->second.push_back(fixture);
  }
  std::stable_sort(types.begin(), types.end(),
                   [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
  int served = 0;
  for (const auto& [key, typeFixtures] : types) {
    const std::string displayName = typeFixtures.front()->modelDisplayName();
    bool made = createColorPresets(typeFixtures, displayName);
    if (!made) made = createIntensityPresets(typeFixtures, displayName);
    made = createGoboPresets(typeFixtures, displayName) || made;
    made = createPanTiltPresets(typeFixtures, displayName) || made;
    if (made && ++served == 3) return true;
  }
  return served > 0;
}

std::shared_ptr<ZQPresetGroup> SamplePresetsCreator::makeGroup(const std::string& displayName,
                                                               const std::string& featureName) {
  auto document = currentProject();
  if (!document || !document->presetList()) return nullptr;
  auto root = document->presetList()->rootPresetGroup();
  if (!root) return nullptr;
  auto group = ZQTreeNode::make<ZQPresetGroup>();
  group->setName(displayName + " \u2013 " + featureName);
  root->insertChildNode(group, root->childNodes().size());
  tellInserted(group);
  return group;
}

bool SamplePresetsCreator::finishGroup(const std::shared_ptr<ZQPresetGroup>& group) {
  if (!group->childNodes().empty()) return true;
  if (auto delegate = delegate_.lock()) delegate->removeNodes(group);
  group->removeFromParent();
  return false;
}

std::shared_ptr<Preset> SamplePresetsCreator::addPreset(const std::shared_ptr<ZQPresetGroup>& group,
                                                        const std::string& name) {
  auto preset = Preset::make();
  if (!name.empty()) preset->setName(name);
  group->insertChildNode(preset, group->childNodes().size());
  return preset;
}

void SamplePresetsCreator::tellInserted(const std::shared_ptr<ZQTreeNode>& node) {
  if (auto delegate = delegate_.lock()) delegate->insertNodes(node);
}

bool SamplePresetsCreator::createColorPresets(const Fixtures& fixtures, const std::string& displayName) {
  if (fixtures.empty()) return false;
  auto spec = fixtures.front()->spec();
  if (!spec) return false;
  auto group = makeGroup(displayName, Feature::color.localizedName());
  if (!group) return false;
  std::set<std::string> usedNames;
  if (const ColorWheelSpec* wheel = spec->colorWheel0()) {
    for (const auto& runtime : wheel->colors()) {
      auto name = runtime ? runtimeColorName(*runtime) : std::nullopt;
      if (name && !usedNames.insert(*name).second) continue;
      ColorWheelPayload payload;
      auto color = runtime ? Color::initFromZQColor(*runtime) : std::nullopt;
      payload.color = color.value_or(Color::white());
      payload.rainbowSpeed = 0;
      auto preset = addPreset(group, name.value_or(""));
      writeContent(*preset, fixtures, [&](PersistentFPCNode& node, PersistentFPContainer& container) {
        node.setColorWheel0Payload(payload);
        container.setDefined(true, Feature::colorWheel0);
        writeIntensityAndShutter(node, container, *spec);
      });
      tellInserted(preset);
      if (group->childNodes().size() >= kColorAndGoboLimit) break;
    }
  } else if (const ColorSpec* colorSpec = spec->color();
             colorSpec && (colorSpec->supportsRGB() || colorSpec->supportsCMY())) {
    for (int draw = 0; draw < kMaximumColorDraws && group->childNodes().size() < kColorAndGoboLimit; ++draw) {
      const NamedColorRow& row = kNamedColors[random_() % std::size(kNamedColors)];
      const std::string name = platform::localizedString(row.nameKey);
      if (!usedNames.insert(name).second) continue;
      ComponentColor color = namedComponentColor(row.colorName);
      if (colorSpec->supportsCMY()) color = color.convertedToCMY();
      auto preset = addPreset(group, name);
      writeContent(*preset, fixtures, [&](PersistentFPCNode& node, PersistentFPContainer& container) {
        writeDefaultPayload(node, *colorSpec, *spec);
        ColorPayload payload;
        payload.color = color;
        node.setColorPayload(payload);
        container.setDefined(true, Feature::color);
        writeIntensityAndShutter(node, container, *spec);
      });
      tellInserted(preset);
    }
  }
  return finishGroup(group);
}

bool SamplePresetsCreator::createIntensityPresets(const Fixtures& fixtures, const std::string& displayName) {
  if (fixtures.empty()) return false;
  auto spec = fixtures.front()->spec();
  if (!spec) return false;
  auto group = makeGroup(displayName, Feature::intensity.localizedName());
  if (!group) return false;
  if (spec->intensity()) {
    for (auto [name, value] : {std::pair{"33%", 1.0 / 3}, {"67%", 2.0 / 3}, {"100%", 1.0}}) {
      auto preset = addPreset(group, name);
      writeContent(*preset, fixtures, [&](PersistentFPCNode& node, PersistentFPContainer& container) {
        node.setIntensityPayload({value});
        container.setDefined(true, Feature::intensity);
        if (const ShutterSpec* shutter = spec->shutter()) {
          node.setShutterPayload(defaultPayload(*shutter));
          container.setDefined(true, Feature::shutter);
        }
      });
      tellInserted(preset);
    }
  }
  return finishGroup(group);
}

bool SamplePresetsCreator::createGoboPresets(const Fixtures& fixtures, const std::string& displayName) {
  if (fixtures.empty()) return false;
  auto spec = fixtures.front()->spec();
  if (!spec) return false;
  auto group = makeGroup(displayName, Feature::goboWheel0.localizedName());
  if (!group) return false;
  if (const GoboWheelSpec* wheel = spec->goboWheel0()) {
    const auto range = wheel->rotationSpeedRange();
    const double rotationSpeed = range.lowerBound + 0.05 * (range.upperBound - range.lowerBound);
    for (const auto& gobo : wheel->gobos()) {
      if (!gobo) continue;
      GoboWheelPayload payload;
      payload.gobo = Gobo::initFromZQGobo(*gobo).value_or(Gobo::open);
      payload.goboRotationMode =
          (random_() & 1) ? rawValue(GoboRotationMode::rotatingCW) : rawValue(GoboRotationMode::stopped);
      payload.goboShakeMode = rawValue(GoboShakeMode::stopped);
      // The wheel's slot lookup: the modes it can show (an open gobo or a
      // gobo cycle never rotates).
      AnyFeaturePayload constrained(payload);
      if (wheel->constrainPayload(constrained)) {
        const auto& shown = std::get<GoboWheelPayload>(constrained);
        payload.goboRotationMode = shown.goboRotationMode;
        payload.goboShakeMode = shown.goboShakeMode;
      }
      payload.goboRotationSpeed = rotationSpeed;
      payload.goboAngle = 0;
      payload.goboShakeSpeed = 0;
      payload.goboCycleSpeed = 0;
      std::string name;
      if (auto display = gobo->displayName()) {
        name = *display;
        if (payload.goboRotationMode != rawValue(GoboRotationMode::stopped))
          name += " " + platform::localizedString("SamplePresetNames-RotatingGoboSuffix");
      }
      auto preset = addPreset(group, name);
      writeContent(*preset, fixtures, [&](PersistentFPCNode& node, PersistentFPContainer& container) {
        node.setGoboWheel0Payload(payload);
        container.setDefined(true, Feature::goboWheel0);
      });
      tellInserted(preset);
      if (group->childNodes().size() >= kColorAndGoboLimit) break;
    }
  }
  return finishGroup(group);
}

bool SamplePresetsCreator::createPanTiltPresets(const Fixtures& fixtures, const std::string& displayName) {
  if (fixtures.empty()) return false;
  auto spec = fixtures.front()->spec();
  if (!spec) return false;
  auto group = makeGroup(displayName, Feature::panTilt.localizedName());
  if (!group) return false;
  if (spec->panTilt()) {
    for (const auto& row : kPanTiltRows) {
      auto preset = addPreset(group, platform::localizedString(row.nameKey));
      PanTiltPayload payload;
      payload.panAngle = row.pan;
      payload.tiltAngle = row.tilt;
      writeContent(
          *preset, fixtures,
          [&](PersistentFPCNode& node, PersistentFPContainer& container) {
            node.setPanTiltPayload(payload);
            container.setDefined(true, Feature::panTilt);
          },
          [&](PersistentFPStore& store) {
            if (!row.path) return;
            auto effect = MutableEffect::make(EffectClass::movement, Feature::panTilt,
                                              {{"duration", platform::ArchiveValue(row.duration)},
                                               {"movementPathIdentifier", platform::ArchiveValue(row.path)}});
            // A fixture supports a movement effect when it has pan and tilt.
            std::vector<platform::UUID> moving;
            for (const auto& fixture : fixtures)
              if (auto fixtureSpec = fixture->spec(); fixtureSpec && fixtureSpec->panTilt())
                moving.push_back(fixture->uuid());
            store.addEffect(effect, EffectExtent::allBeamsOfFixtures(moving));
          });
      tellInserted(preset);
    }
  }
  return finishGroup(group);
}

}  // namespace tarnovel

#include "FixtureSpecs/DMXColorWheelSpec.h"

#include "FixtureSpecs/FPCNode+More.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "TarnovelBase/ZQColor.h"
#include "profiles/ZQColorCapabilities.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <algorithm>

namespace tarnovel {

namespace {

// A component colour as its colour object would hold it (components within
// 0 ... 1), so that the comparison matches the slot colours'.
Color comparable(const Color& color) {
  const ComponentColor* component = color.componentColor();
  if (!component) return color;
  std::array<double, 3> values = component->components();
  for (double& value : values) value = value > 0 ? std::min(value, 1.0) : 0.0;
  return Color(ComponentColor(component->model(), values[0], values[1], values[2]));
}

template <class Kind>
bool isKind(const ZQColor& color) {
  return dynamic_cast<const Kind*>(&color) != nullptr;
}

}  // namespace

DMXColorWheelSpec::DMXColorWheelSpec(const DMXFeatureSpecInputs& inputs) : DMXFeatureSpec(inputs.feature) {
  const Feature& feature = inputs.feature;
  const ZQFixtureProfile& fixtureProfile = inputs.fixtureProfile;
  const ZQPersonality& personality = inputs.personality;
  const DMXFeatureSpecsCreationContext& context = inputs.context;
  CapabilitySet& usedCapabilities = inputs.usedCapabilities;
  wheelIndex_ = feature.wheelIndex();
  auto wheels = personality.capabilitiesOfClass(ZQColorWheelCapability::staticCapabilityClass());
  if (wheelIndex_ < 0 || static_cast<std::size_t>(wheelIndex_) >= wheels.size())
    throw FixtureSpecError::featureNotSupported();
  const std::shared_ptr<ZQCapability>& wheel = wheels[static_cast<std::size_t>(wheelIndex_)];

  ChannelBuilder builder;
  chH_.coarse = DMXFeatureSpecChannelsManager::addChannel({wheel}, context, builder);

  for (const auto& setting : wheel->settings()) {
    std::int64_t mode = setting->integerForParameter("mode");
    std::shared_ptr<const ZQColor> color;
    if (mode == 0) {
      std::optional<ZQParameterValue> parameter = setting->objectForParameter("color");
      // A slot's colour parameter that holds no colour gives no slot.
      if (parameter) color = parameter->colorValue();
      if (!color) continue;
    } else if (mode == 1) {
      bool counterClockwise = setting->integerForParameter("direction") == 1;
      color = ZQColor::specialColorWithName(counterClockwise ? "Rainbow CCW" : "Rainbow CW");
      double lower = setting->doubleForParameter("minSpeed");
      double upper = setting->doubleForParameter("maxSpeed");
      if (lower == upper) {
        lower = 0;
        upper = 1;
      } else if (upper < lower) {
        std::swap(lower, upper);
      }
      DMXRange range = setting->range();
      ScalarValueTransformer transformer{lower, upper, DMXRange{range.min, std::max(range.min, range.max)},
                                         setting->charForParameter("transformation")};
      (counterClockwise ? rainbowCCW_ : rainbowCW_) = transformer;
      if (!color) continue;
    } else {
      continue;
    }
    colors_.push_back(color);
    colorNames_.push_back(setting->stringForParameter("name").value_or(""));
    dmxRanges_.push_back(setting->range());
  }
  if (colors_.empty()) throw FixtureSpecError::featureNotSupported();

  auto white = std::ranges::find_if(colors_, [](const auto& color) { return color->isWhite(); });
  neutralSlotIndex_ = white == colors_.end() ? 0 : static_cast<std::size_t>(white - colors_.begin());

  std::optional<ClosedRange<double>> speeds;
  for (const auto& transformer : {rainbowCW_, rainbowCCW_}) {
    if (!transformer) continue;
    if (!speeds) {
      speeds = ClosedRange<double>{transformer->inputMin, transformer->inputMax};
    } else {
      speeds->lowerBound = std::min(speeds->lowerBound, transformer->inputMin);
      speeds->upperBound = std::max(speeds->upperBound, transformer->inputMax);
    }
  }
  rainbowSpeedRange_ = speeds.value_or(ClosedRange<double>{0, 0});

  for (const auto& color : colors_) {
    std::optional<Color> value = Color::initFromZQColor(*color);
    slotValues_.push_back(value ? std::optional<Color>(comparable(*value)) : std::nullopt);
  }

  finishBase(builder, std::nullopt, fixtureProfile.numberOfBeams(), context, usedCapabilities);
}

std::size_t DMXColorWheelSpec::slotForColor(const Color& color) const {
  Color wanted = comparable(color);
  for (std::size_t slot = 0; slot < slotValues_.size(); ++slot)
    if (slotValues_[slot] && *slotValues_[slot] == wanted) return slot;
  return neutralSlotIndex_;
}

void DMXColorWheelSpec::writeChannelValues(FixtureStateInterface& fixtureState) const {
  ColorWheelPayload payload = colorWheelPayload(fixtureState.node(FPCNodeSelector::fixture), wheelIndex_);
  const DMXFeatureSpecChannelsManager& channels = channelsManager();
  const DynamicColor* dynamic = payload.color.dynamicColor();
  if (dynamic && *dynamic == DynamicColor::rainbowCW && rainbowCW_) {
    channels.writeTransformedValue(chH_, *rainbowCW_, payload.rainbowSpeed);
    return;
  }
  if (dynamic && *dynamic == DynamicColor::rainbowCCW && rainbowCCW_) {
    channels.writeTransformedValue(chH_, *rainbowCCW_, payload.rainbowSpeed);
    return;
  }
  channels.writeValue(chH_.coarse, dmxRanges_[slotForColor(payload.color)].center());
}

void DMXColorWheelSpec::writeHighlightPayload(FPCNode& node, const FixtureSpec& /*fixtureSpec*/) const {
  ColorWheelPayload payload;
  payload.color = Color::initFromZQColor(*colors_[neutralSlotIndex_]).value_or(Color::white());
  payload.rainbowSpeed = 0;
  setColorWheelPayload(node, payload, wheelIndex_);
}

void DMXColorWheelSpec::writeDarkPayload(FPCNode& node, const FixtureSpec& fixtureSpec) const {
  writeHighlightPayload(node, fixtureSpec);
}

bool DMXColorWheelSpec::findSlot(std::shared_ptr<const ZQColor>& color) const {
  if (!color) return false;
  if (const auto* cmy = dynamic_cast<const ZQCMYColor*>(color.get())) color = cmy->RGBColor();
  if (!color) return false;
  if (const auto* rgb = dynamic_cast<const ZQRGBColor*>(color.get())) {
    std::int64_t index = rgb->indexOfClosestColor(colors_);
    if (index < 0 || static_cast<std::uint64_t>(index) >= colors_.size()) return false;
    color = colors_[static_cast<std::size_t>(index)];
    return true;
  }
  const ZQColor& object = *color;
  if (isKind<ZQCorrectionColor>(object) || isKind<ZQBuiltInColor>(object) || isKind<ZQNumericColor>(object) ||
      isKind<ZQSpecialColor>(object) || isKind<ZQSplitColor>(object))
    return std::ranges::any_of(colors_, [&](const auto& slot) { return slot->isEqual(object); });
  return false;
}

std::expected<void, TarnovelError> DMXColorWheelSpec::constrainPayload(AnyFeaturePayload& value) const {
  auto* payload = std::get_if<ColorWheelPayload>(&value);
  if (!payload) return {};
  std::shared_ptr<const ZQColor> color = payload->color.makeZQColor();
  if (!color || !findSlot(color)) return std::unexpected(TarnovelError::badParameter());
  std::optional<Color> shown = Color::initFromZQColor(*color);
  if (!shown) return std::unexpected(TarnovelError::badParameter());
  payload->color = *shown;
  if (payload->rainbowSpeed <= rainbowSpeedRange_.lowerBound)
    payload->rainbowSpeed = rainbowSpeedRange_.lowerBound;
  else if (payload->rainbowSpeed > rainbowSpeedRange_.upperBound)
    payload->rainbowSpeed = rainbowSpeedRange_.upperBound;
  return {};
}

}  // namespace tarnovel

#pragma once

// The colour kinds: colour components (one LED colour per channel), colour
// wheels, colour filters with their fine channels, green saturation, and
// cross-fades to a colour.

#include "profiles/ZQCapability.h"

#include <memory>
#include <string>
#include <string_view>

namespace tarnovel {

class ZQColor;
class ZQHomogeneousColor;

// One colour component of a beam group, named by its setting's
// "componentName" ("Red", "Green", ..., "Ultraviolet"; "RedFine" for the fine
// channel of red). Components of one beam group sit on consecutive channels
// with equal beam indexes.
class ZQColorComponentCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQColorComponentCapability)

  // "ColorComponentName-" and the name without "Fine" (the name itself when
  // the strings table lacks it); a fine name is followed by a blank and the
  // text of "CapabName-FineSuffix".
  static std::string displayNameForColorComponentName(std::string_view componentName);
  // The component's name (depends on "setting.parameters").
  std::string displayName() const override;
  // Cyan, magenta and yellow have a details view.
  bool wantsDetailsView() const override;
  // Joins the beam group of the components on the channels just before it
  // when that group lacks this component; see the source.
  std::optional<platform::IndexSet> findInitialBeamIndexesWithComparisonBlock(
      const ComparisonBlock& block) const override;
  void prepareCapability() override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 protected:
  ZQColorComponentCapability() = default;
  friend class ZQCapabilityClass;

 private:
  std::string componentName() const;
};

// A colour wheel: each setting a wheel slot (mode 0, a colour) or a rainbow
// rotation (mode 1, direction 1 counter-clockwise), with an optional "name".
class ZQColorWheelCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQColorWheelCapability)

  // The colour a new slot at the index proposes, following what the slots
  // before it show (random colours in turn, split colours in pairs, numbered
  // colours counting up, rainbows in both directions), else white, else the
  // lowest unused numbered colour. Never none.
  std::shared_ptr<const ZQColor> initialColorForSettingAtIndex(std::size_t index) const;
  // The colour of the slot after the first slot showing the colour when that
  // is a homogeneous colour; white otherwise.
  std::shared_ptr<const ZQHomogeneousColor> findSecondColorWithColor(
      const std::shared_ptr<const ZQColor>& color) const;
  // The first setting before the index whose "color" equals the colour. An
  // index at or beyond the count is reported ("index < settings.count").
  SettingPtr findSettingWithColorBeforeIndex(const std::shared_ptr<const ZQColor>& color,
                                             std::size_t index) const;

  void prepareSettingAtIndex(std::size_t index) override;
  void prepareSettingAtIndexAsCopyOfSettingAtIndex(std::size_t index, std::size_t origIndex) override;

 protected:
  ZQColorWheelCapability() = default;
  friend class ZQCapabilityClass;
};

// A colour filter: the first setting "mode" 0, the others 1. Old data
// without a "mode" reads as mode 0.
class ZQColorFilterCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQColorFilterCapability)
  void prepareCapability() override;
  void prepareSettingAtIndex(std::size_t index) override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

 protected:
  ZQColorFilterCapability() = default;
  friend class ZQCapabilityClass;
};

class ZQColorFilterFineCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQColorFilterFineCapability)
  void prepareCapability() override;

 protected:
  ZQColorFilterFineCapability() = default;
  friend class ZQCapabilityClass;
};

// Green saturation: settings in the modes 3, 0 and 1.
class ZQGreenSaturationCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQGreenSaturationCapability)
  void prepareCapability() override;
  void prepareSettingAtIndex(std::size_t index) override;

 protected:
  ZQGreenSaturationCapability() = default;
  friend class ZQCapabilityClass;
};

class ZQGreenSaturationFineCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQGreenSaturationFineCapability)
  void prepareCapability() override;

 protected:
  ZQGreenSaturationFineCapability() = default;
  friend class ZQCapabilityClass;
};

// A cross-fade to a colour; its setting's "transform" is shared by all
// capabilities of the kind.
class ZQXfadeToColorCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQXfadeToColorCapability)
  void prepareCapability() override;

 protected:
  ZQXfadeToColorCapability() = default;
  friend class ZQCapabilityClass;
};

class ZQXfadeToColorFineCapability : public ZQCapability {
  ZQ_CAPABILITY_KIND_MEMBERS(ZQXfadeToColorFineCapability)
  void prepareCapability() override;

 protected:
  ZQXfadeToColorFineCapability() = default;
  friend class ZQCapabilityClass;
};

}  // namespace tarnovel

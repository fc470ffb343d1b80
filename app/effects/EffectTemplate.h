#pragma once

// A named recipe for a new effect: its class, the feature it drives, its
// parameters and, optionally, a pixel order with a granularity. Built-in
// templates also carry up to three blocks that check and adapt the recipe to
// the fixtures it is applied to; the project keeps the user's templates
// (DocumentEffectTemplatesStore) in their archived form "ZQEffectTemplate".
//
//   auto saved = EffectTemplate::initWithEffect(*effect, "Slow Chase", /*includePixelOrder=*/false);
//   document->effectTemplates()->addEffectTemplate(saved);
//
// The blocks and the custom icon exist in memory only: a template read from
// a project has neither.
//
// Archive ("ZQEffectTemplate"), keys in writing order: "name" (text,
// required), "effectClass" ("ZQPatternEffect", "ZQMovementEffect",
// "ZQCurveEffect" or "ZQFanningEffect"; required), "feature" (text form,
// required), "parameters" (dictionary, optional), "pixelOrder" (a
// ZQPixelOrder, optional), "pixelOrderGranularity" (integer; a negative one
// reads as 0). An archive missing a required key makes no template.
//
// Threads: main thread.

#include "FPStorage/Effect.h"
#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/PixelOrder.h"
#include "app/document/DocumentStores.h"
#include "platform/core/Error.h"
#include "platform/notify/ObservableObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class QImage;

namespace tarnovel {

class Document;
class Fixture;
class Preset;

// The error domain of a validation block; code 1 asks the user to confirm
// (user info "ZQAlertFirstButtonTitle", "ZQAlertAccessoryView"), any other
// non-zero code refuses, 0 counts as no error.
inline constexpr std::string_view kEffectTemplateValidationErrorDomain =
    "EffectTemplateValidationErrorDomain";

class EffectTemplate final : public platform::ObservableObject, public EffectTemplateInterface {
 public:
  using PreflightValidationBlock = std::function<bool(const std::set<std::shared_ptr<Fixture>>& fixtures)>;
  using ValidationBlock = std::function<std::optional<platform::Error>(
      const EffectParameters& parameters, const EffectExtent& extent, Document& document)>;
  using ConfigurationBlock = std::function<void(MutableEffect& effect, Preset& preset, Document& document)>;
  // Brings the parameters of templates written by older versions up to date
  // (the curve and pattern migrations of the effect runtime). Without one the
  // parameters stay as read.
  using ParametersMigration = std::function<EffectParameters(EffectClass effectClass, const Feature& feature,
                                                             EffectParameters parameters)>;

  // What the effect chooser shows: the custom image, else the named image of
  // the effect class (none for fanning).
  struct IconImage {
    std::shared_ptr<const QImage> customImage;
    std::optional<std::string_view> imageName;
    friend bool operator==(const IconImage&, const IconImage&) = default;
  };

  static std::shared_ptr<EffectTemplate> make(EffectClass effectClass, Feature feature, std::string name);
  // Class, feature and parameters of the effect; its pixel order only with
  // the flag, its granularity always.
  static std::shared_ptr<EffectTemplate> initWithEffect(const Effect& effect, std::string name,
                                                        bool includePixelOrder);

  // For the class registry's reader only; the template is filled by initWithCoder.
  EffectTemplate() = default;

  EffectClass effectClass() const { return effectClass_; }
  const Feature& feature() const { return feature_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { changeProperty("name", name_, std::move(name)); }
  const std::optional<EffectParameters>& parameters() const { return parameters_; }
  void setParameters(std::optional<EffectParameters> parameters) { parameters_ = std::move(parameters); }
  const std::shared_ptr<const PixelOrder>& pixelOrder() const { return pixelOrder_; }
  void setPixelOrder(std::shared_ptr<const PixelOrder> pixelOrder) { pixelOrder_ = std::move(pixelOrder); }
  ZQPixelOrderGranularity pixelOrderGranularity() const { return pixelOrderGranularity_; }
  void setPixelOrderGranularity(ZQPixelOrderGranularity granularity) { pixelOrderGranularity_ = granularity; }

  PreflightValidationBlock preflightValidationBlock;
  ValidationBlock validationBlock;
  ConfigurationBlock configurationBlock;

  const std::shared_ptr<const QImage>& customIconImage() const { return customIconImage_; }
  // Observers of "iconImage" hear of it too.
  void setCustomIconImage(std::shared_ptr<const QImage> image) {
    changeProperty("customIconImage", customIconImage_, std::move(image));
  }
  IconImage iconImage() const;
  std::string description() const { return name_; }

  static void setParametersMigration(ParametersMigration migration);

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  EffectClass effectClass_ = EffectClass::pattern;
  Feature feature_ = Feature(StandardFeature::intensity);
  std::string name_;
  std::optional<EffectParameters> parameters_;
  std::shared_ptr<const PixelOrder> pixelOrder_;
  ZQPixelOrderGranularity pixelOrderGranularity_{};
  std::shared_ptr<const QImage> customIconImage_;
};

// Registers "ZQEffectTemplate" (and the classes below it); calling it again
// changes nothing.
void registerEffectsArchivedClasses();

}  // namespace tarnovel

#include "app/ui/support/ModifierValueFormatter.h"

#include "app/ui/support/LabelAndValueText.h"
#include "app/ui/support/MetaModifierFormatters.h"

namespace tarnovel {

std::optional<RichText> ModifierValueFormatter::richTextForObjectValue(const platform::PropertyValue& object,
                                                                       const TextAttributes&) const {
  const MetaModifierSpec& spec = MetaModifierSpec::forMetaModifier(metaModifier_);
  const auto value = metaModifierValueFormatter(metaModifier_).stringForObjectValue(object);
  // labelAndValueText writes the label in capitals.
  return labelAndValueText(spec.localizedName, value);
}

}  // namespace tarnovel

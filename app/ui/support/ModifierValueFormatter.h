#pragma once

// A meta modifier's value as the label-and-value text of slider tags:
// "INTENSITY  ×50%", "PAN  −90°". The label is the meta modifier's name, the
// value its value formatter's text (empty when that gives none).
//
//   ModifierValueFormatter formatter(MetaModifier::speed);
//   formatter.richTextForObjectValue(PropertyValue(2.5), {});   // "SPEED" + U+2003 + "2.5×"
//
// Made only for one meta modifier (there is no empty formatter to decode).
// An object the value formatter cannot show gives the label alone; text to
// value is not offered.

#include "app/engine/values/MetaModifier.h"
#include "app/ui/support/LabelAndValueText.h"

namespace tarnovel {

class ModifierValueFormatter final : public LabelAndValueFormatter {
 public:
  explicit ModifierValueFormatter(MetaModifier metaModifier) : metaModifier_(metaModifier) {}

  MetaModifier metaModifier() const { return metaModifier_; }

  // The default attributes are not used: both parts have their own looks.
  std::optional<RichText> richTextForObjectValue(const platform::PropertyValue& object,
                                                 const TextAttributes& defaults) const override;

 private:
  MetaModifier metaModifier_;
};

}  // namespace tarnovel

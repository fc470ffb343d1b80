#include "TarnovelBase/ui/KeyEquivalent.h"

#include "TarnovelBase/NumericUtilities.h"

namespace tarnovel {

const KeyEquivalent& KeyEquivalent::enterKey() {
  static const KeyEquivalent key{std::string(kEnterKeyEquivalent)};
  return key;
}

const KeyEquivalent& KeyEquivalent::backTabKey() {
  static const KeyEquivalent key{std::string(kBackTabKeyEquivalent)};
  return key;
}

platform::ui::ModifierFlags allModifierKeys() {
  static_assert(kStandardModifierFlags == platform::ui::ModifierFlags::keyEquivalentMask);
  return {kStandardModifierFlags};
}

}  // namespace tarnovel

#pragma once

// Between the parameters of a colour-wheel or gobo-wheel setting and the
// colour or gobo that the setting shows: for the initial colour or gobo of a
// new wheel slot, for the pickers of the fixture editor and for the feature
// specs.
//
// Parameters used: "mode", "direction", "color" (a colour object),
// "goboIdentifier" (text), "transformation", and the flags "rotating",
// "indexed", "shaking". Colour-wheel modes: 0 a colour, 1 a rainbow. Gobo
// modes: 0 a gobo (with the movement flags), 3 a gobo-wheel rotation
// (direction 1 counter-clockwise); the older modes 1 (shaking), 2 (indexed)
// and 5 (rotating) are still read.

#include "TarnovelBase/ZQGoboFwd.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnovel {

class ZQColor;
class ZQSetting;
class ZQMutableSetting;
class ZQEmbeddedGoboSource;

// The colour the setting shows: mode 0 its "color", mode 1 the rainbow of its
// direction ("Rainbow CCW" for direction 1, else "Rainbow CW"); none for any
// other mode or a missing colour.
std::shared_ptr<const ZQColor> ZQColorForSetting(const ZQSetting& setting);
// A rainbow colour: mode 1 and its direction; any other colour: mode 0 and
// the colour under "color" (none removes it).
void ZQApplyColorToSetting(const std::shared_ptr<const ZQColor>& color, ZQMutableSetting& setting);

// The gobo of an identifier by its category: built-in and user gobos as such,
// embedded gobos from the profile (none without one), numeric gobos, the
// special gobos by exact identifier; none for anything else.
ZQGoboPtr ZQGoboForIdentifier(std::string_view identifier, const ZQEmbeddedGoboSource* profile);
// The gobo the setting shows: modes 0, 1, 2 and 5 the gobo of its
// "goboIdentifier" (the unknown gobo when there is none for it, the open gobo
// without an identifier); mode 3 the cycle of its direction; none otherwise.
ZQGoboPtr ZQGoboForSetting(const ZQSetting& setting, const ZQEmbeddedGoboSource* profile);
// A cycle gobo: mode 3 with its direction and identifier, "transformation" 0
// when missing, no movement flags. Any other gobo: its identifier, the mode
// kept when it is 0, 1, 2 or 5 (else 0); the open gobo neither rotates nor
// is indexed. A missing gobo is reported ("No gobo was given") and changes nothing.
void ZQApplyGoboToSetting(const ZQGoboPtr& gobo, ZQMutableSetting& setting);

enum class ZQGoboMovement : std::int64_t { none = 0, rotating = 1, shaking = 2, indexed = 3 };
struct ZQGoboMovementOfSetting {
  ZQGoboMovement movement = ZQGoboMovement::none;
  // Whether the setting's mode itself says it (the older modes 1, 2, 5)
  // rather than a flag of mode 0.
  bool impliedByMode = false;
  friend bool operator==(const ZQGoboMovementOfSetting&, const ZQGoboMovementOfSetting&) = default;
};
ZQGoboMovementOfSetting ZQGoboMovementForSetting(const ZQSetting& setting);

// The colour picker's 18 places: nine named colours, an empty place (none),
// and their eight light variants.
std::vector<std::shared_ptr<const ZQColor>> ZQDefaultPickerColors();

}  // namespace tarnovel

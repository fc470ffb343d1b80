#pragma once

// Approximations for drawing: a screen shows red, green and blue only, while
// colours also hold extra emitters, filters, gels, dynamic and split
// colours. The one-colour approximation of extended colours is
// ExtendedComponentColor::approximateRGB.

#include "TarnovelBase/Color.h"
#include "TarnovelBase/ComponentColor.h"

#include <vector>

namespace tarnovel {

// The component colours with which the stage fills a fixture's beams: the
// colour itself for a component colour, a tint for a correction filter and
// for ultraviolet, the first colour of each half for a split colour (nothing
// when either half has none), and nothing for gel, dynamic and numbered
// colours.
std::vector<ComponentColor> approximateComponentColors(const Color& color);

}  // namespace tarnovel

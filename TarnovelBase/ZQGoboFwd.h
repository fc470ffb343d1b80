#pragma once

// The gobo's names, for headers that hold gobos without asking them
// anything. ZQGobo.h declares the gobo (identity and archived form, no Qt);
// GoboImage.h its pictures, which need QtGui and live in TarnovelBaseGui,
// out of reach of the output path.

#include <memory>

namespace tarnovel {

class ZQGobo;
using ZQGoboPtr = std::shared_ptr<ZQGobo>;

class GoboImage;
using GoboImagePtr = std::shared_ptr<const GoboImage>;

}  // namespace tarnovel

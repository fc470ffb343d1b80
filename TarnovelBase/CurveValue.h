#pragma once

// The value of a curve at x: linear along straight segments, the polynomial
// through its points along a run of curved ones. Not clamped (a curved run
// may overshoot); x at or beyond the last point gives the last point's y, x
// before the first extrapolates the first segment or run. Fades and curve
// effects call it every frame: it allocates nothing and takes no lock.

namespace tarnovel {

class Curve;

double curveValueAt(const Curve& curve, double x);

}  // namespace tarnovel

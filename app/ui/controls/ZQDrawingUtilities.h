#pragma once

// Drawing helpers of the controls: the rounded rectangle with a chosen set
// of rounded corners (the focus-ring mask of the buttons) and the checkbox
// pictures.
//
//   QPainterPath ring = ZQCreateRoundedRectPath(kZQLayerCornerMinXMinY | kZQLayerCornerMinXMaxY,
//                                               nullptr, 6, bezelRect);
//   platform::ui::Image box = checkboxImageWithSize({16, 16}, 1, false);   // the same object each time
//
// The checkbox pictures may be asked for on any thread (their cache has a
// lock); they are drawn with the catalogue's marks, on the main thread.

#include "platform/ui/Image.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <cstdint>

namespace tarnovel {

// The corner bits of a layer, named by coordinate (y up, as the controls'
// geometry is given): the corner at (min x, min y) and so on.
inline constexpr std::uint64_t kZQLayerCornerMinXMinY = 1;
inline constexpr std::uint64_t kZQLayerCornerMaxXMinY = 2;
inline constexpr std::uint64_t kZQLayerCornerMinXMaxY = 4;
inline constexpr std::uint64_t kZQLayerCornerMaxXMaxY = 8;

// A closed path from the middle of the left edge (min x, mid y) round the
// corners (min x, min y), (max x, min y), (max x, max y), (min x, max y): an
// arc of the radius at each corner whose layer bit (1, 2, 8, 4 in that
// order) is set, a straight corner elsewhere. The transform, when given,
// applies to every segment. Coordinates are taken as they are (the path is
// the same in a flipped and an unflipped space; only the bits name corners
// by coordinate).
QPainterPath ZQCreateRoundedRectPath(std::uint64_t cornerMask, const QTransform* transform, double radius,
                                     const QRectF& rect);

// The checkbox picture for a size, a state (1 on, 0 off, -1 mixed; any
// other non-zero state draws as on) and a highlight: a translucent rounded
// square, the black check mark or dash, darkened while highlighted. Made
// once per (size, state, highlight) and kept; the same values give the
// same image. A size without area is reported and still made.
platform::ui::Image checkboxImageWithSize(QSizeF size, std::int64_t state, bool highlighted);
// A new picture, not cached.
platform::ui::Image makeCheckboxImageWithSize(QSizeF size, std::int64_t state, bool highlighted);

}  // namespace tarnovel

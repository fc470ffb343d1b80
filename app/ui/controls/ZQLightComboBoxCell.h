#pragma once

// The light-theme combo box, pop-up button and text field cells:
// - ZQLightComboBoxCell: without its button a bare editable text with a
//   small pull-down arrow; its text may stay undimmed when disabled;
// - ZQLightPopUpButtonCell: flat bezels, accent-coloured content (black
//   while pressed), the pull-down arrow placed by style and size, no
//   first-responder ring;
// - ZQLightTextFieldCell: text that may stay undimmed when disabled, and a
//   focus ring 2 points outside a field without a bezel.
//
//   auto* gel = new ZQCellComboBox(std::make_unique<ZQLightComboBoxCell>());
//   gel->comboCell().setButtonBordered(false);    // the small arrow instead of the button
//
// Size classes: "regular-system" is the regular control size with a font
// of the system size, "regular-18" the regular size with an 18-point font,
// "small" the small control size.
//
// Main thread only.

#include "app/ui/controls/ZQCell.h"

#include <optional>

namespace tarnovel {

enum class ZQLightSizeClass { regularSystem, regular18, small, other };
ZQLightSizeClass ZQLightSizeClassOf(ZQControlSize size, const QFont& font);

class ZQLightComboBoxCell : public ZQBaseComboBoxCell {
 public:
  ZQLightComboBoxCell();
  bool textDimsWhenDisabled() const { return !textStaysUndimmed_; }
  void setTextDimsWhenDisabled(bool value) { textStaysUndimmed_ = !value; }
  bool hasArrow() const { return hasArrow_; }
  void setHasArrow(bool value) { hasArrow_ = value; }

  // Where the text is drawn, where the arrow goes (none: no arrow), and
  // where the editor goes.
  QRectF interiorFrameForFrame(const QRectF& frame) const;
  std::optional<QRectF> arrowRectForFrame(const QRectF& frame) const;
  QRectF editingFrameForFrame(const QRectF& frame) const override;

  void drawWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
  QPainterPath focusRingMaskWithFrame(const QRectF& frame) const override;
  QRectF buttonRectForFrame(const QRectF& frame) const override;

 private:
  ZQLightSizeClass sizeClass() const { return ZQLightSizeClassOf(controlSize(), font()); }
  bool textStaysUndimmed_ = false;
  bool hasArrow_ = true;
};

class ZQLightPopUpButtonCell : public ZQBasePopUpButtonCell {
 public:
  ZQLightPopUpButtonCell();

  // The arrow's rectangle by bezel style and control size (none: no arrow).
  std::optional<QRectF> pullDownArrowRect(const QRectF& frame) const;
  // The tint of the content (none: drawn as it is).
  std::optional<QColor> contentTint() const;

  QRectF titleRectForBounds(const QRectF& bounds) const override;
  void drawWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawBezelWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawArrowWithFrame(QPainter& painter, const QRectF& frame) override;
  ZQCellTitle attributedTitle() const override;
  QPainterPath focusRingMaskWithFrame(const QRectF& frame) const override;
  QRectF trackingFrameForFrame(const QRectF& frame) const override;

 private:
  void drawTintedContent(QPainter& painter, const QRectF& frame, bool interiorOnly);
};

class ZQLightTextFieldCell : public ZQBaseTextFieldCell {
 public:
  bool textDimsWhenDisabled() const { return !textStaysUndimmed_; }
  void setTextDimsWhenDisabled(bool value) { textStaysUndimmed_ = !value; }

  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
  QPainterPath focusRingMaskWithFrame(const QRectF& frame) const override;
  QRectF focusRingMaskBoundsForFrame(const QRectF& frame) const override;

 private:
  bool textStaysUndimmed_ = false;
};

}  // namespace tarnovel

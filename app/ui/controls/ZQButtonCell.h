#pragma once

// Small cells of the dark interface:
// - ZQBorderlessButtonCell and ZQBorderlessPopUpButtonCell: titles in the
//   look's text colour, whatever the title's own;
// - ZQButtonCell: tints template images itself (dark grey, black while
//   pressed, half opaque when disabled), fitted by the cell's image scaling
//   and aligned to the pixels; the base of the light-theme button cell;
// - ZQMenuItemTemplateImageTextAttachmentCell: template images of menu
//   items turn white in a dark menu;
// - ZQMenuTextFieldCell: a text field with a pull-down arrow at its right
//   end that opens the cell's menu.
//
//   auto* add = new ZQCellButton(std::make_unique<ZQButtonCell>());
//   add->cell().setImage(Image::named("AddTemplate"));
//   add->cell().setBordered(false);
//
//   auto* name = new ZQCellTextField(std::make_unique<ZQMenuTextFieldCell>());
//   name->cell().setMenu(recentNames);          // the arrow opens it below the field
//
// Main thread only.

#include "app/ui/controls/ZQCell.h"

namespace tarnovel {

class ZQBorderlessButtonCell : public ZQBaseButtonCell {
 public:
  ZQCellTitle attributedTitle() const override;
};

class ZQBorderlessPopUpButtonCell : public ZQBasePopUpButtonCell {
 public:
  ZQCellTitle attributedTitle() const override;
};

class ZQButtonCell : public ZQBorderlessButtonCell {
 public:
  // Where a template image is drawn in the frame (zero without a control
  // view, as there are no pixels to align to).
  QRectF templateImageRect(const platform::ui::Image& image, const QRectF& frame) const;
  // The colour a template image takes.
  QColor templateImageColor() const;
  void drawImage(QPainter& painter, const platform::ui::Image& image, const QRectF& frame) override;
};

class ZQMenuItemTemplateImageTextAttachmentCell {
 public:
  const platform::ui::Image& image() const { return image_; }
  void setImage(platform::ui::Image image) { image_ = std::move(image); }
  // Dark: the image white (a template) inside the frame; else as it is.
  void drawWithFrame(QPainter& painter, const QRectF& frame, bool darkAppearance) const;

 private:
  platform::ui::Image image_;
};

// The width of the arrow area at the right end of a menu text field.
inline constexpr double kZQMenuTextFieldArrowWidth = 12;

class ZQMenuTextFieldCell : public ZQBaseTextFieldCell {
 public:
  // Where the arrow is drawn.
  QRectF arrowRectForFrame(const QRectF& frame) const;
  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
  QRectF editingFrameForFrame(const QRectF& frame) const override;
  // A press on the arrow opens the menu (if any) below the field and is
  // taken either way, so it never reaches the text editing.
  bool trackMouse(QPointF location, const QRectF& frame) override;
};

}  // namespace tarnovel

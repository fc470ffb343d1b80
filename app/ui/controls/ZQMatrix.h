#pragma once

// A grid of ZQButtons acting as one segmented control: laid out edge to
// edge with a small gap, only the grid's outer corners and edges rounded
// and bordered, the mouse tracked across the whole grid (a press may slide
// from one segment to another), one action for all buttons, and a
// selection kept as a set of button tags shown through the buttons' states.
//
//   auto* modes = new ZQMatrix();
//   modes->setNumberOfRows(1, 3);
//   modes->buttonAtRow(0, 0)->setTitle("Colour");     // tags are the indexes: 0, 1, 2
//   ...
//   modes->setAction("changeMode:");                  // buttons without an action send this
//   modes->setSelectedButtonTags({1});                // button 1 on, the others off
//   // in changeMode: modes->clickedButton()->tag()
//
// Row 0 is the top row. Buttons are in row-major order (index = column +
// row x columns). Main thread only.

#include "app/ui/controls/ZQButton.h"
#include "platform/ui/View.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel {

class ZQMatrix : public platform::ui::View, public platform::ui::UserInterfaceItem {
 public:
  // Makes the grid's buttons; a ZQButton or a subclass.
  using ButtonFactory = std::function<ZQButton*()>;

  explicit ZQMatrix(QWidget* parent = nullptr);
  ~ZQMatrix() override;

  std::size_t numberOfRows() const { return rows_; }
  std::size_t numberOfColumns() const { return columns_; }
  // Keeps the buttons that still fit (with their tags, titles and states),
  // removes the rest from the end and adds new ones tagged by their index.
  void setNumberOfRows(std::size_t rows, std::size_t columns);
  // Later buttons are made with it; an empty factory is reported and kept.
  void setButtonClass(ButtonFactory factory);
  const std::vector<ZQButton*>& buttons() const { return buttons_; }
  // The button of a cell; none (reported) outside the grid.
  ZQButton* buttonAtRow(std::size_t row, std::size_t column) const;
  ZQButton* buttonWithTag(std::int64_t tag) const;
  // In row-major order; setting the flag stops the walk.
  void enumerateButtonsUsingBlock(const std::function<void(ZQButton* button, std::size_t row,
                                                           std::size_t column, bool& stop)>& block) const;
  // The row and column of a button, none when it is not in the grid.
  std::optional<std::pair<std::size_t, std::size_t>> rowAndColumnOfButton(const ZQButton* button) const;
  // The first button taking a click at the point (the matrix's coordinates).
  ZQButton* buttonAtPoint(QPointF point) const;

  // ---- action (for buttons without an action of their own)

  platform::ui::Responder* target() const { return target_.get(); }
  void setTarget(platform::ui::Responder* target);
  std::string action() const override { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  ZQButtonActionMask actionMask() const { return actionMask_; }
  void setActionMask(ZQButtonActionMask mask) { actionMask_ = mask; }
  // The button whose click sent the matrix's action.
  ZQButton* clickedButton() const { return clickedButton_.data(); }
  void setClickedButton(ZQButton* button) { clickedButton_ = button; }
  std::uint64_t mouseDownFlags() const { return mouseDownFlags_; }
  std::int64_t clickCount() const { return clickCount_; }

  // ---- look (bezel style and inset level go to new buttons)

  ZQButtonBezelStyle bezelStyle() const { return bezelStyle_; }
  // Rounded: spacing 1 x 1, square inner corners; recessed: spacing 2 x 2,
  // rounded inner corners; translucent: no spacing.
  void setBezelStyle(ZQButtonBezelStyle style);
  std::int64_t insetLevel() const { return insetLevel_; }
  void setInsetLevel(std::int64_t level) { insetLevel_ = level; }
  QSizeF interbuttonSpacing() const { return spacing_; }
  void setInterbuttonSpacing(QSizeF spacing) { spacing_ = spacing; }
  std::uint64_t outerBorderMask() const { return outerBorderMask_; }
  void setOuterBorderMask(std::uint64_t mask);
  std::uint64_t roundedCornerMask() const { return roundedCornerMask_; }
  void setRoundedCornerMask(std::uint64_t mask);
  bool hasRoundedInnerCorners() const { return hasRoundedInnerCorners_; }
  void setHasRoundedInnerCorners(bool value);

  // ---- selection

  const std::set<std::int64_t>& selectedButtonTags() const { return selectedTags_; }
  // One tag selected shows as on, several as mixed; the others off.
  void setSelectedButtonTags(std::set<std::int64_t> tags, bool scroll = false);
  std::vector<ZQButton*> selectedButtons() const;
  void scrollButtonsToVisible(const std::vector<ZQButton*>& buttons);

  // ---- tracking (from a button's mouse-down)

  void trackMouse(const platform::ui::Event& mouseDown);
  void cancelMouseTracking() { cancelMouseTracking_ = true; }

  QSizeF intrinsicContentSize() const;
  QSize sizeHint() const override;
  void layout();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ZQButton* makeNewButton();
  void updateButtonBordersAndCorners();
  ZQButton* enabledButtonAtPoint(QPointF point) const;

  std::size_t rows_ = 0;
  std::size_t columns_ = 0;
  ButtonFactory factory_;
  std::vector<ZQButton*> buttons_;
  platform::ui::ResponderRef target_;
  std::string action_;
  ZQButtonActionMask actionMask_ = ZQButtonActionMaskMouseUp;
  ZQButtonBezelStyle bezelStyle_ = ZQButtonBezelStyleRounded;
  std::int64_t insetLevel_ = 2;
  QSizeF spacing_{1, 1};
  std::uint64_t outerBorderMask_ = 255;
  std::uint64_t roundedCornerMask_ = 255;
  bool hasRoundedInnerCorners_ = false;
  std::set<std::int64_t> selectedTags_;
  QPointer<ZQButton> clickedButton_;
  std::uint64_t mouseDownFlags_ = 0;
  std::int64_t clickCount_ = 0;
  bool cancelMouseTracking_ = false;
  std::shared_ptr<platform::ui::TrackingSession> session_;
};

}  // namespace tarnovel

#pragma once

// The dark lists: ZQDarkTableView and ZQDarkOutlineView, on the framework's
// view-based tables, with ZQDarkTableRowViews for their rows. Both draw a
// white outline round the row of an open context menu (joined across
// selected rows), keep the rows' selection plates current, show no
// selection while a drop is being shown, answer "selectNone:" (a beep with
// nothing selected), and drop in white. The outline adds: Return starts
// editing the only selected row's first text field, Tab and Back-tab move
// through the window's key views, Escape reaches its delegate first, a
// click on a text field of a multi-row selection starts editing it after
// half a second (a second click within that time cancels), a left margin
// for its chevrons, which ZQDarkDisclosureButton draws white (black on a
// selected row).
//
//   auto* presets = new ZQDarkOutlineView();
//   presets->addTableColumn({"name", 240});
//   presets->setDataSource(&source);
//   presets->setDelegate(&controller);    // a ZQDarkOutlineViewDelegate
//   presets->setAllowsMultipleSelection(true);
//
// Deep presses never reach the application here: forceClickOnItem is a
// delegate hook that nothing calls.
//
// Main thread only.

#include "platform/ui/TableView.h"

#include <QtWidgets/QScrollBar>

#include <cmath>

class QLineEdit;

namespace tarnovel {

class ZQDarkOutlineView;

class ZQDarkOutlineViewDelegate : public platform::ui::OutlineViewDelegate {
 public:
  // A deep press on a row's item (never called here).
  virtual void darkOutlineViewForceClickOnItem(ZQDarkOutlineView& outline, platform::ui::OutlineItem item) {
    (void)outline, (void)item;
  }
  // Escape, before the outline's own handling.
  virtual void darkOutlineViewCancelOperation(ZQDarkOutlineView& outline) { (void)outline; }
  virtual bool darkOutlineViewShouldAllowMultiRowEditing(ZQDarkOutlineView& outline, std::size_t row,
                                                         QLineEdit* textField) {
    (void)outline, (void)row, (void)textField;
    return false;
  }
  // A text field of the outline is about to start editing.
  virtual bool darkOutlineViewShouldAllowEditingTextField(ZQDarkOutlineView& outline, QLineEdit* textField) {
    (void)outline, (void)textField;
    return true;
  }
};

// The chevron of the dark outlines: white, black on a selected row.
class ZQDarkDisclosureButton : public platform::ui::DisclosureButton {
 public:
  explicit ZQDarkDisclosureButton(QWidget* parent = nullptr) : DisclosureButton(parent) {}
  QColor chevronColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Qt's scroller, styled dark: a translucent white knob, the slot drawn only
// when asked.
class ZQDarkScroller : public QScrollBar {
 public:
  explicit ZQDarkScroller(Qt::Orientation orientation, QWidget* parent = nullptr);
  bool isHorizontal() const { return orientation() == Qt::Horizontal; }
  bool drawsKnobSlotBackground() const { return drawsKnobSlotBackground_; }
  void setDrawsKnobSlotBackground(bool value);
  // The knob as drawn, inset as the dark look wants it.
  QRectF knobRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool drawsKnobSlotBackground_ = false;
};

class ZQDarkTableView : public platform::ui::TableView {
 public:
  explicit ZQDarkTableView(QWidget* parent = nullptr);
  bool isRowSelected(std::size_t row) const override;
  void selectRowIndexes(const platform::IndexSet& indexes, bool extendingSelection) override;
  void drawContextMenuHighlightForRow(QPainter& painter, platform::ui::TableRowView& rowView) override;
  void prepareDraggingDestination(std::size_t row, bool on) override;
  QColor dropHighlightColor() const override { return Qt::white; }
  bool isPreparingDropFeedback() const { return preparingDropFeedback_; }

 protected:
  platform::ui::TableRowView* makeDefaultRowView() override;

 private:
  bool preparingDropFeedback_ = false;
};

class ZQDarkOutlineView : public platform::ui::OutlineView {
 public:
  explicit ZQDarkOutlineView(QWidget* parent = nullptr);
  ~ZQDarkOutlineView() override;

  ZQDarkOutlineViewDelegate* darkDelegate() const;
  double leftMargin() const { return leftMargin_; }
  void setLeftMargin(double margin) { leftMargin_ = margin; }
  double rightMargin() const { return rightMargin_; }
  void setRightMargin(double margin) { rightMargin_ = margin; }
  // Whether its text fields end editing on Return with the outline's help.
  virtual bool textFieldsNeedSomeHelpToEndEditing() const { return false; }

  // A click released on a text field of a multi-row selection; true when
  // editing was scheduled (the click is then consumed).
  bool checkForMultiRowEditing(const platform::ui::Event& mouseUp, int row);
  void scheduleMultiRowEditingTimer(std::size_t row, QLineEdit* textField);
  void beginMultiRowEditing(QLineEdit* textField);
  void cancelMultiRowEditingTimer();
  bool hasPendingMultiRowEditing() const;

  // ---- OutlineView
  bool isRowSelected(std::size_t row) const override;
  void selectRowIndexes(const platform::IndexSet& indexes, bool extendingSelection) override;
  void drawContextMenuHighlightForRow(QPainter& painter, platform::ui::TableRowView& rowView) override;
  void prepareDraggingDestination(std::size_t row, bool on) override;
  QColor dropHighlightColor() const override { return Qt::white; }
  QRectF frameOfOutlineCellAtRow(std::size_t row) const override;
  void mouseDownInRow(const platform::ui::Event& event, int row) override;
  void keyDown(const platform::ui::Event& event) override;

 protected:
  platform::ui::TableRowView* makeDefaultRowView() override;
  platform::ui::DisclosureButton* makeDisclosureButton() override;

 private:
  bool preparingDropFeedback_ = false;
  double leftMargin_ = 0;
  double rightMargin_ = 0;
  QPointer<QLineEdit> pendingField_;
};

}  // namespace tarnovel

#pragma once

// The rows of the dark tables and outlines. A row draws no selection of its
// own: behind its cells it shows a rounded translucent plate for the
// selection (joining the plates of neighbouring selected rows) and a
// rounded yellow plate while the row is being edited. It tells its cells
// whether they stand on an emphasised background, can flash its selection
// and, in subclasses that ask for it, follows the mouse.
//
//   class PresetRow final : public ZQDarkTableRowView {
//     bool tracksMouseInside() const override { return true; }    // hover look
//   };
//   rowView->setEditing(true);                                     // the yellow plate
//   rowView->flashSelection();                                     // three blinks in half a second
//
// ZQDarkTableProgressIndicator is the thin progress bar of such rows.
//
// Main thread only.

#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerView.h"
#include "platform/ui/TableView.h"

#include <vector>

namespace tarnovel {

class ZQDarkTableRowView;

// The selection plate: round corners only where the selection ends.
class ZQDarkTableRowSelectionHighlightView : public QWidget {
 public:
  explicit ZQDarkTableRowSelectionHighlightView(ZQDarkTableRowView* rowView);
  ZQDarkTableRowView* rowView() const { return rowView_; }
  // Qt corner bits of the plate as drawn (1 top left, 2 top right, 4 bottom left, 8 bottom right).
  unsigned roundedCorners() const;
  QColor color() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ZQDarkTableRowView* rowView_;
};

class ZQDarkTableRowEditHighlightView : public QWidget {
 public:
  explicit ZQDarkTableRowEditHighlightView(QWidget* parent);
  static QColor color();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class ZQDarkTableRowView : public platform::ui::TableRowView {
 public:
  explicit ZQDarkTableRowView(QWidget* parent = nullptr);
  ~ZQDarkTableRowView() override;

  bool isEditing() const { return editing_; }
  void setEditing(bool editing);
  std::int64_t selectionIndentationLevel() const { return selectionIndentationLevel_; }
  void setSelectionIndentationLevel(std::int64_t level);
  // Hover tracking: false here; subclasses that want it answer true.
  virtual bool tracksMouseInside() const { return false; }
  bool isMouseInside() const { return mouseInside_; }

  // Hidden three times over half a second, then shown again.
  void flashSelection();
  bool isSelectionHidden() const { return selectionHidden_; }

  // Redraws the selection plate (its neighbours or emphasis changed).
  void updateSelectionHighlight();
  // Gives every cell below the row the row's background style.
  void updateCellBackgroundStyles();

  ZQDarkTableRowSelectionHighlightView* selectionHighlightView() const { return selectionHighlight_; }
  ZQDarkTableRowEditHighlightView* editHighlightView() const { return editHighlight_; }

  // ---- TableRowView
  void setSelected(bool selected) override;
  void setEmphasized(bool emphasized) override;
  void setPreviousRowSelected(bool selected) override;
  void setNextRowSelected(bool selected) override;
  // Always none: the plates show the selection.
  void setSelectionHighlightStyle(SelectionHighlightStyle style) override;
  platform::ui::BackgroundStyle interiorBackgroundStyle() const override;
  void prepareForReuse() override;

  void updateTrackingAreas();
  void mouseEntered(const platform::ui::Event& event) override;
  void mouseExited(const platform::ui::Event& event) override;
  void zqLiveResizingDidBegin() override;
  void zqLiveResizingDidEnd() override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  void ensureSelectionHighlight();
  void ensureEditHighlight();
  void updateHighlightVisibility();
  void flashStep();
  void observeWindow();
  bool mouseIsInRow() const;

  QWidget* ring_ = nullptr;
  ZQDarkTableRowSelectionHighlightView* selectionHighlight_ = nullptr;
  ZQDarkTableRowEditHighlightView* editHighlight_ = nullptr;
  bool editing_ = false;
  std::int64_t selectionIndentationLevel_ = 0;
  int flashCounter_ = 0;
  bool selectionHidden_ = false;
  bool mouseInside_ = false;
  int trackingArea_ = 0;
  QPointer<QWidget> observedWindow_;
  std::vector<platform::NotificationObserver> windowObservers_;
};

// A thin bar filled to its value (0...1).
class ZQDarkTableProgressIndicator : public platform::ui::LayerView, public platform::ui::LayerDelegate {
 public:
  explicit ZQDarkTableProgressIndicator(QWidget* parent = nullptr);
  ~ZQDarkTableProgressIndicator() override;
  double doubleValue() const { return doubleValue_; }
  // Not finite: 0; limited to 0...1.
  void setDoubleValue(double value);
  const std::shared_ptr<platform::ui::Layer>& fillLayer() const { return fill_; }
  void layoutSublayers(platform::ui::Layer& layer) override;

 private:
  double doubleValue_ = 0;
  std::shared_ptr<platform::ui::Layer> fill_;
};

}  // namespace tarnovel

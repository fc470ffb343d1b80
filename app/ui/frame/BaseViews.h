#pragma once

// The small views of the base view besides its split view:
// - BaseView: the root of the base view (the stage below, the split view
//   over it, both filling it);
// - BaseOverlayView: the background of a floating pane, a translucent
//   rounded panel drawn by the layer tree, which keeps clicks and scrolls
//   from the stage beneath;
// - BaseViewInvisibleSplitView: a splitter that is never seen and never
//   takes the mouse; the toolbar aligns an item with its divider, which
//   follows the right pane column.
//
// Main thread only.

#include "platform/ui/LayerView.h"
#include "platform/ui/View.h"

#include <QtWidgets/QSplitter>

namespace tarnovel {

class BaseView final : public platform::ui::View {
 public:
  explicit BaseView(QWidget* parent = nullptr);

 protected:
  // Everything in it fills it, but the invisible splitter, which keeps the
  // top 100 points.
  void resizeEvent(QResizeEvent* event) override;
};

class BaseOverlayView final : public platform::ui::LayerView {
 public:
  explicit BaseOverlayView(QWidget* parent = nullptr);
  // The pane's content fills it.
  void setContentView(QWidget* content);
  QWidget* contentView() const { return content_; }
  void mouseDown(const platform::ui::Event& event) override;
  void scrollWheel(const platform::ui::Event& event) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_ = nullptr;
};

class BaseViewInvisibleSplitView final : public QSplitter {
 public:
  explicit BaseViewInvisibleSplitView(QWidget* parent = nullptr);
  // Places the divider; logs when the splitter could not put it there (the
  // toolbar's layout then follows a wrong position).
  void setPosition(int position, int dividerIndex);
  // Where the divider is (the right edge of the pane before it).
  int dividerPosition(int dividerIndex) const;
};

}  // namespace tarnovel

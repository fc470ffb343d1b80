#pragma once

// A view that draws a layer tree (Layer.h). Its root layer fills the view
// and follows its size; any change in the tree repaints the view.
//
//   auto* view = new LayerView();
//   view->rootLayer()->setBackgroundColor(QColor(30, 30, 30));
//   view->rootLayer()->addSublayer(bezel);
//   Layer* hit = view->layerAt(event.locationInWindow ...);

#include "platform/ui/View.h"

#include <memory>

namespace tarnovel::platform::ui {

class Layer;

class LayerView : public View {
 public:
  explicit LayerView(QWidget* parent = nullptr);
  ~LayerView() override;

  const std::shared_ptr<Layer>& rootLayer() const { return root_; }
  // The deepest layer at a point of the view, null when none.
  Layer* layerAt(QPointF point) const;
  // Internal: a layer of the tree changed.
  void layerTreeChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<Layer> root_;
};

}  // namespace tarnovel::platform::ui

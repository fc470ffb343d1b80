#include "platform/ui/LayerView.h"

#include "platform/ui/Layer.h"

#include <QtGui/QPainter>

namespace tarnovel::platform::ui {

LayerView::LayerView(QWidget* parent) : View(parent), root_(Layer::make()) {
  root_->host_ = this;
  root_->setName("root");
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

LayerView::~LayerView() {
  root_->host_ = nullptr;
}

Layer* LayerView::layerAt(QPointF point) const {
  return root_->hitTest(point);
}

void LayerView::layerTreeChanged() {
  update();
}

void LayerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);
  root_->render(painter);
}

void LayerView::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  Transaction::withActionsDisabled([&] { root_->setFrame(QRectF(0, 0, width(), height())); });
  root_->layoutIfNeeded();
}

}  // namespace tarnovel::platform::ui

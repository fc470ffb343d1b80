#pragma once

// A retained tree of layers drawn with QPainter by the view that hosts it
// (LayerView): the stage, the controls and the HUDs keep their looks in
// layers, change properties and let the tree draw itself.
//
//   auto* view = new LayerView();
//   auto bezel = Layer::make();
//   bezel->setFrame({0, 0, 80, 24});
//   bezel->setBackgroundColor(QColor(255, 255, 255, 70));
//   bezel->setCornerRadius(6);
//   bezel->setMaskedCorners(kMinXMinYCorner | kMaxXMinYCorner);   // top corners only
//   bezel->setActionForKey("backgroundColor", false);             // never animates
//   view->rootLayer()->addSublayer(bezel);
//   auto title = TextLayer::make();
//   title->setString("Blackout");
//   title->setTruncationMode(TextLayer::Truncation::end);          // "Blacko…"
//   bezel->addSublayer(title);
//
// Geometry is Qt's: points, y down. A layer's frame in its superlayer is
// position - anchorPoint × size, with its transform applied about the
// anchor point; its own drawing is in bounds coordinates. Corner bits name
// the corners by coordinate: min y is the top here (a view drawing geometry
// specified with y up mirrors the bits with Mirror::cornerMask).
//
// Drawing, in order: shadow, background (rounded by cornerRadius on the
// masked corners), contents image, the layer's own drawing (subclass or
// delegate; cached until setNeedsDisplay), sublayers (clipped to the
// rounded bounds with masksToBounds), border. Opacity below 1, a mask layer
// and a shadow draw the layer and its sublayers as one image first.
//
// Changes of animatable properties ("opacity", "position", "bounds",
// "transform", "backgroundColor", "borderColor", "borderWidth",
// "cornerRadius", "shadowOpacity", "shadowRadius", "shadowOffset",
// "strokeStart", "strokeEnd", "fillColor", "strokeColor", "lineWidth")
// animate inside a transaction with a duration (Animation.h) unless the
// layer's action for the key, or its delegate, says otherwise.
//
// Main thread only.

#include "platform/ui/Animation.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace tarnovel::platform::ui {

class Layer;
class LayerView;

inline constexpr unsigned kMinXMinYCorner = 1;
inline constexpr unsigned kMaxXMinYCorner = 2;
inline constexpr unsigned kMinXMaxYCorner = 4;
inline constexpr unsigned kMaxXMaxYCorner = 8;
inline constexpr unsigned kAllCorners = 15;

class LayerDelegate {
 public:
  virtual ~LayerDelegate() = default;
  // Draws the layer's content in its bounds coordinates.
  virtual void drawLayer(Layer& layer, QPainter& painter) {
    (void)layer;
    (void)painter;
  }
  // Places the sublayers (called by layoutIfNeeded after setNeedsLayout and
  // bounds changes).
  virtual void layoutSublayers(Layer& layer) { (void)layer; }
  // The animation for a property change: nullopt leaves it to the layer,
  // a null animation means none.
  virtual std::optional<std::shared_ptr<Animation>> actionForLayer(Layer& layer, const std::string& key) {
    (void)layer;
    (void)key;
    return std::nullopt;
  }
};

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  enum class Gravity { resize, resizeAspect, resizeAspectFill, center, top, bottom, left, right };

  static std::shared_ptr<Layer> make();
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // -- tree
  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
  void removeFromSuperlayer();
  // The view drawing the tree (through the root), null when none.
  LayerView* hostView() const;

  // -- geometry
  QRectF bounds() const { return bounds_; }
  void setBounds(QRectF bounds);
  QPointF position() const { return position_; }
  void setPosition(QPointF position);
  QPointF anchorPoint() const { return anchor_; }
  void setAnchorPoint(QPointF anchor);
  QRectF frame() const;
  void setFrame(QRectF frame);
  const QTransform& transform() const { return transform_; }
  void setTransform(const QTransform& transform);
  // Points between this layer's coordinates and its superlayer's.
  QPointF convertFromSuperlayer(QPointF point) const;
  QPointF convertToSuperlayer(QPointF point) const;

  // -- look
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  QColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(QColor color);
  QColor borderColor() const { return borderColor_; }
  void setBorderColor(QColor color);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  unsigned maskedCorners() const { return maskedCorners_; }
  void setMaskedCorners(unsigned corners);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks);
  const std::shared_ptr<Layer>& mask() const { return mask_; }
  // Only where the mask layer draws (its alpha) does this layer show.
  void setMask(std::shared_ptr<Layer> mask);

  QColor shadowColor() const { return shadowColor_; }
  void setShadowColor(QColor color);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius);
  QPointF shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(QPointF offset);
  // None: the shadow follows what the layer draws.
  void setShadowPath(std::optional<QPainterPath> path);

  const QImage& contents() const { return contents_; }
  void setContents(QImage image);
  Gravity contentsGravity() const { return gravity_; }
  void setContentsGravity(Gravity gravity);
  // Pixels per point of the layer's own drawing cache.
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double scale);

  LayerDelegate* delegate() const { return delegate_; }
  // Not owned.
  void setDelegate(LayerDelegate* delegate) { delegate_ = delegate; }

  // -- drawing and layout
  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  void setNeedsLayout();
  void layoutIfNeeded();
  // Draws the layer and its sublayers in the painter's current coordinates
  // (those of the superlayer), with presentation values.
  void render(QPainter& painter);
  // The deepest visible layer containing the point (in the superlayer's
  // coordinates), null when none.
  Layer* hitTest(QPointF point);
  // Whether the point (in this layer's coordinates) is in the layer.
  virtual bool containsPoint(QPointF point) const;

  // -- actions and animations
  // false: changes of the key never animate; true: the default again.
  void setActionForKey(const std::string& key, bool enabled);
  void addAnimation(std::shared_ptr<Animation> animation, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  std::shared_ptr<Animation> animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  bool hasAnimations() const { return !animations_.empty(); }
  // The value of an animatable key as it shows now (animations applied).
  std::optional<AnimatableValue> presentationValue(const std::string& key) const;
  virtual std::optional<AnimatableValue> modelValue(const std::string& key) const;
  // Internal: the engine moves the animations to a frame time, ends them.
  void advanceAnimations(double frameTime);
  void finishAnimations();

 protected:
  Layer();
  // A subclass's own drawing, in bounds coordinates.
  virtual void drawInContext(QPainter& painter);
  // Whether the layer draws content of its own (subclass or delegate).
  virtual bool drawsContent() const;
  virtual void layoutSublayers();
  // Sets a model value of an animatable key; subclasses call it from their setters.
  void setAnimatable(const std::string& key, const AnimatableValue& value);
  virtual void storeValue(const std::string& key, const AnimatableValue& value);
  // Repaint of the host view.
  void changed();
  double presentationDouble(const std::string& key, double model) const;
  QColor presentationColor(const std::string& key, const QColor& model) const;

 private:
  friend class LayerView;
  struct Running {
    std::string key;
    std::shared_ptr<Animation> animation;
    double start;
    std::function<void()> transactionDone;
    bool ended = false;
  };
  void renderContent(QPainter& painter, const QRectF& bounds);
  QPainterPath roundedBoundsPath(const QRectF& bounds) const;
  QTransform presentationTransformToSuperlayer() const;
  void notifyEngine();
  void endAnimation(Running& running, bool finished);

  std::string name_;
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  LayerView* host_ = nullptr;
  QRectF bounds_;
  QPointF position_;
  QPointF anchor_{0.5, 0.5};
  QTransform transform_;
  double opacity_ = 1;
  bool hidden_ = false;
  QColor backgroundColor_ = Qt::transparent;
  QColor borderColor_ = Qt::black;
  double borderWidth_ = 0;
  double cornerRadius_ = 0;
  unsigned maskedCorners_ = kAllCorners;
  bool masksToBounds_ = false;
  std::shared_ptr<Layer> mask_;
  QColor shadowColor_ = Qt::black;
  double shadowOpacity_ = 0;
  double shadowRadius_ = 3;
  QPointF shadowOffset_{0, 3};
  std::optional<QPainterPath> shadowPath_;
  QImage contents_;
  Gravity gravity_ = Gravity::resize;
  double contentsScale_ = 1;
  LayerDelegate* delegate_ = nullptr;
  bool needsDisplay_ = true;
  bool needsLayout_ = true;
  QImage cache_;
  std::map<std::string, bool, std::less<>> actions_;
  std::vector<Running> animations_;
  double animationTime_ = 0;
};

class ShapeLayer : public Layer {
 public:
  enum class FillRule { nonZero, evenOdd };
  static std::shared_ptr<ShapeLayer> make();

  const QPainterPath& path() const { return path_; }
  void setPath(QPainterPath path);
  QColor fillColor() const { return fillColor_; }
  void setFillColor(QColor color);
  QColor strokeColor() const { return strokeColor_; }
  void setStrokeColor(QColor color);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width);
  // The part of the path stroked, as fractions of its length.
  void setStrokeStart(double start);
  void setStrokeEnd(double end);
  void setFillRule(FillRule rule);
  void setLineDashPattern(std::vector<double> pattern);
  void setLineCap(Qt::PenCapStyle cap);
  void setLineJoin(Qt::PenJoinStyle join);

  bool containsPoint(QPointF point) const override;
  std::optional<AnimatableValue> modelValue(const std::string& key) const override;

 protected:
  ShapeLayer() = default;
  void drawInContext(QPainter& painter) override;
  bool drawsContent() const override { return true; }
  void storeValue(const std::string& key, const AnimatableValue& value) override;

 private:
  QPainterPath path_;
  QColor fillColor_ = Qt::black;
  QColor strokeColor_ = Qt::transparent;
  double lineWidth_ = 1;
  double strokeStart_ = 0;
  double strokeEnd_ = 1;
  FillRule fillRule_ = FillRule::nonZero;
  std::vector<double> dashes_;
  Qt::PenCapStyle cap_ = Qt::FlatCap;
  Qt::PenJoinStyle join_ = Qt::MiterJoin;
};

class GradientLayer : public Layer {
 public:
  enum class Type { axial, radial, conic };
  static std::shared_ptr<GradientLayer> make();

  void setColors(std::vector<QColor> colors);
  // Fractions 0...1, one per colour (empty: evenly spaced).
  void setLocations(std::vector<double> locations);
  // In the unit square of the bounds (0, 0 top left); the default runs top to bottom.
  void setStartPoint(QPointF point);
  void setEndPoint(QPointF point);
  void setType(Type type);

 protected:
  GradientLayer() = default;
  void drawInContext(QPainter& painter) override;
  bool drawsContent() const override { return true; }

 private:
  std::vector<QColor> colors_;
  std::vector<double> locations_;
  QPointF start_{0.5, 0};
  QPointF end_{0.5, 1};
  Type type_ = Type::axial;
};

class TextLayer : public Layer {
 public:
  enum class Alignment { natural, left, center, right };
  enum class Truncation { none, start, middle, end };
  static std::shared_ptr<TextLayer> make();

  const std::string& string() const { return string_; }
  void setString(std::string text);
  void setFont(QFont font);
  void setFontSize(double size);
  void setForegroundColor(QColor color);
  void setAlignment(Alignment alignment);
  // Lines too long for the bounds end (or start, or break in the middle)
  // with "…" unless the text wraps.
  void setTruncationMode(Truncation truncation);
  void setWrapped(bool wrapped);
  // The text as drawn in the bounds (after truncation).
  std::string displayedText() const;

 protected:
  TextLayer();
  void drawInContext(QPainter& painter) override;
  bool drawsContent() const override { return true; }

 private:
  QFont effectiveFont() const;

  std::string string_;
  QFont font_;
  double fontSize_ = 13;
  QColor foreground_ = Qt::white;
  Alignment alignment_ = Alignment::natural;
  Truncation truncation_ = Truncation::none;
  bool wrapped_ = false;
};

}  // namespace tarnovel::platform::ui

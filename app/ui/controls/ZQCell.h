#pragma once

// Cells: the drawing and tracking objects of our buttons, pop-ups, combo
// boxes and text fields. A cell keeps what its control shows (title, image,
// state, enabled, pressed) and draws it into a frame in steps (bezel,
// interior, image, title) that the cells of the dark and light looks
// override one by one. The widget that hosts a cell (ZQCellButton,
// ZQCellPopUpButton, ZQCellTextField, ZQCellComboBox) owns it, keeps it told
// of its own state and asks it to draw and to track presses.
//
//   auto* more = new ZQCellPopUpButton(std::make_unique<ZQLightPopUpButtonCell>());
//   more->popUpCell().setBezelStyle(ZQBezelStyleTexturedRounded);
//   more->popUpCell().setItemTitles({"Fixtures", "Groups"});
//   more->onAction = [&] { showFilter(more->popUpCell().indexOfSelectedItem()); };
//
// Coordinates are the host widget's (y down): offsets that the looks give
// "below the top" are positive y.
//
// Main thread only.

#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace tarnovel {

namespace platform::ui {
class Menu;
}

// The stored control sizes.
enum ZQControlSize : std::int8_t {
  ZQControlSizeRegular = 0,
  ZQControlSizeSmall = 1,
  ZQControlSizeMini = 2,
};

// The stored bezel styles the cells tell apart; others draw as push buttons.
enum ZQCellBezelStyle : std::int32_t {
  ZQBezelStylePush = 1,
  ZQBezelStyleSmallSquare = 10,
  ZQBezelStyleTexturedRounded = 11,
  ZQBezelStyleRoundRect = 12,
};

// The stored image scalings.
enum ZQImageScaling : std::int64_t {
  ZQImageScaleProportionallyDown = 0,
  ZQImageScaleAxesIndependently = 1,
  ZQImageScaleNone = 2,
  ZQImageScaleProportionallyUpOrDown = 3,
};

// Where an image of the size goes in the frame under the scaling: the frame
// (axes independently), the natural size centred (none), fitted and
// centred (proportionally; "down" never enlarges). An unknown scaling, or
// an image without area, gives the zero rectangle.
QRectF ZQImageRectForScaling(QSizeF imageSize, const QRectF& frame, std::int64_t scaling);
// Every edge to the nearest device pixel.
QRectF ZQAlignRectToPixels(const QRectF& rect, double devicePixelRatio);
// The control's window is neither key nor main (a control outside our
// windows counts as active).
bool ZQWindowIsInactive(const QWidget* control);

// A title as drawn: the text with its font and colour.
struct ZQCellTitle {
  QString text;
  QFont font;
  QColor color;
};

class ZQCell {
 public:
  ZQCell();
  virtual ~ZQCell();

  QWidget* controlView() const { return controlView_; }
  void setControlView(QWidget* view) { controlView_ = view; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  // 0 off, 1 on, -1 mixed.
  int state() const { return state_; }
  void setState(int state) { state_ = state; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered) { bordered_ = bordered; }
  platform::ui::BackgroundStyle backgroundStyle() const { return backgroundStyle_; }
  void setBackgroundStyle(platform::ui::BackgroundStyle style) { backgroundStyle_ = style; }
  // The system font unless set.
  const QFont& font() const { return font_; }
  void setFont(QFont font) { font_ = std::move(font); }
  ZQControlSize controlSize() const { return controlSize_; }
  void setControlSize(ZQControlSize size) { controlSize_ = size; }
  const QString& title() const { return title_; }
  void setTitle(QString title) { title_ = std::move(title); }
  const platform::ui::Image& image() const { return image_; }
  void setImage(platform::ui::Image image) { image_ = std::move(image); }
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
  const std::shared_ptr<platform::ui::Menu>& menu() const { return menu_; }
  void setMenu(std::shared_ptr<platform::ui::Menu> menu) { menu_ = std::move(menu); }
  bool isMouseInside() const { return mouseInside_; }
  void setMouseInside(bool inside) { mouseInside_ = inside; }
  bool showsFirstResponder() const { return showsFirstResponder_; }
  void setShowsFirstResponder(bool shows) { showsFirstResponder_ = shows; }

  // The control view wears the dark look.
  bool isDarkish() const;
  // Asks the control view to draw again.
  void redisplay() const;

  virtual void drawWithFrame(QPainter& painter, const QRectF& frame);
  virtual void drawInteriorWithFrame(QPainter& painter, const QRectF& frame);
  // The title with the cell's font in the look's text colour (grey when disabled).
  virtual ZQCellTitle attributedTitle() const;
  virtual void drawTitle(QPainter& painter, const ZQCellTitle& title, const QRectF& frame);
  virtual QRectF titleRectForBounds(const QRectF& bounds) const;
  // The shape of the focus ring, and the area it may touch.
  virtual QPainterPath focusRingMaskWithFrame(const QRectF& frame) const;
  virtual QRectF focusRingMaskBoundsForFrame(const QRectF& frame) const { return frame; }
  virtual QSizeF cellSizeForBounds(const QRectF& bounds) const;
  // A press at the location (the control view's coordinates): true when the
  // cell took it, and the host does nothing more with it.
  virtual bool trackMouse(QPointF location, const QRectF& frame);

 private:
  QPointer<QWidget> controlView_;
  bool enabled_ = true;
  bool highlighted_ = false;
  int state_ = 0;
  bool bordered_ = true;
  bool mouseInside_ = false;
  bool showsFirstResponder_ = true;
  platform::ui::BackgroundStyle backgroundStyle_ = platform::ui::BackgroundStyle::normal;
  QFont font_;
  ZQControlSize controlSize_ = ZQControlSizeRegular;
  QString title_;
  platform::ui::Image image_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  std::shared_ptr<platform::ui::Menu> menu_;
};

// The plain button cell: a rounded bezel, the image left of the title.
class ZQBaseButtonCell : public ZQCell {
 public:
  std::int32_t bezelStyle() const { return bezelStyle_; }
  void setBezelStyle(std::int32_t style) { bezelStyle_ = style; }
  std::int64_t imageScaling() const { return imageScaling_; }
  void setImageScaling(std::int64_t scaling) { imageScaling_ = scaling; }
  // A click toggles the state.
  bool isPushOnPushOff() const { return pushOnPushOff_; }
  void setPushOnPushOff(bool value) { pushOnPushOff_ = value; }
  // The on state shows by a changed background.
  bool showsStateByChangingBackground() const { return showsStateByBackground_; }
  void setShowsStateByChangingBackground(bool value) { showsStateByBackground_ = value; }
  bool showsBorderOnlyWhileMouseInside() const { return borderOnlyWhileMouseInside_; }
  void setShowsBorderOnlyWhileMouseInside(bool value) { borderOnlyWhileMouseInside_ = value; }
  // The window's default button (Return presses it).
  bool isDefaultButton() const { return defaultButton_; }
  void setDefaultButton(bool value) { defaultButton_ = value; }

  // The style the content stands on.
  virtual platform::ui::BackgroundStyle interiorBackgroundStyle() const { return backgroundStyle(); }
  void drawWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
  virtual void drawBezelWithFrame(QPainter& painter, const QRectF& frame);
  // A template image takes the title's colour.
  virtual void drawImage(QPainter& painter, const platform::ui::Image& image, const QRectF& frame);
  virtual QRectF imageRectForBounds(const QRectF& bounds) const;
  QRectF titleRectForBounds(const QRectF& bounds) const override;
  QSizeF cellSizeForBounds(const QRectF& bounds) const override;
  // A click: toggles a push-on/push-off cell.
  virtual void performClick();

 private:
  std::int32_t bezelStyle_ = ZQBezelStylePush;
  std::int64_t imageScaling_ = ZQImageScaleProportionallyDown;
  bool pushOnPushOff_ = false;
  bool showsStateByBackground_ = true;
  bool borderOnlyWhileMouseInside_ = false;
  bool defaultButton_ = false;
};

// The plain pop-up cell: the selected item's title (a pull-down's first
// item's) and an arrow at the right.
class ZQBasePopUpButtonCell : public ZQBaseButtonCell {
 public:
  enum ArrowPosition : std::int8_t { noArrow = 0, arrowAtCenter = 1, arrowAtBottom = 2 };

  ZQBasePopUpButtonCell();
  bool pullsDown() const { return pullsDown_; }
  void setPullsDown(bool value) { pullsDown_ = value; }
  ArrowPosition arrowPosition() const { return arrowPosition_; }
  void setArrowPosition(ArrowPosition position) { arrowPosition_ = position; }
  const std::vector<QString>& itemTitles() const { return items_; }
  void setItemTitles(std::vector<QString> titles);
  int indexOfSelectedItem() const { return selected_; }
  void selectItemAtIndex(int index);

  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
  virtual void drawArrowWithFrame(QPainter& painter, const QRectF& frame);
  QRectF titleRectForBounds(const QRectF& bounds) const override;
  // The frame within which a press opens the menu.
  virtual QRectF trackingFrameForFrame(const QRectF& frame) const { return frame; }

 private:
  bool pullsDown_ = false;
  ArrowPosition arrowPosition_ = arrowAtBottom;
  std::vector<QString> items_;
  int selected_ = -1;
};

// The plain text field cell: the text (or its placeholder) in a field,
// bezeled as a white box or bare.
class ZQBaseTextFieldCell : public ZQCell {
 public:
  ZQBaseTextFieldCell();
  bool isBezeled() const { return bezeled_; }
  void setBezeled(bool value) { bezeled_ = value; }
  const QString& placeholderString() const { return placeholder_; }
  virtual void setPlaceholderString(QString placeholder) { placeholder_ = std::move(placeholder); }
  // Invalid: the look's text colour.
  const QColor& textColor() const { return textColor_; }
  void setTextColor(QColor color) { textColor_ = std::move(color); }
  // While the host's editor shows the text, the cell draws none.
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { editing_ = editing; }

  void drawWithFrame(QPainter& painter, const QRectF& frame) override;
  void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
  ZQCellTitle attributedTitle() const override;
  QRectF titleRectForBounds(const QRectF& bounds) const override;
  // Where the editor goes.
  virtual QRectF editingFrameForFrame(const QRectF& frame) const;

 private:
  bool bezeled_ = false;
  bool editing_ = false;
  QString placeholder_;
  QColor textColor_;
};

// The plain combo box cell: a text field with a button that lists the items.
class ZQBaseComboBoxCell : public ZQBaseTextFieldCell {
 public:
  ZQBaseComboBoxCell();
  bool isButtonBordered() const { return buttonBordered_; }
  void setButtonBordered(bool value) { buttonBordered_ = value; }
  const std::vector<QString>& itemTitles() const { return items_; }
  void setItemTitles(std::vector<QString> titles) { items_ = std::move(titles); }

  void drawWithFrame(QPainter& painter, const QRectF& frame) override;
  QRectF editingFrameForFrame(const QRectF& frame) const override;
  // Where a press lists the items.
  virtual QRectF buttonRectForFrame(const QRectF& frame) const;
  bool trackMouse(QPointF location, const QRectF& frame) override;
  // The host sets the chosen item's title as its text.
  std::function<void(const QString&)> onChoose;

 private:
  bool buttonBordered_ = true;
  std::vector<QString> items_;
};

// ---- hosts

// A button drawn by its cell: presses highlight it, a release inside clicks
// it (toggling a push-on/push-off cell) and calls onAction.
class ZQCellButton : public QWidget {
 public:
  explicit ZQCellButton(std::unique_ptr<ZQBaseButtonCell> cell, QWidget* parent = nullptr);
  ~ZQCellButton() override;
  ZQBaseButtonCell& cell() const { return *cell_; }
  std::function<void()> onAction;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  // A press the cell did not take; true when the host took it.
  virtual bool pressAt(QPointF location);

 private:
  std::unique_ptr<ZQBaseButtonCell> cell_;
  bool tracking_ = false;
};

// A pop-up button: a press inside the cell's tracking frame opens the items
// as a menu; a choice selects the item and calls onAction.
class ZQCellPopUpButton : public ZQCellButton {
 public:
  explicit ZQCellPopUpButton(std::unique_ptr<ZQBasePopUpButtonCell> cell, QWidget* parent = nullptr);
  ZQBasePopUpButtonCell& popUpCell() const;
  // The menu open now (tests choose in it), null when closed.
  platform::ui::Menu* openMenu() const;

 protected:
  bool pressAt(QPointF location) override;

 private:
  std::shared_ptr<platform::ui::Menu> open_;
};

// A line edit whose look is its cell's: the cell draws the field, and the
// text while the field is not being edited; the editor sits in the cell's
// editing frame. A press the cell takes (an arrow) is not passed on.
class ZQCellTextField : public QLineEdit {
 public:
  explicit ZQCellTextField(std::unique_ptr<ZQBaseTextFieldCell> cell, QWidget* parent = nullptr);
  ~ZQCellTextField() override;
  ZQBaseTextFieldCell& cell() const { return *cell_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void syncCell();
  void placeEditor();

 private:
  std::unique_ptr<ZQBaseTextFieldCell> cell_;
};

// A combo box: a text field whose cell lists its items; a choice becomes the text.
class ZQCellComboBox : public ZQCellTextField {
 public:
  explicit ZQCellComboBox(std::unique_ptr<ZQBaseComboBoxCell> cell, QWidget* parent = nullptr);
  ZQBaseComboBoxCell& comboCell() const { return static_cast<ZQBaseComboBoxCell&>(cell()); }
};

}  // namespace tarnovel

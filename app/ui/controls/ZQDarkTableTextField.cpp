#include "app/ui/controls/ZQDarkTableTextField.h"

#include "app/ui/controls/ZQDarkOutlineView.h"
#include "app/ui/controls/ZQUIColors.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace tarnovel {

using platform::ui::BackgroundStyle;

namespace {

constexpr double kEditorPadding = 2;

void postNotification(const char* name, const void* sender) {
  if (platform::NotificationCenter* center = platform::ui::uiServices().notifications)
    center->post(name, sender);
}

// Looks like a label: no frame, no background of its own.
void dressAsLabel(QLineEdit& field) {
  field.setFrame(false);
  field.setAttribute(Qt::WA_TransparentForMouseEvents, true);
  field.setFocusPolicy(Qt::TabFocus);
  QPalette palette = field.palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::PlaceholderText, zq_white(1, 0.4));
  field.setPalette(palette);
}

void setTextColor(QLineEdit& field, const QColor& color) {
  QPalette palette = field.palette();
  if (palette.color(QPalette::Text) == color) return;
  palette.setColor(QPalette::Text, color);
  field.setPalette(palette);
}

}  // namespace

// ---- cells

void ZQDarkTableTextFieldCell::setUpFieldEditorAttributes(QLineEdit& editor) const {
  QPalette palette = editor.palette();
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::Highlight, zq_UIAccentColorDark());
  palette.setColor(QPalette::HighlightedText, Qt::white);
  editor.setPalette(palette);
}

QColor ZQDarkTableTextFieldCell::editorTextColor() const {
  if (auto* numeric = dynamic_cast<ZQDarkTableNumericTextField*>(control_))
    return numeric->textColorForBackgroundStyle(BackgroundStyle::normal);
  return Qt::white;
}

void ZQDarkTableTextFieldCell::editingDidBegin() {
  setUpFieldEditorAttributes(*control_);
  setTextColor(*control_, editorTextColor());
  postNotification(beginNotification(), this);
}

void ZQDarkTableTextFieldCell::editingDidEnd() {
  postNotification(endNotification(), this);
}

void ZQDarkTableTextFieldCell::setPlaceholderString(const std::string& placeholder) {
  control_->setPlaceholderText(QString::fromStdString(placeholder));
  QPalette palette = control_->palette();
  palette.setColor(QPalette::PlaceholderText, zq_white(1, 0.4));
  control_->setPalette(palette);
}

// ---- editing

ZQDarkFieldEditing::ZQDarkFieldEditing(QLineEdit& field) : field_(field) {
  dressAsLabel(field);
}

ZQDarkOutlineView* ZQDarkFieldEditing::enclosingOutline() const {
  for (QWidget* w = field_.parentWidget(); w != nullptr; w = w->parentWidget())
    if (auto* outline = dynamic_cast<ZQDarkOutlineView*>(w)) return outline;
  return nullptr;
}

BackgroundStyle ZQDarkFieldEditing::backgroundStyle() const {
  for (QWidget* w = field_.parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* cell = dynamic_cast<platform::ui::TableCellView*>(w)) return cell->backgroundStyle();
    if (auto* row = dynamic_cast<platform::ui::TableRowView*>(w)) return row->interiorBackgroundStyle();
  }
  return BackgroundStyle::normal;
}

QRectF ZQDarkFieldEditing::editorRect() const {
  if (!editing_) return {};
  if (!shrinkWrapsEditor_) return QRectF(field_.rect());
  const QFontMetricsF metrics(field_.font());
  double width = metrics.horizontalAdvance(field_.text()) + 2 * kEditorPadding;
  if (!field_.placeholderText().isEmpty())
    width = std::max(width, metrics.horizontalAdvance(field_.placeholderText()) + 2 * kEditorPadding);
  width = std::min(std::ceil(width), static_cast<double>(field_.width()));
  const bool right = (field_.alignment() & Qt::AlignRight) != 0;
  return {right ? field_.width() - width : 0.0, 0.0, width, static_cast<double>(field_.height())};
}

bool ZQDarkFieldEditing::beginEditing(ZQDarkTableTextFieldCell& cell) {
  if (ZQDarkOutlineView* outline = enclosingOutline()) {
    ZQDarkOutlineViewDelegate* delegate = outline->darkDelegate();
    if (delegate != nullptr && !delegate->darkOutlineViewShouldAllowEditingTextField(*outline, &field_)) {
      outline->setFocus(Qt::OtherFocusReason);
      return false;
    }
  }
  editing_ = true;
  field_.setAttribute(Qt::WA_TransparentForMouseEvents, false);
  cell.editingDidBegin();
  field_.update();
  return true;
}

void ZQDarkFieldEditing::endEditing(ZQDarkTableTextFieldCell& cell) {
  if (!editing_) return;
  editing_ = false;
  field_.setAttribute(Qt::WA_TransparentForMouseEvents, true);
  field_.deselect();
  cell.editingDidEnd();
  field_.update();
}

std::vector<QLineEdit*> ZQDarkFieldEditing::fieldsOfRow() const {
  platform::ui::TableRowView* rowView = nullptr;
  for (QWidget* w = field_.parentWidget(); w != nullptr && rowView == nullptr; w = w->parentWidget())
    rowView = dynamic_cast<platform::ui::TableRowView*>(w);
  if (rowView == nullptr) return {&field_};
  std::vector<QLineEdit*> fields;
  for (QLineEdit* field : rowView->findChildren<QLineEdit*>())
    if (field->isVisible() && field->isEnabled()) fields.push_back(field);
  // In the order of the columns.
  std::sort(fields.begin(), fields.end(), [rowView](QLineEdit* a, QLineEdit* b) {
    return a->mapTo(rowView, QPoint(0, 0)).x() < b->mapTo(rowView, QPoint(0, 0)).x();
  });
  return fields;
}

void ZQDarkFieldEditing::endEditingWithMovement(int movement) {
  const std::vector<QLineEdit*> fields = fieldsOfRow();
  const auto here = std::find(fields.begin(), fields.end(), &field_);
  const bool first = here == fields.begin();
  const bool last = here == fields.end() || here + 1 == fields.end();
  ZQDarkOutlineView* outline = enclosingOutline();
  const int row = outline != nullptr ? outline->rowForView(&field_) : -1;
  // Ends the editing (the value goes to its binding as the focus leaves).
  if (outline != nullptr)
    outline->setFocus(Qt::OtherFocusReason);
  else
    field_.clearFocus();
  if (movement == kZQTextMovementOther || row < 0 || outline == nullptr) return;
  if (movement == kZQTextMovementTab) {
    if (!last) {
      (*(here + 1))->setFocus(Qt::TabFocusReason);
    } else if (static_cast<std::size_t>(row) + 1 < outline->numberOfRows()) {
      outline->editColumn(0, static_cast<std::size_t>(row) + 1);
    }
  } else if (movement == kZQTextMovementBacktab) {
    if (!first && here != fields.end()) {
      (*(here - 1))->setFocus(Qt::BacktabFocusReason);
    } else if (row > 0) {
      outline->editColumn(0, static_cast<std::size_t>(row) - 1);
    }
  }
}

bool ZQDarkFieldEditing::handleKey(QKeyEvent& event, bool) {
  switch (event.key()) {
    case Qt::Key_Tab:
      if (event.modifiers() & Qt::ShiftModifier) {
        endEditingWithMovement(kZQTextMovementBacktab);
      } else {
        endEditingWithMovement(kZQTextMovementTab);
      }
      event.accept();
      return true;
    case Qt::Key_Backtab:
      endEditingWithMovement(kZQTextMovementBacktab);
      event.accept();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A line edit keeps the focus after Return: the outline takes it, which ends the editing.
      emit field_.returnPressed();
      endEditingWithMovement(kZQTextMovementOther);
      event.accept();
      return true;
    default:
      return false;
  }
}

void ZQDarkFieldEditing::paintEditor(QPainter& painter) const {
  const QRectF editor = editorRect();
  if (editor.isEmpty()) return;
  painter.fillRect(editor, Qt::black);
  QColor ring = zq_UIAccentColorLight();
  ring.setAlphaF(0.75f);
  painter.setPen(QPen(ring, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(editor.adjusted(1, 1, -1, -1));
}

// ---- text field

ZQDarkTableTextField::ZQDarkTableTextField(QWidget* parent)
    : QLineEdit(parent), cell_(std::make_unique<ZQDarkTableTextFieldCell>(this)), editing_(*this) {
  updateLayer();
}

ZQDarkTableTextField::~ZQDarkTableTextField() = default;

void ZQDarkTableTextField::setCell(std::unique_ptr<ZQDarkTableTextFieldCell> cell) {
  if (cell) cell_ = std::move(cell);
}

QColor ZQDarkTableTextField::currentTextColor() const {
  if (editing_.isEditing()) return cell_->editorTextColor();
  return editing_.backgroundStyle() == BackgroundStyle::emphasized ? QColor(Qt::black) : QColor(Qt::white);
}

void ZQDarkTableTextField::updateLayer() {
  setTextColor(*this, currentTextColor());
}

void ZQDarkTableTextField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (editing_.beginEditing(*cell_)) updateLayer();
}

void ZQDarkTableTextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  editing_.endEditing(*cell_);
  updateLayer();
}

void ZQDarkTableTextField::keyPressEvent(QKeyEvent* event) {
  if (editing_.handleKey(*event, true)) return;
  QLineEdit::keyPressEvent(event);
  update();
}

void ZQDarkTableTextField::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    editing_.paintEditor(painter);
  }
  QLineEdit::paintEvent(event);
}

bool ZQDarkTableTextField::event(QEvent* event) {
  // Tab reaches the field instead of moving the focus.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && editing_.isEditing()) {
      keyPressEvent(key);
      return true;
    }
  }
  if (event->type() == QEvent::Paint && !editing_.isEditing()) updateLayer();
  return QLineEdit::event(event);
}

// ---- numeric text field

ZQDarkTableNumericTextField::ZQDarkTableNumericTextField(QWidget* parent)
    : ZQNumericTextField(parent), cell_(std::make_unique<ZQDarkTableTextFieldCell>(this)), editing_(*this) {
  updateLayer();
}

ZQDarkTableNumericTextField::~ZQDarkTableNumericTextField() = default;

void ZQDarkTableNumericTextField::setTextColor(std::optional<QColor> color) {
  textColor_ = std::move(color);
  updateLayer();
}

std::optional<QColor> ZQDarkTableNumericTextField::lighterColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  if (!rgb.isValid()) return std::nullopt;
  float h = 0, s = 0, b = 0, a = 0;
  rgb.getHsvF(&h, &s, &b, &a);
  return QColor::fromHsvF(std::max(h, 0.0f), std::clamp(s * 2.0f / 3.0f, 0.0f, 1.0f),
                          std::clamp(b + 0.4f, 0.0f, 1.0f), 1.0f);
}

std::optional<QColor> ZQDarkTableNumericTextField::darkerColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  if (!rgb.isValid()) return std::nullopt;
  float h = 0, s = 0, b = 0, a = 0;
  rgb.getHsvF(&h, &s, &b, &a);
  return QColor::fromHsvF(std::max(h, 0.0f), std::clamp(s * 1.3f, 0.0f, 1.0f),
                          std::clamp(b - 0.2f, 0.0f, 1.0f), 1.0f);
}

QColor ZQDarkTableNumericTextField::textColorForBackgroundStyle(BackgroundStyle style) const {
  const bool emphasized = style == BackgroundStyle::emphasized;
  if (textColor_) {
    if (auto color = emphasized ? darkerColor(*textColor_) : lighterColor(*textColor_)) return *color;
  }
  return emphasized ? QColor(Qt::black) : QColor(Qt::white);
}

void ZQDarkTableNumericTextField::updateLayer() {
  const BackgroundStyle style = editing_.isEditing() ? BackgroundStyle::normal : editing_.backgroundStyle();
  tarnovel::setTextColor(*this, textColorForBackgroundStyle(style));
}

void ZQDarkTableNumericTextField::focusInEvent(QFocusEvent* event) {
  ZQNumericTextField::focusInEvent(event);
  if (editing_.beginEditing(*cell_)) updateLayer();
}

void ZQDarkTableNumericTextField::focusOutEvent(QFocusEvent* event) {
  ZQNumericTextField::focusOutEvent(event);
  editing_.endEditing(*cell_);
  updateLayer();
}

void ZQDarkTableNumericTextField::keyPressEvent(QKeyEvent* event) {
  if (editing_.handleKey(*event, true)) return;
  ZQNumericTextField::keyPressEvent(event);
  update();
}

void ZQDarkTableNumericTextField::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    editing_.paintEditor(painter);
  }
  ZQNumericTextField::paintEvent(event);
}

bool ZQDarkTableNumericTextField::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && editing_.isEditing()) {
      keyPressEvent(key);
      return true;
    }
  }
  if (event->type() == QEvent::Paint && !editing_.isEditing()) updateLayer();
  return ZQNumericTextField::event(event);
}

}  // namespace tarnovel

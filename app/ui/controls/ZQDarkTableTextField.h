#pragma once

// The editable text of the dark tables and outlines. The fields look like
// plain labels (and let clicks through to their row) until they are
// edited; while editing, the editor is a black box with white text only as
// wide as its text (or placeholder), growing leftwards in a right-aligned
// field, with the focus ring round it. Tab and Back-tab move the editing to
// the next or previous row's first field; Return ends it; the outline's
// delegate may forbid it. The cells dress the editor and announce the
// beginning and end of every editing with notifications (object: the cell).
//
//   auto* name = new ZQDarkTableTextField(cellView);
//   cellView->setTextField(name);
//   observe(kZQDarkTableTextFieldCellDidEndEditingNotification, &name->cell(), ...);
//
// Main thread only.

#include "app/ui/controls/ZQNumericTextField.h"
#include "platform/ui/TableView.h"

#include <QtWidgets/QLineEdit>

#include <memory>
#include <optional>

namespace tarnovel {

class ZQDarkOutlineView;

inline constexpr const char* kZQDarkTableTextFieldCellDidBeginEditingNotification =
    "ZQDarkTableTextFieldCellDidBeginEditingNotification";
inline constexpr const char* kZQDarkTableTextFieldCellDidEndEditingNotification =
    "ZQDarkTableTextFieldCellDidEndEditingNotification";
inline constexpr const char* kZQDarkEditableTextFieldCellDidBeginEditingNotification =
    "ZQDarkEditableTextFieldCellDidBeginEditingNotification";
inline constexpr const char* kZQDarkEditableTextFieldCellDidEndEditingNotification =
    "ZQDarkEditableTextFieldCellDidEndEditingNotification";

// The text movements that end an editing.
inline constexpr int kZQTextMovementOther = 0;
inline constexpr int kZQTextMovementTab = 17;
inline constexpr int kZQTextMovementBacktab = 18;

// How a dark field's editor looks, and the announcements of its editing.
class ZQDarkTableTextFieldCell {
 public:
  explicit ZQDarkTableTextFieldCell(QLineEdit* control) : control_(control) {}
  virtual ~ZQDarkTableTextFieldCell() = default;

  QLineEdit* controlView() const { return control_; }
  // White text, caret and selection on black.
  void setUpFieldEditorAttributes(QLineEdit& editor) const;
  // The editor's text colour once it is set up.
  virtual QColor editorTextColor() const;
  void editingDidBegin();
  void editingDidEnd();
  // A placeholder in white at 40 %.
  void setPlaceholderString(const std::string& placeholder);

 protected:
  virtual const char* beginNotification() const {
    return kZQDarkTableTextFieldCellDidBeginEditingNotification;
  }
  virtual const char* endNotification() const { return kZQDarkTableTextFieldCellDidEndEditingNotification; }

 private:
  QLineEdit* control_;
};

class ZQDarkEditableTextFieldCell : public ZQDarkTableTextFieldCell {
 public:
  using ZQDarkTableTextFieldCell::ZQDarkTableTextFieldCell;
  QColor editorTextColor() const override { return Qt::white; }

 protected:
  const char* beginNotification() const override {
    return kZQDarkEditableTextFieldCellDidBeginEditingNotification;
  }
  const char* endNotification() const override {
    return kZQDarkEditableTextFieldCellDidEndEditingNotification;
  }
};

// What both dark fields do, over the line edit they are.
class ZQDarkFieldEditing {
 public:
  explicit ZQDarkFieldEditing(QLineEdit& field);

  bool shrinkWrapsEditor() const { return shrinkWrapsEditor_; }
  void setShrinkWrapsEditor(bool value) { shrinkWrapsEditor_ = value; }
  bool isEditing() const { return editing_; }
  // The editor's box in the field (empty while not editing).
  QRectF editorRect() const;
  ZQDarkOutlineView* enclosingOutline() const;
  platform::ui::BackgroundStyle backgroundStyle() const;

  // Focus arrived: false when the outline's delegate forbids editing (the
  // focus then goes back to the outline).
  bool beginEditing(ZQDarkTableTextFieldCell& cell);
  void endEditing(ZQDarkTableTextFieldCell& cell);
  // Tab, Back-tab, Return; true when handled.
  bool handleKey(QKeyEvent& event, bool returnAlwaysEnds);
  // Ends the editing and moves it as the movement asks.
  void endEditingWithMovement(int movement);
  void paintEditor(QPainter& painter) const;

 private:
  std::vector<QLineEdit*> fieldsOfRow() const;

  QLineEdit& field_;
  bool shrinkWrapsEditor_ = true;
  bool editing_ = false;
};

class ZQDarkTableTextField : public QLineEdit {
 public:
  explicit ZQDarkTableTextField(QWidget* parent = nullptr);
  ~ZQDarkTableTextField() override;
  ZQDarkTableTextFieldCell& cell() { return *cell_; }
  // Another cell (an editable one, say).
  void setCell(std::unique_ptr<ZQDarkTableTextFieldCell> cell);
  ZQDarkFieldEditing& editing() { return editing_; }
  QRectF editorRect() const { return editing_.editorRect(); }
  // Black on a selected row, white elsewhere; white while editing.
  QColor currentTextColor() const;
  void updateLayer();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::unique_ptr<ZQDarkTableTextFieldCell> cell_;
  ZQDarkFieldEditing editing_;
};

class ZQDarkTableNumericTextField : public ZQNumericTextField {
 public:
  explicit ZQDarkTableNumericTextField(QWidget* parent = nullptr);
  ~ZQDarkTableNumericTextField() override;
  ZQDarkTableTextFieldCell& cell() { return *cell_; }
  ZQDarkFieldEditing& editing() { return editing_; }
  QRectF editorRect() const { return editing_.editorRect(); }

  const std::optional<QColor>& textColor() const { return textColor_; }
  void setTextColor(std::optional<QColor> color);
  QColor textColorForBackgroundStyle(platform::ui::BackgroundStyle style) const;
  static std::optional<QColor> lighterColor(const QColor& color);
  static std::optional<QColor> darkerColor(const QColor& color);
  void updateLayer();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::unique_ptr<ZQDarkTableTextFieldCell> cell_;
  ZQDarkFieldEditing editing_;
  std::optional<QColor> textColor_;
};

}  // namespace tarnovel

#pragma once

// An alert: a message, an informative text, buttons and an optional
// accessory view and suppression checkbox. It never runs a loop of its own:
// showing it returns at once and the completion gets the button chosen.
//
//   auto alert = Alert::make();
//   alert->setMessageText(localizedString("QuitConfirmationAlert-MessageText"));
//   alert->addButton(localizedString("Quit"));       // kAlertFirstButtonReturn, Return
//   alert->addButton(localizedString("Cancel"));     // kAlertSecondButtonReturn, Escape
//   alert->run(window, [](int response) {            // a sheet of the window
//     if (response == kAlertFirstButtonReturn) ...
//   });
//   alert->run(nullptr, completion);                 // application-modal
//
// run() goes through uiServices().presenter, so that a test can answer it
// from a script; show() is what the real presenter does. The first button is
// the default button (Return, Enter); a button titled "Cancel" (in our
// strings table's text) answers Escape. Main thread only.

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QDialog;

namespace tarnovel::platform::ui {

class Window;

inline constexpr int kAlertFirstButtonReturn = 1000;
inline constexpr int kAlertSecondButtonReturn = 1001;
inline constexpr int kAlertThirdButtonReturn = 1002;

class Alert : public std::enable_shared_from_this<Alert> {
 public:
  enum class Style { warning, informational, critical };

  static std::shared_ptr<Alert> make();
  ~Alert();

  const std::string& messageText() const { return messageText_; }
  void setMessageText(std::string text) { messageText_ = std::move(text); }
  const std::string& informativeText() const { return informativeText_; }
  void setInformativeText(std::string text) { informativeText_ = std::move(text); }
  Style style() const { return style_; }
  void setStyle(Style style) { style_ = style; }
  // None: the style's icon.
  void setIcon(QIcon icon) { icon_ = std::move(icon); }

  // Adds a button; the n-th answers kAlertFirstButtonReturn + n.
  void addButton(std::string title);
  const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
  // The n-th button while the alert shows (tests click it), else null.
  QAbstractButton* button(std::size_t index) const;

  // Shown under the informative text; the alert keeps it alive.
  void setAccessoryView(QWidget* view);
  bool showsSuppressionButton() const { return showsSuppression_; }
  void setShowsSuppressionButton(bool shows) { showsSuppression_ = shows; }
  // Whether the user ticked the suppression checkbox.
  bool isSuppressed() const { return suppressed_; }

  // Through the presenter: a sheet of the window, or application-modal
  // without one. Returns at once.
  void run(Window* window, std::function<void(int response)> completion);
  // Shows the alert now (what the real presenter does).
  void show(Window* window, std::function<void(int response)> completion);
  bool isShown() const;
  // Ends the alert as if the button with that response had been chosen.
  void dismiss(int response);
  // The alert's panel while it shows.
  QWidget* panel() const { return panel_; }

 private:
  Alert() = default;
  QWidget* buildPanel();

  std::string messageText_;
  std::string informativeText_;
  Style style_ = Style::warning;
  QIcon icon_;
  std::vector<std::string> buttonTitles_;
  std::vector<QPointer<QAbstractButton>> buttons_;
  QPointer<QWidget> accessory_;
  bool showsSuppression_ = false;
  bool suppressed_ = false;
  QPointer<QWidget> panel_;
  QPointer<QCheckBox> suppressionBox_;
  QPointer<QDialog> dialog_;
  QPointer<Window> sheetWindow_;
  std::function<void(int)> completion_;
};

}  // namespace tarnovel::platform::ui

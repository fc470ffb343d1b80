#pragma once

// Open and save panels. Like alerts they never run a loop of their own: run()
// returns at once and the completion gets the chosen paths (empty when the
// user cancelled).
//
//   auto panel = FilePanel::makeSave();
//   panel->setAllowedExtensions({"tarnovelpresets"});
//   panel->setNameFieldStringValue("Presets.tarnovelpresets");
//   panel->run(window, [](std::vector<std::string> paths) {
//     if (!paths.empty()) exportTo(paths.front());
//   });
//
// run() goes through uiServices().presenter (a test answers from a script);
// show() is what the real presenter does: Qt's own file dialog, as a sheet
// of the window or application-modal. Main thread only.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;

namespace tarnovel::platform::ui {

class Window;

class FilePanel : public std::enable_shared_from_this<FilePanel> {
 public:
  enum class Kind { open, save };

  static std::shared_ptr<FilePanel> makeOpen();
  static std::shared_ptr<FilePanel> makeSave();
  ~FilePanel();

  Kind kind() const { return kind_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  const std::string& prompt() const { return prompt_; }
  void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
  const std::string& directory() const { return directory_; }
  void setDirectory(std::string directory) { directory_ = std::move(directory); }
  const std::string& nameFieldStringValue() const { return name_; }
  void setNameFieldStringValue(std::string name) { name_ = std::move(name); }
  // Extensions without the dot; empty allows every file.
  const std::vector<std::string>& allowedExtensions() const { return extensions_; }
  void setAllowedExtensions(std::vector<std::string> extensions) { extensions_ = std::move(extensions); }
  bool canChooseFiles() const { return canChooseFiles_; }
  void setCanChooseFiles(bool value) { canChooseFiles_ = value; }
  bool canChooseDirectories() const { return canChooseDirectories_; }
  void setCanChooseDirectories(bool value) { canChooseDirectories_ = value; }
  bool allowsMultipleSelection() const { return multiple_; }
  void setAllowsMultipleSelection(bool value) { multiple_ = value; }
  // Shown below the file list; the panel keeps it alive.
  void setAccessoryView(QWidget* view) { accessory_ = view; }

  void run(Window* window, std::function<void(std::vector<std::string> paths)> completion);
  void show(Window* window, std::function<void(std::vector<std::string> paths)> completion);
  bool isShown() const { return static_cast<bool>(completion_); }
  // Ends the panel with these paths (none: cancelled).
  void finish(std::vector<std::string> paths);
  QFileDialog* dialog() const;

 private:
  explicit FilePanel(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string title_;
  std::string message_;
  std::string prompt_;
  std::string directory_;
  std::string name_;
  std::vector<std::string> extensions_;
  bool canChooseFiles_ = true;
  bool canChooseDirectories_ = false;
  bool multiple_ = false;
  QPointer<QWidget> accessory_;
  QPointer<QFileDialog> dialog_;
  QPointer<Window> sheetWindow_;
  std::function<void(std::vector<std::string>)> completion_;
};

}  // namespace tarnovel::platform::ui

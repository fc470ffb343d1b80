#pragma once

// The alerts that explain why OLA failed to start, died, or failed to
// restart. The controller decides which alert to show and what each answer
// does; a presenter shows it (the user interface's sheet) and reports the
// button chosen. Without a user interface the headless policy answers.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

struct ZQOLAAlert {
  // Localisation keys of the main strings table, and the arguments their
  // formats are filled with.
  std::string messageKey;
  std::vector<std::string> messageArguments;
  std::string informativeKey;
  std::vector<std::string> informativeArguments;
  // A second informative part ("...-InfoErrorFormat") with its arguments; empty when none.
  std::string informativeDetailKey;
  std::vector<std::string> informativeDetailArguments;
  std::vector<std::string> buttonKeys;  // in order; the first is the default
};

class ZQOLAAlertPresenter {
 public:
  virtual ~ZQOLAAlertPresenter() = default;
  // Shows the alert and later calls `answer` with the chosen button's index,
  // on the main thread.
  virtual void present(const ZQOLAAlert& alert, std::function<void(std::size_t button)> answer) = 0;
};

// Answers every alert at once and records what was shown: the default button
// of the one- and two-button alerts, "Cancel" of the three-button ones (a
// retry or a switch of server is the user's decision), or what `choose` says.
class ZQOLAHeadlessAlertPolicy final : public ZQOLAAlertPresenter {
 public:
  explicit ZQOLAHeadlessAlertPolicy(std::function<std::size_t(const ZQOLAAlert&)> choose = nullptr);
  void present(const ZQOLAAlert& alert, std::function<void(std::size_t button)> answer) override;
  const std::vector<ZQOLAAlert>& shown() const { return shown_; }

 private:
  std::function<std::size_t(const ZQOLAAlert&)> choose_;
  std::vector<ZQOLAAlert> shown_;
};

}  // namespace tarnovel

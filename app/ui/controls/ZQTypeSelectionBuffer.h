#pragma once

// Collects the characters typed in quick succession into one string, so
// that a view can act on what was typed: a number of percent ("5" means 50,
// "45" means 45, "100" means 100) or the start of an entry's name.
//
//   class IntensityPane : public ZQTypeSelectionDelegate {
//     void keyDown(const Event& event) {
//       if (buffer_.wantsString(event.characters)) buffer_.appendString(event.characters);
//     }
//     void typeSelectWithBuffer(ZQTypeSelectionBuffer& buffer) override {
//       setIntensity(buffer.percentValue() / 100.0);
//     }
//     ZQTypeSelectionBuffer buffer_{this};
//   };
//
// A pause of maxDelay or longer starts a new string. Time is the UI
// scheduler's clock. Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class ZQTypeSelectionBuffer;

class ZQTypeSelectionDelegate {
 public:
  virtual ~ZQTypeSelectionDelegate() = default;
  // After every append.
  virtual void typeSelectWithBuffer(ZQTypeSelectionBuffer& buffer) = 0;
};

class ZQTypeSelectionBuffer {
 public:
  explicit ZQTypeSelectionBuffer(ZQTypeSelectionDelegate* delegate = nullptr) : delegate_(delegate) {}

  // The characters collected so far; none before the first and after clearString.
  const std::optional<std::string>& fullString() const { return fullString_; }
  ZQTypeSelectionDelegate* delegate() const { return delegate_; }
  // Not owned.
  void setDelegate(ZQTypeSelectionDelegate* delegate) { delegate_ = delegate; }
  // The longest pause (seconds) that still continues the string.
  double maxDelay() const { return maxDelay_; }
  void setMaxDelay(double seconds) { maxDelay_ = seconds; }

  // Whether the text has a letter, a digit, a full stop or a hyphen-minus.
  bool wantsString(std::string_view text) const;
  void appendString(std::string_view text);
  void clearString() { fullString_.reset(); }
  // One character: its number x 10; ending in "100": 100; two or more: the
  // number of the last two characters; else 0.
  std::int64_t percentValue() const;

 private:
  std::optional<std::string> fullString_;
  ZQTypeSelectionDelegate* delegate_ = nullptr;
  double maxDelay_ = 0.6;
  double lastAppend_ = 0;
};

}  // namespace tarnovel

#pragma once

// One option of a custom feature, as the user interface shows and edits it:
// its names, its DMX range, whether it takes a value between 0 and 1, the
// step sizes for editing that value, and the two conversions between the
// value and text. The DMX custom options (DMXCustomOptionSpec) and the
// effects of a Hue light (HueCustomOptionSpec) both implement it, so the
// panes treat DMX and Hue custom features alike. Options never change after
// they are made and are read from any thread.

#include "TarnovelBase/DMXRange.h"

#include <functional>
#include <string>

namespace tarnovel {

class ZQCustomOptionSpec {
 public:
  // A normalised value (0 ... 1) to its display text.
  using DisplayValueFormatter = std::function<std::string(double)>;
  // Typed text to a normalised value, or -1 when the text is not accepted
  // (the caller then keeps its value).
  using UserInputTranslation = std::function<double(const std::string&)>;

  virtual ~ZQCustomOptionSpec() = default;

  // The option's name as the profile gives it; also its description.
  virtual std::string name() const = 0;
  virtual DMXRange range() const = 0;
  // The option takes a value between 0 and 1 (else it is one fixed value).
  virtual bool isContinuous() const = 0;
  // The value within the option that default payloads use.
  virtual double defaultValue() const = 0;
  // The two lines of the option's label; the second may be empty.
  virtual std::string primaryName() const = 0;
  virtual std::string secondaryName() const = 0;
  // Editing steps in the 0 ... 1 scale.
  virtual double normalStride() const = 0;
  virtual double fineStride() const = 0;
  virtual double coarseStride() const = 0;
  virtual const DisplayValueFormatter& displayValueFormatter() const = 0;
  virtual const UserInputTranslation& userInputTranslation() const = 0;

  std::string description() const { return name(); }

 protected:
  ZQCustomOptionSpec() = default;
  ZQCustomOptionSpec(const ZQCustomOptionSpec&) = delete;
  ZQCustomOptionSpec& operator=(const ZQCustomOptionSpec&) = delete;
};

}  // namespace tarnovel

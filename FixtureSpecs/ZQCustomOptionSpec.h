#pragma once

// One option of a custom feature as the user interface sees it: implemented
// by the DMX custom option specs and the Hue effect option specs, so that
// the interface treats both alike.

#include "TarnovelBase/DMXRange.h"

#include <functional>
#include <string>

namespace tarnovel {

class ZQCustomOptionSpec {
 public:
  virtual ~ZQCustomOptionSpec() = default;

  virtual std::string name() const = 0;
  virtual DMXRange range() const = 0;
  virtual bool isContinuous() const = 0;
  virtual double defaultValue() const = 0;
  virtual std::string primaryName() const = 0;
  virtual std::string secondaryName() const = 0;
  virtual double normalStride() const = 0;
  virtual double fineStride() const = 0;
  virtual double coarseStride() const = 0;
  // A value 0 ... 1 as text.
  virtual const std::function<std::string(double)>& displayValueFormatter() const = 0;
  // Typed text as a value 0 ... 1, or -1 when the text is not accepted.
  virtual const std::function<double(const std::string&)>& userInputTranslation() const = 0;

 protected:
  ZQCustomOptionSpec() = default;
  ZQCustomOptionSpec(const ZQCustomOptionSpec&) = delete;
  ZQCustomOptionSpec& operator=(const ZQCustomOptionSpec&) = delete;
};

}  // namespace tarnovel

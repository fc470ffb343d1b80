#pragma once

// The controller of the calibration output: while the user calibrates a
// fixture on the stage, a calibration outputable sits below the document and
// its controller's source (priority 90, above everything else) lights the
// fixture being calibrated alone, pointed as the calibration mode says.
//
//   auto calibration = FixedOutputable::make(FixedOutputable::Kind::calibration);
//   calibration->setDocument(document);                      // attaches the source
//   calibrationController(*calibration)->calibrationSource()->setSelectedFixture(fixture);
//   ...
//   calibration->controllerForPreview()->setActive(false, std::nullopt, std::nullopt);
//   calibration->setDocument(nullptr);                       // detaches it
//
// Threads: made and switched on the main thread; the source's selection and
// mode are atomic boxes the calibration display writes from there.

#include "app/engine/FallbackMixerSource.h"
#include "app/engine/OutputControllers.h"

#include <memory>
#include <string>

namespace tarnovel {

class FixedOutputable;

class CalibrationController final : public AbstractOutputController {
  struct PassKey {};

 public:
  // Active from creation. An outputable that is not the calibration output
  // stops the program.
  static std::shared_ptr<CalibrationController> make(std::shared_ptr<OutputEngine> engine,
                                                     const std::shared_ptr<Outputable>& outputable,
                                                     OutputDesignation designation);
  CalibrationController(PassKey, std::shared_ptr<OutputEngine> engine,
                        const std::shared_ptr<Outputable>& outputable, OutputDesignation designation);

  const std::shared_ptr<CalibrationMixerSource>& calibrationSource() const { return calibrationSource_; }
  std::string prettyDescription() const override { return "Calibration"; }

 protected:
  std::string runtimeName() const override { return "Tarnovel.CalibrationController"; }
  std::shared_ptr<AbstractOutputController> makeSameKind(OutputDesignation designation) const override;

 private:
  std::shared_ptr<CalibrationMixerSource> calibrationSource_;
};

// The calibration output's controller of the designation, when it is the engine's.
std::shared_ptr<CalibrationController> calibrationController(
    const FixedOutputable& calibration, OutputDesignation designation = OutputDesignation::output);

}  // namespace tarnovel

#include "app/engine/CalibrationController.h"

#include "app/document/FixedOutputable.h"
#include "platform/log/Assert.h"

namespace tarnovel {

std::shared_ptr<CalibrationController> CalibrationController::make(
    std::shared_ptr<OutputEngine> engine, const std::shared_ptr<Outputable>& outputable,
    OutputDesignation designation) {
  auto fixed = std::dynamic_pointer_cast<FixedOutputable>(outputable);
  if (!fixed || fixed->kind() != FixedOutputable::Kind::calibration)
    platform::fatal("A calibration controller was made for an object that is no calibration output.");
  auto controller =
      std::make_shared<CalibrationController>(PassKey{}, std::move(engine), outputable, designation);
  // The calibrated fixture must answer from the first frame the display shows.
  controller->setActive(true, std::nullopt, std::nullopt);
  return controller;
}

CalibrationController::CalibrationController(PassKey, std::shared_ptr<OutputEngine> engine,
                                             const std::shared_ptr<Outputable>& outputable,
                                             OutputDesignation designation)
    : AbstractOutputController(std::move(engine), outputable, designation,
                               std::make_shared<CalibrationMixerSource>()),
      calibrationSource_(std::static_pointer_cast<CalibrationMixerSource>(mixerSource())) {}

std::shared_ptr<AbstractOutputController> CalibrationController::makeSameKind(
    OutputDesignation designation) const {
  return make(engine(), outputable(), designation);
}

std::shared_ptr<CalibrationController> calibrationController(const FixedOutputable& calibration,
                                                             OutputDesignation designation) {
  return std::dynamic_pointer_cast<CalibrationController>(calibration.controllerForDesignation(designation));
}

}  // namespace tarnovel

#include "app/document/Outputable.h"

#include "TarnovelBase/WallClock.h"
#include "app/document/OutputSession.h"
#include "app/document/ServiceSlot.h"

namespace tarnovel {

FadeCurveItem FadeCurveItem::make(Curve curve) {
  return {platform::UUID::random(), std::move(curve)};
}

const Curve& FadeCurveItem::linearCurve() {
  static const Curve linear = *Curve::initValidating({{0, 0}, {1, 1}}, {Curve::SegmentType::straight});
  return linear;
}

FadeCurveItem FadeCurveItem::mirrored() const {
  FadeCurveItem item = *this;
  std::vector<Curve::Point> points = curve.controlPoints();
  for (auto& point : points) point.y = 1 - point.y;
  // Mirroring keeps every x, so a valid curve stays valid; a curve that was
  // read broken is kept as it was.
  if (auto mirroredCurve = Curve::initValidating(std::move(points), curve.segmentTypes()))
    item.curve = std::move(*mirroredCurve);
  return item;
}

FadeParameters FadeParameters::immediate() {
  return {0, FadeCurveItem::make(FadeCurveItem::linearCurve())};
}

double modelNow() {
  if (auto clock = ServiceSlot<ModelClock>::current()) return clock->now();
  return WallClock::now();
}

std::shared_ptr<OutputController> Outputable::controllerForDesignation(OutputDesignation designation) const {
  return designation == OutputDesignation::output ? controllerForOutput() : controllerForPreview();
}

void Outputable::updateParentControllers() {
  auto output = controllerForOutput();
  auto preview = controllerForPreview();
  if (!output || !preview) return;
  auto link = [](OutputController& controller) {
    auto outputable = controller.outputable();
    auto parent = outputable ? outputable->parentOutputable() : nullptr;
    controller.setParentController(parent ? parent->controllerForDesignation(controller.designation())
                                          : nullptr);
    controller.attachMixerSourceToParent();
  };
  link(*output);
  if (preview != output) link(*preview);
}

void Outputable::updatePreviewControllerForBlindMode(bool isInBlindMode) {
  auto output = controllerForOutput();
  if (isInBlindMode) {
    if (output) setControllerForPreview(output->copyForDesignation(OutputDesignation::preview));
    return;
  }
  auto preview = controllerForPreview();
  if (preview == output) return;
  if (preview) preview->detachFromOutputable();
  setControllerForPreview(output);
}

void Outputable::syncPreviewControllerFromOutput(bool isInBlindMode) {
  if (!isInBlindMode) return;
  auto preview = controllerForPreview();
  auto output = controllerForOutput();
  if (preview && output) preview->adoptState(*output);
}

void Outputable::applyPreviewStateToOutput(const Outputable* object) {
  if (!object) return;
  auto output = object->controllerForOutput();
  auto preview = object->controllerForPreview();
  if (!output || !preview) return;
  output->setActive(preview->isActive(), preview->activationTime(), std::nullopt);
}

void OutputControllerBoxes::makeControllers(const std::shared_ptr<Outputable>& outputable,
                                            ControllerActivation activation) {
  auto factory = ServiceSlot<OutputControllerFactory>::current();
  if (!factory || !outputable) return;
  auto make = [&](OutputDesignation designation) {
    auto controller = factory->makeController(outputable, designation);
    if (controller && activation == ControllerActivation::atOnce)
      controller->setActive(true, modelNow(), FadeParameters::immediate());
    return controller;
  };
  if (outputSessionIsInBlindMode()) {
    auto output = make(OutputDesignation::output);
    auto preview = make(OutputDesignation::preview);
    setOutput(std::move(output));
    setPreview(std::move(preview));
  } else {
    auto output = make(OutputDesignation::output);
    setOutput(output);
    setPreview(std::move(output));
  }
}

void OutputControllerBoxes::detachControllers() {
  auto output = this->output();
  auto preview = this->preview();
  if (!output || !preview) return;
  output->detachFromOutputable();
  if (preview != output) preview->detachFromOutputable();
}

}  // namespace tarnovel

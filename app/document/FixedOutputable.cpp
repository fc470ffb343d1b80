#include "app/document/FixedOutputable.h"

#include "app/document/Document.h"

namespace tarnovel {

std::shared_ptr<FixedOutputable> FixedOutputable::make(Kind kind) {
  auto outputable = std::make_shared<FixedOutputable>(kind);
  outputable->controllers_.makeControllers(outputable, ControllerActivation::atOnce);
  return outputable;
}

FixedOutputable::~FixedOutputable() {
  controllers_.detachControllers();
}

void FixedOutputable::setDocument(const std::shared_ptr<Document>& document) {
  document_ = document;
  updateParentControllers();
}

std::shared_ptr<Outputable> FixedOutputable::parentOutputable() const {
  return document();
}

}  // namespace tarnovel

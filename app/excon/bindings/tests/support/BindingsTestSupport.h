#pragma once

// A project with the three bindings categories, and an action
// implementation that records what it is asked and answers with settable
// state, registered for one class name while a test runs.

#include "app/document/Document.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/excon/bindings/ActionImpl.h"
#include "app/excon/bindings/TriggerTransceiver.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/excon/model/BindingsConfiguration.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnovel::test {

struct RecordedActionState {
  std::vector<std::string> calls;
  double feedbackState = 0.0;
  std::optional<TriggerFeedbackAuxData> auxData;
  bool inapplicable = false;
  bool didSomething = true;
  int invalidations = 0;
};

class RecordingActionImpl final : public ActionImpl {
 public:
  RecordingActionImpl(std::shared_ptr<RecordedActionState> state, FeedbackChangeHandler handler)
      : state_(std::move(state)), handler_(std::move(handler)) {}
  std::string description() const override { return "recording"; }
  bool activate(double) override { return record("activate"); }
  bool deactivate(double) override { return record("deactivate"); }
  bool setValue(double value, double) override { return record("setValue " + std::to_string(value)); }
  double feedbackState() const override { return state_->feedbackState; }
  std::optional<TriggerFeedbackAuxData> feedbackAuxData() const override { return state_->auxData; }
  bool isInapplicable() const override { return state_->inapplicable; }
  void invalidate() override {
    ++state_->invalidations;
    state_->calls.push_back("invalidate");
    handler_ = nullptr;
  }
  void feedbackChanged() {
    if (handler_) handler_();
  }

 private:
  bool record(std::string call) {
    state_->calls.push_back(std::move(call));
    return state_->didSomething;
  }
  std::shared_ptr<RecordedActionState> state_;
  FeedbackChangeHandler handler_;
};

// While alive, actions of the types served by `className` get a
// RecordingActionImpl sharing `state`; the last one made is kept.
class ScopedRecordingActions {
 public:
  explicit ScopedRecordingActions(std::string className = "MasterIntensityActionImpl")
      : className_(std::move(className)) {
    ActionImplFactory::registerImplementation(
        className_, [this](const Action&, FeedbackChangeHandler handler) {
          auto impl = std::make_unique<RecordingActionImpl>(state, std::move(handler));
          last = impl.get();
          ++made;
          state->calls.push_back("make");
          return impl;
        });
  }
  ~ScopedRecordingActions() { ActionImplFactory::unregisterImplementation(className_); }
  std::shared_ptr<RecordedActionState> state = std::make_shared<RecordedActionState>();
  RecordingActionImpl* last = nullptr;
  int made = 0;

 private:
  std::string className_;
};

// Lets every piece of work queued so far on the control-points queue run.
inline void drainControlPoints() {
  exconControlPointsQueue()->sync([] {});
}

// A project whose bindings store holds the three categories.
struct BindingsProject {
  BindingsProject() {
    registerExconModelArchivedClasses();
    document->setBindings(BindingsStore::makeNew(document));
  }
  std::shared_ptr<BindingsCategory> category(std::string_view id) const {
    return std::dynamic_pointer_cast<BindingsCategory>(document->bindings()->categoryWithID(id));
  }
  std::shared_ptr<BindingsCategory> dmx() const { return category(kDMXBindingsCategoryID); }
  std::shared_ptr<BindingsCategory> midi() const { return category(kMIDIBindingsCategoryID); }
  std::shared_ptr<BindingsCategory> keys() const { return category(kKeyBindingsCategoryID); }
  std::shared_ptr<BindingsConfiguration> addConfiguration(
      const std::shared_ptr<BindingsCategory>& category) const {
    auto configuration = BindingsConfiguration::initWithCategoryID(category->identifier());
    category->addConfiguration(configuration);
    return configuration;
  }

  DocumentTestEnvironment environment;
  ScopedService<BindingsCategoryFactory> categories{std::make_shared<BindingsCategoryMaker>()};
  std::shared_ptr<Document> document = Document::make();
};

inline std::shared_ptr<Binding> midiNoteBinding(std::uint8_t note,
                                                std::string actionType = "MasterIntensity") {
  auto trigger = MIDITrigger::initWithType(TriggerType::button);
  trigger->setNote(note);
  return Binding::make(trigger, {{"type", std::move(actionType)}});
}

}  // namespace tarnovel::test

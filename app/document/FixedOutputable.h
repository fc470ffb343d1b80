#pragma once

// The two outputables that stand for output no preset, sequence or cue owns:
// the calibration output (made by the calibration display while it is shown)
// and the fallback values (made by the document and kept for its life).
// They differ only in the controller the engine makes for them, which it
// picks by kind().
//
//   auto calibration = FixedOutputable::make(FixedOutputable::Kind::calibration);
//   calibration->setDocument(document);     // links its controllers below the document's
//
// Both controllers exist and are active from creation on (when the engine
// makes controllers). Main thread; the controller boxes are atomic because
// the output reads them.

#include "app/document/Outputable.h"

#include <memory>

namespace tarnovel {

class Document;

class FixedOutputable final : public Outputable, public std::enable_shared_from_this<FixedOutputable> {
 public:
  enum class Kind { calibration, fallback };

  // With its controllers (one serving both designations outside blind mode,
  // two in blind mode), each activated at once with the linear curve.
  static std::shared_ptr<FixedOutputable> make(Kind kind);
  explicit FixedOutputable(Kind kind) : kind_(kind) {}
  ~FixedOutputable() override;
  FixedOutputable(const FixedOutputable&) = delete;
  FixedOutputable& operator=(const FixedOutputable&) = delete;

  Kind kind() const { return kind_; }

  std::shared_ptr<Document> document() const { return document_.lock(); }
  // Stores the document, then links both controllers to the document's.
  void setDocument(const std::shared_ptr<Document>& document);

  std::shared_ptr<OutputController> controllerForOutput() const override { return controllers_.output(); }
  std::shared_ptr<OutputController> controllerForPreview() const override { return controllers_.preview(); }
  void setControllerForOutput(std::shared_ptr<OutputController> controller) {
    controllers_.setOutput(std::move(controller));
  }
  void setControllerForPreview(std::shared_ptr<OutputController> controller) override {
    controllers_.setPreview(std::move(controller));
  }
  // The document (none once it is gone).
  std::shared_ptr<Outputable> parentOutputable() const override;

 private:
  Kind kind_;
  std::weak_ptr<Document> document_;
  OutputControllerBoxes controllers_;
};

}  // namespace tarnovel

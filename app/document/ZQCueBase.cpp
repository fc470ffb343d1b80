#include "app/document/ZQCueBase.h"

#include "app/document/LivePages.h"
#include "app/document/PasteboardKind.h"
#include "app/document/ZQCuelistNode.h"

namespace tarnovel {

std::string ZQCueBase::pasteboardType() {
  return applicationPasteboardType(".tarnovel.cue");
}

void ZQCueBase::setButton(const std::shared_ptr<CpanButtonInterface>& button) {
  willChangeValueForKey("button");
  button_ = button;
  didChangeValueForKey("button");
}

void ZQCueBase::setNode(const std::shared_ptr<ZQCueNode>& node) {
  willChangeValueForKey("node");
  node_ = node;
  didChangeValueForKey("node");
}

const platform::ObservableClass& ZQCueBase::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQCueBase>("ZQCueBase")
          // A button that is an observable object is followed along key paths.
          .readOnly<std::shared_ptr<platform::ObservableObject>>(
              "button",
              [](const ZQCueBase& cue) {
                return std::dynamic_pointer_cast<platform::ObservableObject>(cue.button());
              })
          .readOnly<std::shared_ptr<ZQCueNode>>("node", [](const ZQCueBase& cue) { return cue.node(); });
  return description;
}

}  // namespace tarnovel

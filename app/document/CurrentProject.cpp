#include "app/document/CurrentProject.h"

#include <atomic>

namespace tarnovel {

namespace {
std::atomic<std::shared_ptr<Document>>& slot() {
  static std::atomic<std::shared_ptr<Document>> current;
  return current;
}
}  // namespace

std::shared_ptr<Document> currentProject() {
  return slot().load();
}

void setCurrentProject(std::shared_ptr<Document> document) {
  slot().store(std::move(document));
}

}  // namespace tarnovel

#pragma once

// The current project of the application: the one the document controller
// made current, or none. Written only by the controller's switch-over and
// read without a lock by the output side, the main window and the Hue output.

#include <memory>

namespace tarnovel {

class Document;

std::shared_ptr<Document> currentProject();
void setCurrentProject(std::shared_ptr<Document> document);

}  // namespace tarnovel

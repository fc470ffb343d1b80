#pragma once

// A new project for the targets whose readers put what they read into the
// current project (pasted cues, archived cues and presets), made as the
// application makes one: with the preset kinds of playback and bindings
// categories. The external-control model that owns the real categories is
// not linked into the targets; its stand-in has no configurations, which is
// all a reader of cues and presets meets.

#include <memory>

namespace tarnovel {
class Document;
}

namespace tarnovel::fuzz {

// Registers the archived classes and defaults of cues, presets and
// sequences, installs the services a project is made with, and makes the
// project current.
std::shared_ptr<Document> makeCurrentProject();

}  // namespace tarnovel::fuzz

#pragma once

// The model's services that every run of the application installs at
// start-up, with a window or without: the archived classes of every module
// (a project file names them), and the makers the document asks for when it
// makes or reads presets, stages and their artwork, live pages and bindings
// categories.
//
//   installModelServices();   // main thread, before the first project
//
// Calling it again changes nothing.

namespace tarnovel {

void installModelServices();

}  // namespace tarnovel

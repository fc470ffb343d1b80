#pragma once

// The standard key bindings: which editing or moving command a key press
// stands for. A responder that handles keys by command (a table moving its
// selection, a text field ending its editing) calls
// Responder::interpretKeyEvent, which looks the key up here and sends the
// commands along the responder chain.
//
//   commandsForKeyEvent(Event::key(EventType::keyDown, KeyCode::upArrow))  // {"moveUp:"}
//   commandsForKeyEvent(escapeEvent)                                       // {"cancelOperation:"}
//
// A key that types text (letters, digits, space) has no command: the
// responder inserts its characters itself.

#include <string>
#include <vector>

namespace tarnovel::platform::ui {

struct Event;

// The command names for a key-down event, in the order to try them; empty
// when the key has no binding.
std::vector<std::string> commandsForKeyEvent(const Event& event);

}  // namespace tarnovel::platform::ui

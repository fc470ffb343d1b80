#include "platform/ui/KeyBindings.h"

#include "platform/ui/Event.h"

namespace tarnovel::platform::ui {

namespace {

struct Binding {
  char32_t character;
  std::uint64_t modifiers;  // Shift, Control, Option and Command, exactly
  const char* command;
};

constexpr std::uint64_t S = ModifierFlags::shift;
constexpr std::uint64_t C = ModifierFlags::control;
constexpr std::uint64_t O = ModifierFlags::option;
constexpr std::uint64_t K = ModifierFlags::command;

constexpr Binding kBindings[] = {
    {KeyCharacter::upArrow, 0, "moveUp:"},
    {KeyCharacter::downArrow, 0, "moveDown:"},
    {KeyCharacter::leftArrow, 0, "moveLeft:"},
    {KeyCharacter::rightArrow, 0, "moveRight:"},
    {KeyCharacter::upArrow, S, "moveUpAndModifySelection:"},
    {KeyCharacter::downArrow, S, "moveDownAndModifySelection:"},
    {KeyCharacter::leftArrow, S, "moveLeftAndModifySelection:"},
    {KeyCharacter::rightArrow, S, "moveRightAndModifySelection:"},
    {KeyCharacter::leftArrow, O, "moveWordLeft:"},
    {KeyCharacter::rightArrow, O, "moveWordRight:"},
    {KeyCharacter::leftArrow, O | S, "moveWordLeftAndModifySelection:"},
    {KeyCharacter::rightArrow, O | S, "moveWordRightAndModifySelection:"},
    {KeyCharacter::upArrow, O, "moveBackward:"},
    {KeyCharacter::downArrow, O, "moveForward:"},
    {KeyCharacter::leftArrow, K, "moveToLeftEndOfLine:"},
    {KeyCharacter::rightArrow, K, "moveToRightEndOfLine:"},
    {KeyCharacter::leftArrow, K | S, "moveToLeftEndOfLineAndModifySelection:"},
    {KeyCharacter::rightArrow, K | S, "moveToRightEndOfLineAndModifySelection:"},
    {KeyCharacter::upArrow, K, "moveToBeginningOfDocument:"},
    {KeyCharacter::downArrow, K, "moveToEndOfDocument:"},
    {KeyCharacter::upArrow, K | S, "moveToBeginningOfDocumentAndModifySelection:"},
    {KeyCharacter::downArrow, K | S, "moveToEndOfDocumentAndModifySelection:"},
    {KeyCharacter::carriageReturn, 0, "insertNewline:"},
    {KeyCharacter::carriageReturn, S, "insertNewline:"},
    {KeyCharacter::carriageReturn, O, "insertNewlineIgnoringFieldEditor:"},
    {KeyCharacter::carriageReturn, C, "insertLineBreak:"},
    {KeyCharacter::enter, 0, "insertNewline:"},
    {KeyCharacter::tab, 0, "insertTab:"},
    {KeyCharacter::tab, O, "insertTabIgnoringFieldEditor:"},
    {KeyCharacter::backTab, S, "insertBacktab:"},
    {KeyCharacter::backTab, 0, "insertBacktab:"},
    {KeyCharacter::escape, 0, "cancelOperation:"},
    {U'.', K, "cancelOperation:"},
    {KeyCharacter::deleteBackward, 0, "deleteBackward:"},
    {KeyCharacter::deleteBackward, S, "deleteBackward:"},
    {KeyCharacter::deleteBackward, O, "deleteWordBackward:"},
    {KeyCharacter::deleteBackward, K, "deleteToBeginningOfLine:"},
    {KeyCharacter::deleteForward, 0, "deleteForward:"},
    {KeyCharacter::deleteForward, O, "deleteWordForward:"},
    {KeyCharacter::home, 0, "scrollToBeginningOfDocument:"},
    {KeyCharacter::end, 0, "scrollToEndOfDocument:"},
    {KeyCharacter::home, S, "moveToBeginningOfDocumentAndModifySelection:"},
    {KeyCharacter::end, S, "moveToEndOfDocumentAndModifySelection:"},
    {KeyCharacter::pageUp, 0, "scrollPageUp:"},
    {KeyCharacter::pageDown, 0, "scrollPageDown:"},
    {KeyCharacter::pageUp, O, "pageUp:"},
    {KeyCharacter::pageDown, O, "pageDown:"},
    {U'a', C, "moveToBeginningOfParagraph:"},
    {U'e', C, "moveToEndOfParagraph:"},
    {U'b', C, "moveBackward:"},
    {U'f', C, "moveForward:"},
    {U'p', C, "moveUp:"},
    {U'n', C, "moveDown:"},
    {U'd', C, "deleteForward:"},
    {U'h', C, "deleteBackward:"},
    {U'k', C, "deleteToEndOfParagraph:"},
};

}  // namespace

std::vector<std::string> commandsForKeyEvent(const Event& event) {
  if (event.type != EventType::keyDown) return {};
  char32_t c = event.firstCharacterIgnoringModifiers();
  if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  const std::uint64_t modifiers = event.modifierFlags.bits & ModifierFlags::keyEquivalentMask;
  std::vector<std::string> commands;
  for (const auto& binding : kBindings)
    if (binding.character == c && binding.modifiers == modifiers) commands.emplace_back(binding.command);
  return commands;
}

}  // namespace tarnovel::platform::ui

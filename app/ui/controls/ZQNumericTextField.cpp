#include "app/ui/controls/ZQNumericTextField.h"

#include "TarnovelBase/Formatter.h"
#include "TarnovelBase/NumberFormatter.h"
#include "TarnovelBase/ZQAngleFormatter.h"
#include "TarnovelBase/ZQDMXRangeFormatter.h"
#include "TarnovelBase/ZQDurationFormatter.h"
#include "app/ui/controls/ZQBindingExtensions.h"
#include "platform/core/UTF8.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WidgetBindings.h"

#include <QtCore/QMetaObject>
#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>

#include <cmath>

namespace tarnovel {

using platform::CharacterSet;
using platform::ui::Event;
using platform::ui::EventType;

namespace {

constexpr const char* kDigits = "0123456789";

bool isFinite(double value) {
  return std::isfinite(value);
}

// What the user may type, and the formatter's check of the text so far.
class NumericFieldValidator final : public QValidator {
 public:
  explicit NumericFieldValidator(ZQNumericTextField* field)
      : QValidator(field), field_(field), text_(field->text()) {
    // The line edit has the new text already when it asks: the text before
    // the edit is the last one it showed.
    QObject::connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { text_ = text; });
  }

  State validate(QString& input, int&) const override {
    const QString& old = text_;
    if (input == old) return Acceptable;
    // The edit as one replacement: what changed between the common start and end.
    qsizetype start = 0;
    while (start < old.size() && start < input.size() && old[start] == input[start]) ++start;
    qsizetype tail = 0;
    while (tail < old.size() - start && tail < input.size() - start &&
           old[old.size() - 1 - tail] == input[input.size() - 1 - tail])
      ++tail;
    const std::string replacement = input.mid(start, input.size() - start - tail).toStdString();
    if (!field_->shouldChangeText(replacement, refusalHandler(input))) return Invalid;
    const auto* bindings = platform::ui::WidgetBindings::of(field_);
    if (const auto& format = bindings->textFormat(); format && format.partialIsValid) {
      std::optional<std::string> corrected;
      if (!format.partialIsValid(input.toStdString(), corrected)) {
        refusalHandler(input)([] { platform::ui::uiServices().beep(); });
        return Invalid;
      }
      if (corrected) input = QString::fromStdString(*corrected);
    }
    return Acceptable;
  }

 private:
  // Qt asks about texts set in code too (and shows them whatever the
  // answer): what follows a refusal runs only when the text shown is not
  // the one refused, that is when the user's edit was turned down.
  std::function<void(std::function<void()>)> refusalHandler(const QString& refused) const {
    return [field = field_, refused](std::function<void()> then) {
      QMetaObject::invokeMethod(
          field,
          [field, refused, then = std::move(then)] {
            if (field->text() != refused) then();
          },
          Qt::QueuedConnection);
    };
  }

  ZQNumericTextField* field_;
  QString text_;
};

}  // namespace

ZQNumericTextField::ZQNumericTextField(QWidget* parent) : QLineEdit(parent) {
  setValidator(new NumericFieldValidator(this));
  // Return ends the editing as the focus leaving does; either sends the action.
  QObject::connect(this, &QLineEdit::returnPressed, this, [this] { returnPressed_ = true; });
  QObject::connect(this, &QLineEdit::editingFinished, this, [this] {
    if (returnPressed_ || isModified()) sendAction();
    returnPressed_ = false;
  });
}

ZQNumericTextField::~ZQNumericTextField() = default;

platform::ui::WidgetBindings& ZQNumericTextField::bindings() {
  return *platform::ui::WidgetBindings::of(this);
}

void ZQNumericTextField::setFormatter(std::shared_ptr<const Formatter> formatter) {
  formatter_ = std::move(formatter);
  platform::ui::WidgetBindings::of(this)->setTextFormat(platform::ui::textFormatFrom(formatter_));
  // The bindings put the formatter's own validator in; ours asks it in turn.
  setValidator(new NumericFieldValidator(this));
}

void ZQNumericTextField::setTarget(platform::ui::Responder* target) {
  target_ = target != nullptr ? target->ref() : platform::ui::ResponderRef();
}

void ZQNumericTextField::sendAction() {
  if (action_.empty()) return;
  if (auto* application = platform::ui::Application::shared())
    application->sendAction(action_, target(), this);
}

// ---- switches

CharacterSet ZQNumericTextField::defaultAllowedCharacterSetWithFormatter(const Formatter* formatter) {
  std::string members = kDigits;
  if (dynamic_cast<const ZQDMXRangeFormatter*>(formatter) != nullptr) {
    members += " -";
  } else if (const auto* number = dynamic_cast<const NumberFormatter*>(formatter)) {
    if (!(number->maximum && *number->maximum < 0)) members += number->positivePrefix;
    if (!(number->minimum && *number->minimum >= 0)) members += number->negativePrefix;
    if (number->style == NumberFormatter::Style::percent) members += "%";
  } else if (const auto* angle = dynamic_cast<const ZQAngleFormatter*>(formatter)) {
    members += "\u00B0";
    if (angle->maxAngle >= 0 && angle->prependsSignToPositiveAngles) members += "+";
    if (angle->minAngle < 0) members += "-";
  } else if (dynamic_cast<const ZQDurationFormatter*>(formatter) != nullptr) {
    members += ":.,";
  }
  return CharacterSet::characters(members);
}

std::optional<CharacterSet> ZQNumericTextField::allowedCharacterSet() const {
  if (allowed_) return *allowed_;
  return defaultAllowedCharacterSetWithFormatter(formatter_.get());
}

void ZQNumericTextField::setAllowedCharacterSet(std::optional<CharacterSet> set) {
  allowed_ = std::move(set);
}

bool ZQNumericTextField::usesUpDownArrowShortcutsForIncrementDecrement() const {
  if (upDown_) return *upDown_;
  return dynamic_cast<const ZQDMXRangeFormatter*>(formatter_.get()) == nullptr;
}

bool ZQNumericTextField::usesPlusMinusShortcutsForIncrementDecrement() const {
  if (plusMinus_) return *plusMinus_;
  if (dynamic_cast<const ZQDMXRangeFormatter*>(formatter_.get()) != nullptr) return false;
  // Only where the signs cannot be typed (no set: every character can).
  const std::optional<CharacterSet> allowed = allowedCharacterSet();
  return allowed && !allowed->contains(U'-') && !allowed->contains(U'+');
}

// ---- bounds and stepping

std::optional<double> ZQNumericTextField::minValueForFormatter(const Formatter* formatter) {
  if (const auto* number = dynamic_cast<const NumberFormatter*>(formatter)) return number->minimum;
  if (const auto* duration = dynamic_cast<const ZQDurationFormatter*>(formatter))
    return isFinite(duration->minDuration) ? std::optional(duration->minDuration) : std::nullopt;
  if (const auto* angle = dynamic_cast<const ZQAngleFormatter*>(formatter))
    return isFinite(angle->minAngle) ? std::optional(angle->minAngle) : std::nullopt;
  return std::nullopt;
}

std::optional<double> ZQNumericTextField::maxValueForFormatter(const Formatter* formatter) {
  if (const auto* number = dynamic_cast<const NumberFormatter*>(formatter)) return number->maximum;
  if (const auto* duration = dynamic_cast<const ZQDurationFormatter*>(formatter))
    return isFinite(duration->maxDuration) ? std::optional(duration->maxDuration) : std::nullopt;
  if (const auto* angle = dynamic_cast<const ZQAngleFormatter*>(formatter))
    return isFinite(angle->maxAngle) ? std::optional(angle->maxAngle) : std::nullopt;
  return std::nullopt;
}

double ZQNumericTextField::doubleValue() const {
  const std::string text = this->text().toStdString();
  if (formatter_) {
    if (auto value = formatter_->objectValueForString(text))
      if (auto number = formatterNumberAsDouble(*value)) return *number;
    return 0;
  }
  try {
    return std::stod(text);
  } catch (...) {
    return 0;
  }
}

bool ZQNumericTextField::incrementWithGranularity(ZQIncrementGranularity granularity) {
  return step(true, granularity);
}

bool ZQNumericTextField::decrementWithGranularity(ZQIncrementGranularity granularity) {
  return step(false, granularity);
}

bool ZQNumericTextField::step(bool up, ZQIncrementGranularity granularity) {
  const Formatter* formatter = formatter_.get();
  const double current = doubleValue();
  double value = current;
  bool delegated = false;
  if (delegate_ != nullptr)
    delegated = up ? delegate_->numericTextFieldIncrementValue(*this, value, granularity)
                   : delegate_->numericTextFieldDecrementValue(*this, value, granularity);
  if (!delegated)
    value = up ? ZQIncrementedValueForFormatter(formatter, granularity, value)
               : ZQDecrementedValueForFormatter(formatter, granularity, value);
  if (up) {
    if (auto max = maxValueForFormatter(formatter); max && value > *max) {
      if (current == *max) return false;
      value = *max;
    }
  } else {
    if (auto min = minValueForFormatter(formatter); min && value < *min) {
      if (current == *min) return false;
      value = *min;
    }
  }
  std::optional<std::string> text;
  if (formatter != nullptr)
    text = formatter->stringForObjectValue(platform::PropertyValue(value));
  else
    text = platform::formatString("%f", {value});
  setStringValueAndPropagateToBindings(text);
  return true;
}

void ZQNumericTextField::setStringValueAndPropagateToBindings(const std::optional<std::string>& text) {
  const bool editing = hasFocus();
  if (!editing) {
    setText(QString::fromStdString(text.value_or("")));
    auto* widgetBindings = platform::ui::WidgetBindings::of(this);
    std::optional<platform::PropertyValue> value;
    if (const auto& format = widgetBindings->textFormat())
      value = format.value(text.value_or(""));
    else
      value = platform::PropertyValue(text.value_or(""));
    if (value) zq_propagateValue(widgetBindings->bindings(), *value, platform::ui::kValueBinding);
    return;
  }
  if (!text) return;
  setText(QString::fromStdString(*text));
  selectAll();
  setModified(true);
  if (sendsActionOnIncrementDecrement_) commitEditing();
}

// Ends the editing as the field would (its binding takes the value, the
// action goes out) and goes on editing.
void ZQNumericTextField::commitEditing() {
  emit editingFinished();
  setModified(false);
}

bool ZQNumericTextField::stepperIncrementWithGranularity(ZQStepper&, ZQIncrementGranularity granularity) {
  return incrementWithGranularity(granularity);
}

bool ZQNumericTextField::stepperDecrementWithGranularity(ZQStepper&, ZQIncrementGranularity granularity) {
  return decrementWithGranularity(granularity);
}

// ---- keys and typing

bool ZQNumericTextField::doCommandBySelector(std::string_view command) {
  if (!usesUpDownArrowShortcutsForIncrementDecrement()) return false;
  struct Step {
    std::string_view command;
    bool up;
    ZQIncrementGranularity granularity;
  };
  static constexpr Step kSteps[] = {
      {"moveUp:", true, kZQIncrementGranularityNormal},
      {"moveUpAndModifySelection:", true, kZQIncrementGranularityCoarse},
      {"moveBackward:", true, kZQIncrementGranularityFine},
      {"moveDown:", false, kZQIncrementGranularityNormal},
      {"moveDownAndModifySelection:", false, kZQIncrementGranularityCoarse},
      {"moveForward:", false, kZQIncrementGranularityFine},
  };
  for (const Step& s : kSteps)
    if (s.command == command) {
      if (!step(s.up, s.granularity)) platform::ui::uiServices().beep();
      return true;
    }
  // The second commands of Option-Up and Option-Down do nothing here.
  return command == "moveToBeginningOfParagraph:" || command == "moveToEndOfParagraph:";
}

bool ZQNumericTextField::shouldChangeText(const std::string& replacement,
                                          const std::function<void(std::function<void()>)>& afterRefusal) {
  auto later = [&](std::function<void()> work) {
    if (afterRefusal)
      afterRefusal(std::move(work));
    else
      work();
  };
  if (usesPlusMinusShortcutsForIncrementDecrement() && (replacement == "+" || replacement == "-")) {
    // Steps instead of typing.
    const bool up = replacement == "+";
    later([this, up] {
      if (!step(up, kZQIncrementGranularityNormal)) platform::ui::uiServices().beep();
    });
    return false;
  }
  if (const std::optional<CharacterSet> allowed = allowedCharacterSet(); allowed && !replacement.empty()) {
    std::size_t index = 0;
    while (index < replacement.size()) {
      if (!allowed->contains(platform::decodeUTF8(replacement, index))) {
        later([this, replacement] {
          if (delegate_ == nullptr || !delegate_->numericTextFieldDidRejectPartialString(*this, replacement))
            platform::ui::uiServices().beep();
        });
        return false;
      }
    }
  }
  return true;
}

void ZQNumericTextField::keyPressEvent(QKeyEvent* qtEvent) {
  const Event event = Event::fromQt(*qtEvent, this);
  if (event.type == EventType::keyDown) {
    for (const std::string& command : platform::ui::commandsForKeyEvent(event))
      if (doCommandBySelector(command)) {
        qtEvent->accept();
        return;
      }
    const QString typed = qtEvent->text();
    if (usesPlusMinusShortcutsForIncrementDecrement() && (typed == "+" || typed == "-")) {
      if (!step(typed == "+", kZQIncrementGranularityNormal)) platform::ui::uiServices().beep();
      qtEvent->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(qtEvent);
}

std::vector<ZQShortcut> ZQNumericTextField::shortcuts() const {
  if (!usesUpDownArrowShortcutsForIncrementDecrement()) return {};
  return {{platform::formatString("%C%C", {std::uint64_t{0xF700}, std::uint64_t{0xF701}}), 0,
           platform::localizedString("ShortcutsView-GenericIncreaseDecreaseLabel")}};
}

}  // namespace tarnovel

#include "app/ui/support/NumericTextField2.h"

#include "TarnovelBase/Formatter.h"
#include "app/ui/support/ZQUtilities.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewModel.h"

#include <QtGui/QKeyEvent>

#include <cmath>

namespace tarnovel {

namespace {

using platform::ui::Environment;

template <typename T>
void setFunction(QWidget* subtree, const char* key, T function) {
  if (subtree == nullptr) return;
  Environment::set(
      subtree, key,
      platform::PropertyValue(platform::AnyValue(std::make_shared<const T>(std::move(function)))));
}

template <typename T>
T functionFor(const QWidget* widget, const char* key) {
  const platform::PropertyValue value = Environment::value(widget, key);
  if (const auto* any = value.getIf<platform::AnyValue>())
    if (const auto* held = any->get<std::shared_ptr<const T>>(); held != nullptr && *held) return **held;
  return {};
}

Qt::Alignment alignmentFor(std::int64_t stored) {
  switch (stored) {
    case 0:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case 2:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case 3:
      return Qt::AlignJustify | Qt::AlignVCenter;
    case 4:
      return Qt::AlignLeading | Qt::AlignVCenter;
    default:
      return Qt::AlignRight | Qt::AlignVCenter;
  }
}

}  // namespace

void setNumericTextField2IncrementValue(QWidget* subtree, NumericTextField2StepFunction function) {
  setFunction(subtree, kNumericTextField2IncrementValueKey, std::move(function));
}

void setNumericTextField2DecrementValue(QWidget* subtree, NumericTextField2StepFunction function) {
  setFunction(subtree, kNumericTextField2DecrementValueKey, std::move(function));
}

void setNumericTextField2FixEmptyValue(QWidget* subtree, NumericTextField2FixEmptyFunction function) {
  setFunction(subtree, kNumericTextField2FixEmptyValue, std::move(function));
}

void setNumericTextField2Alignment(QWidget* subtree, int alignment) {
  if (subtree != nullptr)
    Environment::set(subtree, kNumericTextField2Alignment, platform::PropertyValue(alignment));
}

void setNumericTextField2TextColor(QWidget* subtree, const QColor& color) {
  if (subtree != nullptr)
    Environment::set(subtree, kNumericTextField2TextColor,
                     platform::PropertyValue(platform::AnyValue(color)));
}

NumericTextField2::NumericTextField2(IntegerBinding value, std::shared_ptr<const Formatter> formatter,
                                     std::function<void()> onSubmit, QWidget* parent)
    : ZQNumericTextField(parent), value_(std::move(value)), onSubmit_(std::move(onSubmit)) {
  setDelegate(this);
  const QWidget* environment = parent;
  if (const bool* bordered = Environment::value(environment, kNumericTextField2IsBordered).getIf<bool>()) {
    setFrame(*bordered);
    showsFocusRing_ = *bordered;
  }
  if (const bool* background =
          Environment::value(environment, kNumericTextField2DrawsBackground).getIf<bool>();
      background != nullptr && !*background) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
  }
  const platform::PropertyValue small = Environment::value(environment, "controlSize");
  const std::string* size = small.getIf<std::string>();
  QFont font = this->font();
  font.setPixelSize(size != nullptr && *size == "small" ? platform::ui::kSmallSystemFontSize
                                                        : platform::ui::kSystemFontSize);
  setFont(font);
  if (const auto* colour =
          Environment::value(environment, kNumericTextField2TextColor).getIf<platform::AnyValue>())
    if (const QColor* held = colour->get<QColor>()) {
      QPalette palette = this->palette();
      palette.setColor(QPalette::Text, *held);
      setPalette(palette);
    }
  const std::int64_t* alignment =
      Environment::value(environment, kNumericTextField2Alignment).getIf<std::int64_t>();
  setAlignment(alignmentFor(alignment != nullptr ? *alignment : 1));
  increment_ = functionFor<NumericTextField2StepFunction>(environment, kNumericTextField2IncrementValueKey);
  decrement_ = functionFor<NumericTextField2StepFunction>(environment, kNumericTextField2DecrementValueKey);
  fixEmpty_ = functionFor<NumericTextField2FixEmptyFunction>(environment, kNumericTextField2FixEmptyValue);
  setFormatter(std::move(formatter));
  updateFromValue();
  QObject::connect(this, &QLineEdit::editingFinished, this, [this] { endEditing(); });
}

NumericTextField2::~NumericTextField2() {
  if (hasFocus())
    platform::Logger::main().debug(
        "WARNING: A NumericTextField2 was dismantled while being edited! This may lead to problems.");
}

void NumericTextField2::updateFromValue() {
  const std::int64_t value = value_.get ? value_.get() : 0;
  const std::optional<std::string> text =
      formatter() ? formatter()->stringForObjectValue(platform::PropertyValue(value)) : std::to_string(value);
  setText(QString::fromStdString(text.value_or(std::to_string(value))));
}

std::int64_t NumericTextField2::integerValue() const {
  const std::string typed = text().toStdString();
  if (!formatter()) return std::atoll(typed.c_str());
  const std::optional<platform::PropertyValue> object = formatter()->objectValueForString(typed);
  if (!object) return 0;
  return formatterNumberAsInteger(*object).value_or(0);
}

void NumericTextField2::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onSubmit_) {
    // Handled here: the field goes on editing.
    onSubmit_();
    event->accept();
    return;
  }
  ZQNumericTextField::keyPressEvent(event);
}

void NumericTextField2::endEditing() {
  const std::string typed = text().toStdString();
  if (formatter() && !typed.empty() && !formatter()->objectValueForString(typed))
    ZQFixNumericFieldAfterFormatFailure(*this, formatter().get(), typed);
  bool empty = text().isEmpty();
  if (formatter()) {
    const std::optional<platform::PropertyValue> object =
        formatter()->objectValueForString(text().toStdString());
    empty = !object || object->isNone();
  }
  if (empty) {
    if (fixEmpty_) {
      if (const std::optional<std::int64_t> fixed = fixEmpty_())
        setText(QString::fromStdString(
            formatter() ? formatter()->stringForObjectValue(platform::PropertyValue(*fixed)).value_or("")
                        : std::to_string(*fixed)));
    } else {
      ZQResetNumericFieldToMinimum(*this, formatter().get());
    }
  }
  if (value_.set) value_.set(integerValue());
}

bool NumericTextField2::numericTextFieldIncrementValue(ZQNumericTextField&, double& value,
                                                       ZQIncrementGranularity) {
  if (!increment_) return false;
  const std::optional<double> next = increment_(value);
  if (!next) return false;
  value = *next;
  return true;
}

bool NumericTextField2::numericTextFieldDecrementValue(ZQNumericTextField&, double& value,
                                                       ZQIncrementGranularity) {
  if (!decrement_) return false;
  const std::optional<double> next = decrement_(value);
  if (!next) return false;
  value = *next;
  return true;
}

}  // namespace tarnovel

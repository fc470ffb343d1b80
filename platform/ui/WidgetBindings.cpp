#include "platform/ui/WidgetBindings.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/UiServices.h"

#include <QtGui/QValidator>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include <cmath>

namespace tarnovel::platform::ui {

namespace {

// Lets only texts through that the formatter may still take.
class FormatterValidator final : public QValidator {
 public:
  FormatterValidator(TextFormat format, QObject* parent) : QValidator(parent), format_(std::move(format)) {}
  State validate(QString& input, int&) const override {
    if (!format_.partialIsValid) return Intermediate;
    std::optional<std::string> replacement;
    if (!format_.partialIsValid(input.toStdString(), replacement)) return Invalid;
    if (replacement) input = QString::fromStdString(*replacement);
    // The whole text is judged when the editing ends (a refused one beeps).
    return Acceptable;
  }

 private:
  TextFormat format_;
};

std::string plainText(const PropertyValue& value) {
  if (value.isNone()) return {};
  if (const auto* text = value.getIf<std::string>()) return *text;
  return value.description();
}

std::optional<double> asDouble(const PropertyValue& value) {
  if (auto number = value.as<double>()) return number;
  if (auto flag = value.as<bool>()) return *flag ? 1.0 : 0.0;
  return std::nullopt;
}

}  // namespace

WidgetBindings* WidgetBindings::of(QWidget* widget) {
  if (widget == nullptr) return nullptr;
  for (QObject* child : widget->children())
    if (auto* existing = dynamic_cast<WidgetBindings*>(child)) return existing;
  return new WidgetBindings(widget);
}

WidgetBindings::WidgetBindings(QWidget* widget)
    : QObject(widget),
      widget_(widget),
      bindings_([this](const std::string& binding, const BoundValue& value) { apply(binding, value); }) {}

std::string WidgetBindings::markerText(SelectionMarker marker) {
  switch (marker) {
    case SelectionMarker::multipleValues:
      return localizedString("Binding-MultipleValues");
    case SelectionMarker::noSelection:
      return localizedString("Binding-NoSelection");
    case SelectionMarker::notApplicable:
      return localizedString("Binding-NotApplicable");
  }
  return {};
}

void WidgetBindings::bind(std::string binding, std::shared_ptr<ObservableObject> object, std::string keyPath,
                          BindingOptions options) {
  connectSignals();
  bindings_.bind(std::move(binding), std::move(object), std::move(keyPath), std::move(options));
}

void WidgetBindings::unbind(std::string_view binding) {
  bindings_.unbind(binding);
}

const BindingInfo* WidgetBindings::infoForBinding(std::string_view binding) const {
  return bindings_.infoForBinding(binding);
}

void WidgetBindings::setTextFormat(TextFormat format) {
  format_ = std::move(format);
  if (auto* line = qobject_cast<QLineEdit*>(widget_.data()))
    line->setValidator(format_ ? new FormatterValidator(format_, line) : nullptr);
  for (const char* binding : {kValueBinding})
    if (bindings_.isBound(binding)) bindings_.refresh(binding);
}

void WidgetBindings::apply(const std::string& binding, const BoundValue& bound) {
  QWidget* widget = widget_.data();
  if (widget == nullptr) return;
  applying_ = true;
  const PropertyValue& value = bound.value;
  if (binding == kEnabledBinding) {
    widget->setEnabled(value.as<bool>().value_or(false));
  } else if (binding == kHiddenBinding) {
    widget->setHidden(value.as<bool>().value_or(false));
  } else if (binding == kToolTipBinding) {
    widget->setToolTip(QString::fromStdString(plainText(value)));
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    std::string text;
    std::string placeholder;
    if (bound.marker) {
      placeholder = value.isNone() ? markerText(*bound.marker) : plainText(value);
    } else if (bound.isNull) {
      placeholder = plainText(value);
    } else if (format_) {
      text = format_.text(value).value_or(std::string());
    } else {
      text = plainText(value);
    }
    if (line->text().toStdString() != text) line->setText(QString::fromStdString(text));
    line->setPlaceholderText(QString::fromStdString(placeholder));
    line->setModified(false);
  } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    if (bound.marker == SelectionMarker::multipleValues ||
        (binding == kStateBinding && value.as<std::int64_t>() == -1)) {
      box->setTristate(true);
      box->setCheckState(Qt::PartiallyChecked);
    } else {
      box->setTristate(false);
      box->setChecked(asDouble(value).value_or(0) != 0);
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setChecked(asDouble(value).value_or(0) > 0);
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
    slider->setValue(static_cast<int>(std::lround(asDouble(value).value_or(slider->minimum()))));
  } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(widget)) {
    if (bound.marker)
      doubleSpin->clear();
    else
      doubleSpin->setValue(asDouble(value).value_or(doubleSpin->minimum()));
  } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
    if (bound.marker)
      spin->clear();
    else
      spin->setValue(static_cast<int>(std::lround(asDouble(value).value_or(spin->minimum()))));
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    int index = -1;
    if (binding == kSelectedIndexBinding) {
      index = static_cast<int>(value.as<std::int64_t>().value_or(-1));
    } else if (binding == kSelectedTagBinding) {
      if (auto tag = value.as<std::int64_t>()) index = combo->findData(QVariant::fromValue<qlonglong>(*tag));
    } else if (binding == "selectedValue") {
      index = combo->findText(QString::fromStdString(plainText(value)));
    }
    combo->setCurrentIndex(bound.marker ? -1 : index);
  }
  applying_ = false;
}

void WidgetBindings::write(const std::string& binding, const PropertyValue& value) {
  if (applying_ || !bindings_.isBound(binding)) return;
  (void)bindings_.setModelValue(binding, value);
}

void WidgetBindings::commitText() {
  auto* line = qobject_cast<QLineEdit*>(widget_.data());
  if (line == nullptr || !bindings_.isBound(kValueBinding)) return;
  std::optional<PropertyValue> value;
  if (format_)
    value = format_.value(line->text().toStdString());
  else
    value = PropertyValue(line->text().toStdString());
  if (!value) {
    // Not a value: refused with a beep, and the model's value comes back.
    uiServices().beep();
    bindings_.refresh(kValueBinding);
    return;
  }
  write(kValueBinding, *value);
}

void WidgetBindings::connectSignals() {
  if (connected_ || widget_.isNull()) return;
  connected_ = true;
  QWidget* widget = widget_.data();
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    QObject::connect(line, &QLineEdit::editingFinished, this, [this, line] {
      // Focus leaving a field that was not edited writes nothing.
      if (!line->isModified()) return;
      commitText();
    });
    QObject::connect(line, &QLineEdit::textEdited, this, [this] {
      const BindingInfo* info = bindings_.infoForBinding(kValueBinding);
      if (info != nullptr && info->options.continuouslyUpdatesValue) commitText();
    });
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    QObject::connect(button, &QAbstractButton::clicked, this, [this, button](bool checked) {
      if (auto* box = qobject_cast<QCheckBox*>(button)) {
        box->setTristate(false);
        checked = box->checkState() != Qt::Unchecked;
      }
      write(kValueBinding, PropertyValue(checked));
      write(kStateBinding, PropertyValue(std::int64_t{checked ? 1 : 0}));
    });
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
    QObject::connect(slider, &QAbstractSlider::valueChanged, this, [this, slider](int value) {
      const BindingInfo* info = bindings_.infoForBinding(kValueBinding);
      if (info == nullptr) info = bindings_.infoForBinding(kDoubleValueBinding);
      // While dragging only continuous bindings write; the release writes the rest.
      if (slider->isSliderDown() && (info == nullptr || !info->options.continuouslyUpdatesValue)) return;
      write(kValueBinding, PropertyValue(std::int64_t{value}));
      write(kDoubleValueBinding, PropertyValue(static_cast<double>(value)));
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider] {
      write(kValueBinding, PropertyValue(std::int64_t{slider->value()}));
      write(kDoubleValueBinding, PropertyValue(static_cast<double>(slider->value())));
    });
  } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(widget)) {
    QObject::connect(doubleSpin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
      write(kValueBinding, PropertyValue(value));
      write(kDoubleValueBinding, PropertyValue(value));
    });
  } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
    QObject::connect(spin, &QSpinBox::valueChanged, this, [this](int value) {
      write(kValueBinding, PropertyValue(std::int64_t{value}));
      write(kDoubleValueBinding, PropertyValue(static_cast<double>(value)));
    });
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    QObject::connect(combo, &QComboBox::activated, this, [this, combo](int index) {
      write(kSelectedIndexBinding, PropertyValue(std::int64_t{index}));
      const QVariant data = combo->itemData(index);
      if (data.isValid()) write(kSelectedTagBinding, PropertyValue(std::int64_t{data.toLongLong()}));
      write("selectedValue", PropertyValue(combo->itemText(index).toStdString()));
    });
  }
}

}  // namespace tarnovel::platform::ui

#include "platform/ui/ViewModel.h"

#include "platform/ui/MainLoop.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace tarnovel::platform::ui {

ViewModel::ViewModel() : willChange_(std::make_shared<Subject<Unit>>()) {}

Subscription ViewModel::renderOncePerTurn(std::function<void()> render) {
  auto shared = std::make_shared<std::function<void()>>(std::move(render));
  std::weak_ptr<std::function<void()>> weak = shared;
  auto subscription = willChange_->sink([weak](const Unit&) {
    auto render = weak.lock();
    if (!render) return;
    // After the change (it follows the will-change) and after the others of the turn.
    EndOfTurn::coalesce(render.get(), [weak] {
      if (auto strong = weak.lock()) (*strong)();
    });
  });
  // The token keeps both the renderer and the subscription.
  return std::make_shared<std::pair<Subscription, std::shared_ptr<std::function<void()>>>>(subscription,
                                                                                           shared);
}

namespace {
QByteArray propertyName(const std::string& key) {
  return QByteArray("tarnovel.environment.") + QByteArray::fromStdString(key);
}
}  // namespace

void Environment::set(QWidget* widget, const std::string& key, PropertyValue value) {
  if (widget == nullptr) return;
  widget->setProperty(propertyName(key).constData(),
                      QVariant::fromValue(std::make_shared<PropertyValue>(std::move(value))));
}

void Environment::remove(QWidget* widget, const std::string& key) {
  if (widget != nullptr) widget->setProperty(propertyName(key).constData(), QVariant());
}

PropertyValue Environment::value(const QWidget* widget, const std::string& key) {
  const QByteArray name = propertyName(key);
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const QVariant held = w->property(name.constData());
    if (held.isValid())
      if (auto value = held.value<std::shared_ptr<PropertyValue>>()) return *value;
  }
  return {};
}

}  // namespace tarnovel::platform::ui

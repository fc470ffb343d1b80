#pragma once

// Screens described declaratively become widgets that
// render an observable view model: the model announces each change before
// it happens (objectWillChange) and per key (platform/notify), and the
// widget renders again, at most once per turn:
//
//   class BindingsListModel : public ViewModel {
//    public:
//     void setFilter(std::string text) { update("filter", filter_, std::move(text)); }
//   };
//   auto rendering = model->renderOncePerTurn([this] { rebuildRows(); });
//
// Environment values are set on a widget and read by every widget below it
// (the nearest setting wins), as declarative screens pass their settings
// down:
//
//   Environment::set(paneRoot, "controlSize", PropertyValue(std::string("small")));
//   Environment::value(someButton, "controlSize");        // "small"

#include "platform/notify/ObservableObject.h"
#include "platform/ui/Publisher.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace tarnovel::platform::ui {

struct Unit {
  friend bool operator==(Unit, Unit) { return true; }
};

class ViewModel : public ObservableObject {
 public:
  ViewModel();
  // Sends before every change made through update().
  Publisher<Unit>& objectWillChange() { return *willChange_; }
  // Calls the renderer once at the end of each turn in which the model
  // announced a change.
  [[nodiscard]] Subscription renderOncePerTurn(std::function<void()> render);

 protected:
  template <typename T, typename U>
  void update(std::string_view key, T& field, U&& value) {
    willChange_->send(Unit{});
    changeProperty(key, field, std::forward<U>(value));
  }

 private:
  std::shared_ptr<Subject<Unit>> willChange_;
};

class Environment {
 public:
  static void set(QWidget* widget, const std::string& key, PropertyValue value);
  static void remove(QWidget* widget, const std::string& key);
  // The value set on the widget or the nearest widget above it, none when none.
  static PropertyValue value(const QWidget* widget, const std::string& key);
};

}  // namespace tarnovel::platform::ui

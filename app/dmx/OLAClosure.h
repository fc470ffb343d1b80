#pragma once

// OLA's callback templates bind function pointers and member functions only;
// these carry a closure instead. Parent is the OLA callback class the call
// wants (SingleUseCallback2<void, const Result&, ...>, Callback0<bool>, ...):
// single-use parents delete the object after running it, repeatable ones are
// deleted by whoever owns them.
//
//   client.FetchPluginList(olaClosure<ola::client::PluginListCallback>(
//       [](const ola::client::Result& result, const std::vector<ola::client::OlaPlugin>& plugIns) { ... }));

#include <functional>
#include <utility>

namespace tarnovel::detail {

template <typename Parent, typename Signature>
class OLAClosure;

template <typename Parent, typename R, typename... Args>
class OLAClosure<Parent, R(Args...)> final : public Parent {
 public:
  explicit OLAClosure(std::move_only_function<R(Args...)> function) : function_(std::move(function)) {}

 private:
  R DoRun(Args... args) override { return function_(std::forward<Args>(args)...); }
  std::move_only_function<R(Args...)> function_;
};

// The run signature of an OLA callback class, read from its Run().
template <typename Parent>
struct OLACallbackSignature;

template <template <typename...> class Callback, typename R, typename... Args>
struct OLACallbackSignature<Callback<R, Args...>> {
  using type = R(Args...);
};

template <typename Parent, typename F>
Parent* olaClosure(F&& function) {
  return new OLAClosure<Parent, typename OLACallbackSignature<Parent>::type>(std::forward<F>(function));
}

}  // namespace tarnovel::detail

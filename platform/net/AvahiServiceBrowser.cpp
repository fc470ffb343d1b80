#include "platform/dispatch/Queue.h"
#include "platform/net/ServiceBrowser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <atomic>
#include <mutex>

namespace tarnovel::platform {

namespace {

Error discoveryError(int avahiError) {
  std::int64_t code = (avahiError == AVAHI_ERR_ACCESS_DENIED || avahiError == AVAHI_ERR_NOT_PERMITTED)
                          ? ServiceDiscoveryError::policyDenied
                          : ServiceDiscoveryError::unknown;
  return Error(kServiceDiscoveryErrorDomain, code, avahi_strerror(avahiError));
}

// Avahi wants domains without the final dot.
std::string avahiDomain(std::string domain) {
  if (!domain.empty() && domain.back() == '.') domain.pop_back();
  return domain;
}

// What the daemon's thread reaches through the callbacks' context pointers.
// Shared so that a late callback never sees a freed browser.
struct BrowseState {
  std::mutex mutex;
  bool cancelled = false;
  std::shared_ptr<Queue> queue;
  std::function<void(const std::vector<BrowsedService>&)> resultsChanged;
  std::function<void(const Error&)> failed;
  std::vector<BrowsedService> services;  // the daemon thread's own

  void post(Work work) {
    std::shared_ptr<Queue> target;
    {
      std::lock_guard lock(mutex);
      if (cancelled || !queue) return;
      target = queue;
    }
    target->async(std::move(work));
  }

  void postFailure(Error error) {
    post([self = this, error = std::move(error)] {
      std::function<void(const Error&)> handler;
      {
        std::lock_guard lock(self->mutex);
        if (self->cancelled) return;
        handler = self->failed;
      }
      if (handler) handler(error);
    });
  }
};

struct ResolveRequest {
  std::atomic<bool> done{false};
  std::shared_ptr<Queue> queue;
  ResolveCompletion completion;
  AvahiServiceResolver* resolver = nullptr;  // under the poll's lock

  // The first of the answer and the time-out wins.
  void finish(std::expected<ResolvedService, Error> result) {
    if (done.exchange(true)) return;
    queue->async([completion = std::move(completion), result = std::move(result)]() mutable {
      completion(std::move(result));
    });
  }
};

class AvahiBrowser final : public ServiceBrowser {
 public:
  AvahiBrowser(std::string type, std::string domain)
      : type_(std::move(type)),
        domain_(avahiDomain(std::move(domain))),
        state_(std::make_shared<BrowseState>()) {}

  ~AvahiBrowser() override { cancel(); }

  void start(std::shared_ptr<Queue> queue,
             std::function<void(const std::vector<BrowsedService>&)> resultsChanged,
             std::function<void(const Error&)> failed) override {
    {
      std::lock_guard lock(state_->mutex);
      state_->queue = std::move(queue);
      state_->resultsChanged = std::move(resultsChanged);
      state_->failed = std::move(failed);
    }
    poll_ = avahi_threaded_poll_new();
    if (!poll_) {
      state_->postFailure(Error(kServiceDiscoveryErrorDomain, ServiceDiscoveryError::unknown,
                                "The service discovery loop could not be made."));
      return;
    }
    int error = 0;
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), clientChanged,
                               state_.get(), &error);
    if (!client_) {
      state_->postFailure(discoveryError(error));
      return;
    }
    browser_ = avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type_.c_str(),
                                         domain_.c_str(), AvahiLookupFlags(0), browsed, state_.get());
    if (!browser_) {
      state_->postFailure(discoveryError(avahi_client_errno(client_)));
      return;
    }
    if (avahi_threaded_poll_start(poll_) < 0)
      state_->postFailure(Error(kServiceDiscoveryErrorDomain, ServiceDiscoveryError::unknown,
                                "The service discovery loop could not start."));
    else
      running_ = true;
  }

  void cancel() override {
    {
      std::lock_guard lock(state_->mutex);
      state_->cancelled = true;
    }
    if (!poll_) return;
    if (running_) avahi_threaded_poll_stop(poll_);
    running_ = false;
    // The loop has stopped: nothing runs the callbacks any more.
    for (const auto& request : resolves_) {
      if (request->resolver) avahi_service_resolver_free(request->resolver);
      request->resolver = nullptr;
      request->finish(std::unexpected(Error(
          kServiceDiscoveryErrorDomain, ServiceDiscoveryError::resolveFailed, "Service discovery stopped.")));
    }
    resolves_.clear();
    if (browser_) avahi_service_browser_free(browser_);
    if (client_) avahi_client_free(client_);
    avahi_threaded_poll_free(poll_);
    browser_ = nullptr;
    client_ = nullptr;
    poll_ = nullptr;
  }

  void resolve(const BrowsedService& service, std::uint64_t timeoutNanos, std::shared_ptr<Queue> queue,
               ResolveCompletion completion) override {
    auto request = std::make_shared<ResolveRequest>();
    request->queue = queue;
    request->completion = std::move(completion);
    if (!client_ || !running_) {
      request->finish(
          std::unexpected(Error(kServiceDiscoveryErrorDomain, ServiceDiscoveryError::resolveFailed,
                                "Service discovery is not running.")));
      return;
    }
    avahi_threaded_poll_lock(poll_);
    std::erase_if(resolves_, [](const auto& old) { return old->done && !old->resolver; });
    request->resolver = avahi_service_resolver_new(
        client_, service.interfaceIndex, service.protocol, service.name.c_str(), service.type.c_str(),
        service.domain.c_str(), AVAHI_PROTO_INET, AvahiLookupFlags(0), resolved, request.get());
    bool started = request->resolver != nullptr;
    if (started) resolves_.push_back(request);
    avahi_threaded_poll_unlock(poll_);
    if (!started) {
      request->finish(std::unexpected(discoveryError(avahi_client_errno(client_))));
      return;
    }
    queue->asyncAfter(queue->scheduler().now() + timeoutNanos, [request] {
      request->finish(
          std::unexpected(Error(kServiceDiscoveryErrorDomain, ServiceDiscoveryError::resolveTimedOut,
                                "The service was not resolved in time.")));
    });
  }

 private:
  static void clientChanged(AvahiClient* client, AvahiClientState state, void* context) {
    if (state == AVAHI_CLIENT_FAILURE)
      static_cast<BrowseState*>(context)->postFailure(discoveryError(avahi_client_errno(client)));
  }

  static void browsed(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                      AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                      AvahiLookupResultFlags, void* context) {
    auto* state = static_cast<BrowseState*>(context);
    switch (event) {
      case AVAHI_BROWSER_NEW:
      case AVAHI_BROWSER_REMOVE: {
        BrowsedService service{name ? name : "", type ? type : "", domain ? domain : "", interface, protocol};
        std::erase(state->services, service);
        if (event == AVAHI_BROWSER_NEW) state->services.push_back(service);
        state->post([state, all = state->services] {
          std::function<void(const std::vector<BrowsedService>&)> handler;
          {
            std::lock_guard lock(state->mutex);
            if (state->cancelled) return;
            handler = state->resultsChanged;
          }
          if (handler) handler(all);
        });
        break;
      }
      case AVAHI_BROWSER_FAILURE:
        state->postFailure(discoveryError(avahi_client_errno(avahi_service_browser_get_client(browser))));
        break;
      default:
        break;
    }
  }

  static void resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                       const char*, const char*, const char*, const char* hostName,
                       const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                       AvahiLookupResultFlags, void* context) {
    auto* request = static_cast<ResolveRequest*>(context);
    if (event != AVAHI_RESOLVER_FOUND) {
      int error = avahi_client_errno(avahi_service_resolver_get_client(resolver));
      avahi_service_resolver_free(resolver);
      request->resolver = nullptr;
      request->finish(std::unexpected(
          Error(kServiceDiscoveryErrorDomain, ServiceDiscoveryError::resolveFailed, avahi_strerror(error))));
      return;
    }
    ResolvedService service;
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    if (address && avahi_address_snprint(text, sizeof text, address))
      service.hostName = text;
    else if (hostName)
      service.hostName = hostName;
    service.port = port;
    for (AvahiStringList* entry = txt; entry; entry = avahi_string_list_get_next(entry)) {
      char* key = nullptr;
      char* value = nullptr;
      size_t size = 0;
      if (avahi_string_list_get_pair(entry, &key, &value, &size) < 0) continue;
      Data bytes;
      if (value) bytes.assign(value, value + size);
      service.txtRecord.emplace(key, std::move(bytes));
      avahi_free(key);
      avahi_free(value);
    }
    // Callbacks run with the loop's lock held, as freeing needs.
    avahi_service_resolver_free(resolver);
    request->resolver = nullptr;
    request->finish(std::move(service));
  }

  std::string type_;
  std::string domain_;
  std::shared_ptr<BrowseState> state_;
  AvahiThreadedPoll* poll_ = nullptr;
  AvahiClient* client_ = nullptr;
  AvahiServiceBrowser* browser_ = nullptr;
  bool running_ = false;
  std::vector<std::shared_ptr<ResolveRequest>> resolves_;
};

}  // namespace

std::unique_ptr<ServiceBrowser> makeAvahiServiceBrowser(std::string type, std::string domain) {
  return std::make_unique<AvahiBrowser>(std::move(type), std::move(domain));
}

}  // namespace tarnovel::platform

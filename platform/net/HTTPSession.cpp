#include "platform/net/HTTPSession.h"

#include "platform/dispatch/Queue.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <pthread.h>

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace tarnovel::platform {

namespace {

struct InFlight {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t count = 0;
};

InFlight& inFlight() {
  static InFlight state;
  return state;
}

void adjustInFlight(long delta) {
  InFlight& state = inFlight();
  {
    std::lock_guard lock(state.mutex);
    state.count = static_cast<std::size_t>(static_cast<long>(state.count) + delta);
  }
  state.changed.notify_all();
}

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Error urlError(std::int64_t code, std::string description) {
  return Error(kURLErrorDomain, code, std::move(description));
}

// One request on its way: the easy handle and everything its callbacks touch.
struct Transfer {
  HTTPRequest request;
  std::shared_ptr<Queue> queue;
  HTTPCompletion completion;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  Data body;
  bool tooLong = false;
  bool peerRefused = false;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }
};

size_t writeBody(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  std::size_t bytes = size * count;
  if (transfer->body.size() + bytes > transfer->request.maxResponseBytes) {
    transfer->tooLong = true;
    return 0;  // ends the transfer with a write error
  }
  transfer->body.insert(transfer->body.end(), data, data + bytes);
  return bytes;
}

Data derOf(X509* certificate) {
  int length = i2d_X509(certificate, nullptr);
  if (length <= 0) return {};
  Data der(static_cast<std::size_t>(length));
  unsigned char* out = der.data();
  i2d_X509(certificate, &out);
  return der;
}

// Replaces OpenSSL's chain building and checks: the request's verifier sees
// what the peer sent and decides.
int verifyPeerChain(X509_STORE_CTX* context, void* argument) {
  auto* transfer = static_cast<Transfer*>(argument);
  TLSPeerChain chain;
  X509* leaf = X509_STORE_CTX_get0_cert(context);
  if (leaf) chain.certificates.push_back(derOf(leaf));
  if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(context)) {
    for (int index = 0; index < sk_X509_num(sent); ++index) {
      X509* certificate = sk_X509_value(sent, index);
      if (leaf && X509_cmp(certificate, leaf) == 0) continue;
      chain.certificates.push_back(derOf(certificate));
    }
  }
  bool accepted = false;
  try {
    accepted = leaf && transfer->request.verifyPeer(chain);
  } catch (...) {
    accepted = false;
  }
  if (!accepted) {
    transfer->peerRefused = true;
    X509_STORE_CTX_set_error(context, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
  }
  X509_STORE_CTX_set_error(context, X509_V_OK);
  return 1;
}

CURLcode installVerifier(CURL*, void* sslContext, void* argument) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslContext), verifyPeerChain, argument);
  return CURLE_OK;
}

Error errorOf(CURLcode code, const Transfer& transfer) {
  std::string detail = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(code);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return urlError(URLError::cannotFindHost,
                      "A server with the specified host name could not be found. " + detail);
    case CURLE_COULDNT_CONNECT: {
      long osError = 0;
      curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &osError);
      if (osError == ENETUNREACH)
        return urlError(URLError::notConnectedToInternet, "The network cannot be reached. " + detail);
      return urlError(URLError::cannotConnectToHost, "Could not connect to the server. " + detail);
    }
    case CURLE_OPERATION_TIMEDOUT:
      return urlError(URLError::timedOut, "The request timed out. " + detail);
    case CURLE_WRITE_ERROR:
      if (transfer.tooLong)
        return urlError(URLError::dataLengthExceedsMaximum, fmt::format("The answer is longer than {} bytes.",
                                                                        transfer.request.maxResponseBytes));
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      if (transfer.peerRefused)
        return urlError(URLError::serverCertificateUntrusted,
                        "The certificate for this server is not trusted. " + detail);
      return urlError(URLError::secureConnectionFailed, "A secure connection could not be made. " + detail);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return urlError(URLError::badURL, "The URL is not valid. " + detail);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return urlError(URLError::networkConnectionLost, "The network connection was lost. " + detail);
    default:
      break;
  }
  if (transfer.peerRefused)
    return urlError(URLError::serverCertificateUntrusted,
                    "The certificate for this server is not trusted. " + detail);
  return urlError(URLError::unknown, detail);
}

}  // namespace

struct HTTPSession::Engine {
  explicit Engine(std::string label) : label(std::move(label)) {
    initialiseCurlOnce();
    multi = curl_multi_init();
    thread = std::thread([this] { run(); });
  }

  ~Engine() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();  // never reached in practice: the thread holds no session reference
    else
      thread.join();
    curl_multi_cleanup(multi);
  }

  void add(std::unique_ptr<Transfer> transfer) {
    bool refused = false;
    {
      std::lock_guard lock(mutex);
      if (stopping)
        refused = true;
      else
        incoming.push_back(std::move(transfer));
    }
    if (refused) {
      finish(std::move(transfer), std::unexpected(urlError(URLError::cancelled, "The session was closed.")));
      return;
    }
    curl_multi_wakeup(multi);
  }

  void run() {
    pthread_setname_np(pthread_self(), label.substr(label.size() > 15 ? label.size() - 15 : 0).c_str());
    for (;;) {
      std::vector<std::unique_ptr<Transfer>> arrived;
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        arrived.swap(incoming);
      }
      for (auto& transfer : arrived) start(std::move(transfer));
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        CURLcode code = message->data.result;
        auto found = active.find(easy);
        if (found == active.end()) continue;
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        active.erase(found);
        curl_multi_remove_handle(multi, easy);
        complete(std::move(transfer), code);
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Closed: whatever is left ends as cancelled.
    std::vector<std::unique_ptr<Transfer>> left;
    {
      std::lock_guard lock(mutex);
      left.swap(incoming);
    }
    for (auto& [easy, transfer] : active) {
      curl_multi_remove_handle(multi, easy);
      left.push_back(std::move(transfer));
    }
    active.clear();
    for (auto& transfer : left)
      finish(std::move(transfer), std::unexpected(urlError(URLError::cancelled, "The session was closed.")));
  }

  void start(std::unique_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    t.easy = curl_easy_init();
    if (!t.easy) {
      finish(std::move(transfer), std::unexpected(urlError(URLError::unknown, "No transfer could be made.")));
      return;
    }
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<std::uint64_t>(1, t.request.timeoutNanos / 1'000'000)));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // A resumed TLS session skips certificate checks; every connection is checked.
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    if (t.request.method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.request.method.c_str());
    }
    if (!t.request.body.empty() || t.request.method == "POST" || t.request.method == "PUT") {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.request.body.c_str());
    }
    // curl adds "Expect: 100-continue" to larger bodies; a small device
    // answers faster without the extra round trip.
    t.headers = curl_slist_append(t.headers, "Expect:");
    for (const auto& [name, value] : t.request.headers)
      t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    if (t.request.verifyPeer) {
      curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
      curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
      curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
      curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, installVerifier);
      curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &t);
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      finish(std::move(transfer),
             std::unexpected(urlError(URLError::unknown, "The transfer could not start.")));
      return;
    }
    active.emplace(easy, std::move(transfer));
  }

  void complete(std::unique_ptr<Transfer> transfer, CURLcode code) {
    if (code != CURLE_OK) {
      Error error = errorOf(code, *transfer);
      finish(std::move(transfer), std::unexpected(std::move(error)));
      return;
    }
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    HTTPResponse response{static_cast<int>(status), std::move(transfer->body)};
    finish(std::move(transfer), std::move(response));
  }

  // Queues the completion, then counts the request as done, so that a test
  // that sees no request in flight finds every completion queued.
  static void finish(std::unique_ptr<Transfer> transfer, std::expected<HTTPResponse, Error> result) {
    std::shared_ptr<Queue> queue = std::move(transfer->queue);
    HTTPCompletion completion = std::move(transfer->completion);
    transfer.reset();
    queue->async([completion = std::move(completion), result = std::move(result)]() mutable {
      completion(std::move(result));
    });
    adjustInFlight(-1);
  }

  std::string label;
  CURLM* multi = nullptr;
  std::mutex mutex;
  bool stopping = false;
  std::vector<std::unique_ptr<Transfer>> incoming;
  std::map<CURL*, std::unique_ptr<Transfer>> active;  // the session thread's own
  std::thread thread;
};

std::shared_ptr<HTTPSession> HTTPSession::make(std::string label) {
  return std::shared_ptr<HTTPSession>(new HTTPSession(std::move(label)));
}

HTTPSession::HTTPSession(std::string label) : engine_(std::make_unique<Engine>(std::move(label))) {}

HTTPSession::~HTTPSession() = default;

void HTTPSession::send(HTTPRequest request, std::shared_ptr<Queue> completionQueue,
                       HTTPCompletion completion) {
  adjustInFlight(+1);
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->queue = std::move(completionQueue);
  transfer->completion = std::move(completion);
  engine_->add(std::move(transfer));
}

std::size_t HTTPSession::requestsInFlight() {
  InFlight& state = inFlight();
  std::lock_guard lock(state.mutex);
  return state.count;
}

bool HTTPSession::waitForRequestsInFlightToChange(std::size_t seen, std::uint64_t timeoutNanos) {
  InFlight& state = inFlight();
  std::unique_lock lock(state.mutex);
  return state.changed.wait_for(lock, std::chrono::nanoseconds(timeoutNanos),
                                [&] { return state.count != seen; });
}

}  // namespace tarnovel::platform

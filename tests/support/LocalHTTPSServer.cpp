#include "tests/support/LocalHTTPSServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace tarnovel::test {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

SSL_CTX* makeContext(const std::vector<TestCertificate>& chain) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context || chain.empty()) throw std::runtime_error("local HTTPS server: no context");
  auto read = [](const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return certificate;
  };
  X509* leaf = read(chain.front().certificatePEM);
  SSL_CTX_use_certificate(context, leaf);
  X509_free(leaf);
  for (std::size_t index = 1; index < chain.size(); ++index)
    SSL_CTX_add_extra_chain_cert(context, read(chain[index].certificatePEM));  // takes ownership
  BIO* bio = BIO_new_mem_buf(chain.front().privateKeyPEM.data(),
                             static_cast<int>(chain.front().privateKeyPEM.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  SSL_CTX_use_PrivateKey(context, key);
  EVP_PKEY_free(key);
  return context;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalIgnoringCase(key, name)) return value;
  return std::nullopt;
}

struct LocalHTTPSServer::State {
  int listener = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::vector<TestCertificate> chain;
  std::function<CannedResponse(const RecordedRequest&)> handler;
  std::vector<RecordedRequest> requests;
  std::set<int> connections;
  std::vector<std::thread> threads;
  std::thread acceptor;

  void acceptLoop() {
    while (!stopping.load()) {
      pollfd entry{listener, POLLIN, 0};
      if (::poll(&entry, 1, 100) <= 0) continue;
      int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard lock(mutex);
      if (stopping.load()) {
        ::close(client);
        break;
      }
      connections.insert(client);
      threads.emplace_back([this, client, chainNow = chain] { serve(client, chainNow); });
    }
  }

  void serve(int client, std::vector<TestCertificate> chainNow) {
    SSL_CTX* context = makeContext(chainNow);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) == 1) {
      std::string buffer;
      for (;;) {
        std::optional<RecordedRequest> request = readRequest(ssl, buffer);
        if (!request) break;
        std::function<CannedResponse(const RecordedRequest&)> answer;
        {
          std::lock_guard lock(mutex);
          requests.push_back(*request);
          answer = handler;
        }
        CannedResponse response = answer ? answer(*request) : CannedResponse{404, "{}"};
        std::string text = "HTTP/1.1 " + std::to_string(response.status) +
                           " Status\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(response.body.size()) + "\r\n\r\n" + response.body;
        if (SSL_write(ssl, text.data(), static_cast<int>(text.size())) <= 0) break;
      }
    }
    SSL_free(ssl);
    SSL_CTX_free(context);
    std::lock_guard lock(mutex);
    if (connections.erase(client)) ::close(client);
  }

  static bool readMore(SSL* ssl, std::string& buffer) {
    char chunk[4096];
    int count = SSL_read(ssl, chunk, sizeof chunk);
    if (count <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(count));
    return true;
  }

  static std::optional<RecordedRequest> readRequest(SSL* ssl, std::string& buffer) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
      if (!readMore(ssl, buffer)) return std::nullopt;
    std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    RecordedRequest request;
    std::size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    std::size_t space1 = line.find(' ');
    std::size_t space2 = line.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) return std::nullopt;
    request.method = line.substr(0, space1);
    request.path = line.substr(space1 + 1, space2 - space1 - 1);
    std::size_t length = 0;
    std::size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (position < head.size()) {
      std::size_t next = head.find("\r\n", position);
      if (next == std::string::npos) next = head.size();
      std::string header = head.substr(position, next - position);
      std::size_t colon = header.find(':');
      if (colon != std::string::npos) {
        std::string name = header.substr(0, colon);
        std::string value = header.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (equalIgnoringCase(name, "Content-Length")) length = std::stoul(value);
        request.headers.emplace_back(std::move(name), std::move(value));
      }
      position = next + 2;
    }
    while (buffer.size() < length)
      if (!readMore(ssl, buffer)) return std::nullopt;
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    return request;
  }
};

LocalHTTPSServer::LocalHTTPSServer(std::vector<TestCertificate> chain) : state_(std::make_shared<State>()) {
  // A client that hangs up mid-answer must not end the test process.
  ::signal(SIGPIPE, SIG_IGN);
  state_->chain = std::move(chain);
  state_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state_->listener, 16) != 0)
    throw std::runtime_error("local HTTPS server: cannot listen on 127.0.0.1");
  socklen_t size = sizeof address;
  ::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &size);
  state_->port = ntohs(address.sin_port);
  state_->acceptor = std::thread([state = state_.get()] { state->acceptLoop(); });
}

LocalHTTPSServer::~LocalHTTPSServer() {
  state_->stopping = true;
  state_->acceptor.join();
  dropConnections();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(state_->mutex);
    threads.swap(state_->threads);
  }
  for (std::thread& thread : threads) thread.join();
  ::close(state_->listener);
}

int LocalHTTPSServer::port() const {
  return state_->port;
}

void LocalHTTPSServer::setCertificateChain(std::vector<TestCertificate> chain) {
  std::lock_guard lock(state_->mutex);
  state_->chain = std::move(chain);
}

void LocalHTTPSServer::setHandler(std::function<CannedResponse(const RecordedRequest&)> handler) {
  std::lock_guard lock(state_->mutex);
  state_->handler = std::move(handler);
}

std::vector<RecordedRequest> LocalHTTPSServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::size_t LocalHTTPSServer::requestCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests.size();
}

void LocalHTTPSServer::clearRequests() {
  std::lock_guard lock(state_->mutex);
  state_->requests.clear();
}

void LocalHTTPSServer::dropConnections() {
  std::lock_guard lock(state_->mutex);
  // Wakes the connection threads; each closes its own socket on the way out.
  for (int client : state_->connections) ::shutdown(client, SHUT_RDWR);
}

}  // namespace tarnovel::test

#include "HueOutput/HueBridgeTrust.h"

#include "HueOutput/HueLog.h"
#include "platform/defaults/Defaults.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace tarnovel {

namespace {

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string lowercased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

Certificate parseDER(const platform::Data& der) {
  const unsigned char* bytes = der.data();
  return Certificate(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), X509_free);
}

std::optional<std::string> commonName(X509_NAME* name) {
  if (!name) return std::nullopt;
  int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (index < 0) return std::nullopt;
  ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  int length = ASN1_STRING_to_UTF8(&utf8, value);
  if (length < 0) return std::nullopt;
  std::string text(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
  OPENSSL_free(utf8);
  return text;
}

std::string sha256Hex(const platform::Data& der) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int index = 0; index < length; ++index) hex += fmt::format("{:02x}", digest[index]);
  return hex;
}

}  // namespace

struct HueBridgeTrust::Authority {
  Certificate certificate{nullptr, X509_free};
  std::string problem;  // why there is none
};

HueBridgeTrust::HueBridgeTrust(std::filesystem::path caFile, platform::Defaults& defaults, HueLog& log)
    : caFile_(std::move(caFile)), defaults_(defaults), log_(log) {}

HueBridgeTrust::~HueBridgeTrust() = default;

const HueBridgeTrust::Authority& HueBridgeTrust::authority() const {
  std::call_once(loadOnce_, [this] {
    authority_ = std::make_unique<Authority>();
    auto bytes = platform::readFile(caFile_, 1 << 20);
    if (!bytes) {
      authority_->problem = fmt::format("The Hue bridge CA certificate is missing ({}).", caFile_.string());
    } else {
      std::unique_ptr<BIO, decltype(&BIO_free)> bio(
          BIO_new_mem_buf(bytes->data(), static_cast<int>(bytes->size())), BIO_free);
      authority_->certificate.reset(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
      if (!authority_->certificate)
        authority_->problem = fmt::format("The Hue bridge CA certificate is damaged ({}).", caFile_.string());
    }
    if (!authority_->problem.empty())
      platform::Logger::main().error(
          "*** ERROR: {} Bridges with certificates of their vendor's CA are refused.", authority_->problem);
  });
  return *authority_;
}

bool HueBridgeTrust::verify(const platform::TLSPeerChain& chain, std::string_view bridgeID) const {
  log_.log(fmt::format("Verifying certificate of bridge with ID {}...", bridgeID));
  auto fail = [&] {
    log_.log(fmt::format("Server trust validation for bridge with ID {} failed.", bridgeID));
    return false;
  };
  if (chain.certificates.empty()) {
    log_.log("Failed to obtain server certificate.");
    return fail();
  }
  Certificate leaf = parseDER(chain.certificates.front());
  if (!leaf) {
    log_.log("Failed to obtain server certificate.");
    return fail();
  }

  // Step 1: who issued the certificate.
  std::optional<std::string> issuer = commonName(X509_get_issuer_name(leaf.get()));
  if (!issuer) {
    log_.log("Failed to retrieve certificate issuer name.");
    return fail();
  }
  std::optional<std::string> pinToKeep;  // the self-signed leaf's fingerprint
  if (*issuer == "root-bridge") {
    const Authority& ca = authority();
    if (!ca.certificate) {
      log_.log("Failed to get Hue Bridge CA certificate. " + ca.problem);
      return fail();
    }
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    X509_STORE_add_cert(store.get(), ca.certificate.get());
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> sent(
        sk_X509_new_null(), [](STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); });
    for (std::size_t index = 1; index < chain.certificates.size(); ++index)
      if (Certificate certificate = parseDER(chain.certificates[index]))
        sk_X509_push(sent.get(), certificate.release());
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                            X509_STORE_CTX_free);
    X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), sent.get());
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
    if (X509_verify_cert(context.get()) != 1) {
      log_.log(std::string("Evaluation of bridge certificate failed. Error: ") +
               X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get())));
      return fail();
    }
  } else if (equalIgnoringCase(*issuer, bridgeID)) {
    log_.log("The bridge uses a self-signed certificate.");
    if (!defaults_.boolForKey(kAllowSelfSignedKey)) return fail();
    pinToKeep = sha256Hex(chain.certificates.front());
  } else {
    log_.log(fmt::format("Unknown certificate issuer \"{}\".", *issuer));
    return fail();
  }

  // Step 2: the certificate names the bridge.
  std::optional<std::string> subject = commonName(X509_get_subject_name(leaf.get()));
  if (!subject || subject->empty()) {
    log_.log("Failed to get common name of server certificate.");
    return fail();
  }
  if (!equalIgnoringCase(*subject, bridgeID)) return fail();

  if (pinToKeep) {
    // Trust on first use: the pin check and the pinning are one step.
    std::lock_guard lock(pinsMutex_);
    platform::DefaultsDictionary pins =
        defaults_.dictionaryForKey(kPinsKey).value_or(platform::DefaultsDictionary{});
    auto pinned = pins.find(lowercased(bridgeID));
    if (pinned != pins.end()) {
      const std::string* stored = pinned->second.get<std::string>();
      if (!stored || *stored != *pinToKeep) {
        log_.log(
            fmt::format("*** WARNING: The self-signed certificate of bridge {} (SHA-256 {}) is not the one "
                        "accepted before; it is refused.",
                        bridgeID, *pinToKeep));
        return fail();
      }
    } else {
      pins[lowercased(bridgeID)] = platform::DefaultsValue(*pinToKeep);
      defaults_.setObject(kPinsKey, platform::DefaultsValue(std::move(pins)));
      log_.log(fmt::format(
          "*** WARNING: Accepted the self-signed certificate of bridge {} (SHA-256 {}) because {} "
          "is on; only this certificate is accepted for the bridge from now on.",
          bridgeID, *pinToKeep, kAllowSelfSignedKey));
    }
  }
  log_.log(fmt::format("Server trust validation for bridge with ID {} succeeded (steps 1 and 2).", bridgeID));
  return true;
}

}  // namespace tarnovel

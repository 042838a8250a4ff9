#include "support/https_test_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace zintrel::testing {
namespace {

// The deleters free the key and certificate even when require throws partway through construction.
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

// Any failed OpenSSL step throws, so construction fails instead of leaving a server with a
// half-made certificate.
void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Sets issuer and subject on the context so extensions computed from keys, the "hash" subject
  // key identifier and the "keyid" authority identifier, can be derived.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  require(extension != nullptr, "extension");
  // X509_add_ext adds a copy, so the extension made here is freed straight after.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// A certificate for `key` named `common_name`, signed by `issuer_key` (itself when no issuer).
Cert make_certificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
                      long serial) {
  Cert cert(X509_new());
  // The version is zero-based, so 2 means an X.509 v3 certificate, which the extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from one hour before now until 24 hours after.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // With no issuer the certificate signs itself and names itself as issuer.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (issuer == nullptr) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid");
  }
  require(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "signing");
  return cert;
}

}  // namespace

HttpsTestServer::HttpsTestServer(const std::filesystem::path& folder)
    : ca_file_(folder / "ca.pem") {
  Key ca_key(EVP_EC_gen("P-256"));
  Key server_key(EVP_EC_gen("P-256"));
  require(ca_key && server_key, "keys");
  Cert ca = make_certificate(ca_key.get(), "Zintrel test authority", nullptr, ca_key.get(), 1);
  Cert leaf = make_certificate(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), 2);

  // The authority file is written before the server starts, so a test can read ca.pem as soon as
  // construction returns.
  FILE* out = std::fopen(ca_file_.c_str(), "wb");
  require(out != nullptr && PEM_write_X509(out, ca.get()) == 1, "writing the authority");
  std::fclose(out);

  server_ = std::make_unique<httplib::SSLServer>(leaf.get(), server_key.get());
  require(server_->is_valid(), "server");
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    // Default for a path with no answer set: 404, empty body, announced length.
    TestAnswer answer{404, "", "text/plain", true};
    {
      std::lock_guard lock(mutex_);
      requests_.push_back({request.path, request.get_header_value("Accept")});
      // Answers are looked up by exact path; query strings are not part of request.path.
      if (auto found = answers_.find(request.path); found != answers_.end()) answer = found->second;
    }
    response.status = answer.status;
    // With announce_length the body is sent whole with its length; otherwise it is streamed with
    // chunked transfer encoding.
    if (answer.announce_length) {
      response.set_content(answer.body, answer.content_type);
      return;
    }
    response.set_chunked_content_provider(
        answer.content_type, [body = answer.body](std::size_t offset, httplib::DataSink& sink) {
          // Pieces of at most 1000 bytes, so a client sees several.
          if (offset < body.size()) {
            sink.write(body.data() + offset, std::min<std::size_t>(1000, body.size() - offset));
          } else {
            sink.done();
          }
          return true;
        });
  });
  // Binding to any port lets the system choose a free one; 0 or less means binding failed.
  port_ = server_->bind_to_any_port("127.0.0.1");
  require(port_ > 0, "binding");
  // The listening loop blocks, so it runs on its own thread while the constructor returns.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

HttpsTestServer::~HttpsTestServer() {
  // stop must come before join, or listen_after_bind would never return and the join would hang.
  server_->stop();
  thread_.join();
}

void HttpsTestServer::set(const std::string& path, TestAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

std::string HttpsTestServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<HttpsTestServer::Request> HttpsTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace zintrel::testing

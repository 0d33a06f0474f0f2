// An HTTPS server for tests on 127.0.0.1: a TLS front (OpenSSL, a self-signed certificate
// for 127.0.0.1 made when the server starts) before a tlx::test::HttpServer_t, which
// records the requests and answers them with the test's handler. Each TLS connection is
// decrypted and passed to the plain server over loopback, and its answer passed back. The
// client under test trusts the certificate file (CertificateFile()) and keeps verifying
// peers and host names. Tests that use it link libssl and libcrypto.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

#include "TLX_HttpServer.h"
#include "TLX_NoSigpipe.h"

namespace tlx::test {

class HttpsServer_t {
 public:
  // `folder` receives the certificate file.
  HttpsServer_t(std::string const& folder, HttpServer_t::Handler_t handler) : mBackend(std::move(handler)) {
    mCertificateFile = folder + "/loopback-cert.pem";
    MakeCertificate();
    mSocket = ListenOnLoopback(mPort);
    mThread = std::thread([this] { Serve(); });
  }
  ~HttpsServer_t() {
    mStop = true;
    mThread.join();
    close(mSocket);
    if (mContext) SSL_CTX_free(mContext);
  }
  HttpsServer_t(const HttpsServer_t&) = delete;
  HttpsServer_t& operator=(const HttpsServer_t&) = delete;

  std::string Url(const std::string& target) const { return "https://127.0.0.1:" + std::to_string(mPort) + target; }
  const std::string& CertificateFile() const { return mCertificateFile; }
  HttpServer_t& Backend() { return mBackend; }
  std::vector<HttpRequest_t> Requests() const { return mBackend.Requests(); }
  int Port() const { return mPort; }

 private:
  void MakeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 2 * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_subject_alt_name, "IP:127.0.0.1"},
        {NID_basic_constraints, "critical,CA:TRUE"},
    };
    for (const auto& [nid, value] : extensions) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
      X509_add_ext(certificate, extension, -1);
      X509_EXTENSION_free(extension);
    }
    X509_sign(certificate, key, EVP_sha256());
    if (FILE* out = std::fopen(mCertificateFile.c_str(), "w")) {
      PEM_write_X509(out, certificate);
      std::fclose(out);
    }
    mContext = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(mContext, certificate);
    SSL_CTX_use_PrivateKey(mContext, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
  }

  void Serve() {
    // A client that closes first (a cancelled request) makes the relay's writes fail
    // rather than end the test program.
    NoSigpipe_t noSigpipe;
    while (!mStop) {
      pollfd fd{mSocket, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) continue;
      const int client = accept(mSocket, nullptr, nullptr);
      if (client < 0) continue;
      Relay(client);
      close(client);
    }
  }

  // One connection: the TLS handshake, then bytes both ways until both sides are done.
  void Relay(int client) {
    SSL* ssl = SSL_new(mContext);
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      return;
    }
    const int backend = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(mBackend.Port()));
    if (connect(backend, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(backend);
      SSL_free(ssl);
      return;
    }
    char buffer[16384];
    bool clientOpen = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!mStop && std::chrono::steady_clock::now() < until) {
      if (clientOpen && SSL_pending(ssl) == 0) {
        pollfd fds[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
        if (poll(fds, 2, 50) <= 0) continue;
        if (fds[1].revents != 0) {
          const ssize_t n = read(backend, buffer, sizeof buffer);
          if (n <= 0) break;
          if (SSL_write(ssl, buffer, static_cast<int>(n)) <= 0) break;
          continue;
        }
      } else if (!clientOpen) {
        pollfd in{backend, POLLIN, 0};
        if (poll(&in, 1, 50) <= 0) continue;
        const ssize_t n = read(backend, buffer, sizeof buffer);
        if (n <= 0) break;
        if (SSL_write(ssl, buffer, static_cast<int>(n)) <= 0) break;
        continue;
      }
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0) {
        clientOpen = false;
        shutdown(backend, SHUT_WR);
        continue;
      }
      if (send(backend, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    close(backend);
  }

  HttpServer_t mBackend;
  std::string mCertificateFile;
  SSL_CTX* mContext = nullptr;
  int mSocket = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

}  // namespace tlx::test

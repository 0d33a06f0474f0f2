// A session with one HTTP server: the connection that the asynchronous requests are made
// on, and a synchronous download of a binary file.
#pragma once

#include <string>
#include <utility>

namespace net {

// Which server a request goes to and how the client names itself. Addresses relative to
// the connection go to "https://<host>[:port]"; only the loopback host is reached over
// plain http (a local test server). Port 0, 80 and 443 mean the scheme's own port.
class HttpConnection_t {
 public:
  // No server: only absolute addresses can be requested on it.
  HttpConnection_t() = default;
  HttpConnection_t(std::wstring agentName, std::wstring agentVersion, std::wstring host, int port);

  const std::wstring& Host() const { return mHost; }
  int Port() const { return mPort; }
  const std::wstring& AgentName() const { return mAgentName; }
  const std::wstring& AgentVersion() const { return mAgentVersion; }
  // "<name>/<version>", or empty when no name was given.
  std::wstring UserAgent() const;
  // The time-out of synchronous requests in milliseconds; 0 or less means 60 seconds.
  int Timeout() const { return mTimeoutMs; }
  void SetTimeout(int milliseconds) { mTimeoutMs = milliseconds; }
  // "<scheme>://<host>[:<port>]" of the server; empty without a host.
  std::wstring ServerUrl() const;
  // A PEM file of certificates that the connection's asynchronous requests trust instead
  // of the system's store (a private service's own authority); empty for the system's
  // store. Peers are verified either way.
  const std::string& TrustedCertificates() const { return mTrustedCertificates; }
  void SetTrustedCertificates(std::string pemFile) { mTrustedCertificates = std::move(pemFile); }

 private:
  std::wstring mAgentName;
  std::wstring mAgentVersion;
  std::wstring mHost;
  int mPort = 0;
  int mTimeoutMs = 0;
  std::string mTrustedCertificates;
};

class ServerSession_t {
 public:
  // A session with a default connection (no server).
  ServerSession_t();
  // A session with the given server; the name and version identify the client.
  ServerSession_t(std::wstring const& agentName, std::wstring const& agentVersion, std::wstring const& host,
                  int port);
  ServerSession_t(const ServerSession_t&) = delete;
  ServerSession_t& operator=(const ServerSession_t&) = delete;
  ~ServerSession_t();

  HttpConnection_t& Connection() { return mConnection; }
  const HttpConnection_t& Connection() const { return mConnection; }

  // Fetches `path` from the server (https; plain http only to the loopback host) with the
  // connection's time-out, and keeps the answer only when it is a 200 whose body is a
  // JPEG or PNG picture: the body goes to a temporary file beside `localFile` that is then
  // renamed over it. Any other outcome leaves `localFile` as it was (no file when there
  // was none): no answer, another status, other bytes and an empty body log "Error
  // downloading file: <address>" and throw net::HttpCommError_t; a failed write logs
  // "Failed to write download results to file <localFile>" and throws nothing.
  void DownloadBinaryFile(std::wstring const& path, std::wstring const& localFile);

 private:
  HttpConnection_t mConnection;
};

// True for a host name that names this machine's loopback interface ("localhost",
// 127.0.0.0/8, "::1"), compared without regard to case.
bool IsLoopbackHost(std::wstring const& host);

}  // namespace net

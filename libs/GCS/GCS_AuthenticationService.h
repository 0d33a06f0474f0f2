// Trades the account's user name and password for token credentials at the token address,
// and checks remembered token credentials at the validation address, both over HTTPS with
// the credentials sent as Basic authentication with the request. One request at a time;
// every request ends in exactly one report to the callback, made after the service is
// idle again so the callback may start the next request from inside it. Main thread only:
// the transport reports on the main run loop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GCS_Credentials.h"
#include "GLO_SmartPtr.h"
#include "NET_AsyncHttpFile.h"

namespace net {
class HttpConnection_t;
class ServerSession_t;
}  // namespace net

namespace gcs {

class AuthenticationServiceCallbackIntf_t {
 public:
  enum Error_t : std::uint32_t {
    ConnectionError = 0,      // the connection failed or timed out
    CredentialsRejected = 1,  // no token credentials came back (status, body, or refused authentication)
    RequestNotStarted = 2,    // the request could not be prepared (a malformed or non-https address)
  };

  virtual ~AuthenticationServiceCallbackIntf_t();
  virtual void TokensFetched(Credentials_t const& credentials) = 0;
  // A fetch or a validation failed.
  virtual void ErrorFetchingTokens(Error_t error) = 0;
  virtual void TokensValid(Credentials_t const& credentials) = 0;
  virtual void TokensNotValid(Credentials_t const& credentials) = 0;
  virtual void RequestCancelled() = 0;
};

class AuthenticationService_t : private net::AsyncHttpClientIntf_t {
 public:
  enum State_t : std::uint32_t {
    Idle = 0,
    FetchingTokens = 1,
    ValidatingTokens = 2,
  };

  AuthenticationService_t(std::wstring const& tokenAddress, std::wstring const& validationAddress,
                          AuthenticationServiceCallbackIntf_t& callback);
  ~AuthenticationService_t() override;
  AuthenticationService_t(AuthenticationService_t const&) = delete;
  AuthenticationService_t& operator=(AuthenticationService_t const&) = delete;

  // Asks the token address for token credentials for the typed account credentials.
  void FetchTokens(LoginCredentials_t const& credentials);
  // Checks the token credentials of the record at the validation address.
  void ValidateTokens(Credentials_t const& credentials);
  // Cancels the request under way; the callback hears RequestCancelled before this returns.
  void CancelRequest();

  State_t State() const { return mState; }
  // The connection every request is made on (its trusted certificates, for a private
  // service's own authority).
  net::HttpConnection_t& Connection();

 private:
  friend struct AuthenticationServiceProbe_t;  // the fuzz target's way to the completion

  void SendRequest(std::wstring const& address, std::wstring const& user, std::wstring const& password);
  // The end of a transfer with the answer's header fields; success means status 200.
  void Complete(bool success, std::map<std::wstring, std::wstring> const& headers);
  // A transport failure reported as `error`, unless a cancel is pending.
  void Fail(AuthenticationServiceCallbackIntf_t::Error_t error);

  // ---- net::AsyncHttpClientIntf_t ----
  void ResponseAvailable(net::HttpStatus_t const& status,
                         glo::Optional_t<unsigned long long> const& contentLength) override;
  void DataAvailable(unsigned char const* bytes, long count) override;
  void DownloadComplete(bool ok) override;
  void AuthenticationFailed() override;
  void ConnectionFailed() override;
  void ConnectionTimedOut() override;
  void RequestCancelled() override;

  std::wstring mTokenAddress;
  std::wstring mValidationAddress;
  AuthenticationServiceCallbackIntf_t& mCallback;
  glo::SmartPtr_t<net::AsyncHttpFile_t> mRequest;
  std::unique_ptr<net::ServerSession_t> mTransport;
  std::vector<unsigned char> mResponse;
  Credentials_t mCredentials;
  State_t mState = Idle;
  bool mCancelPending = false;
};

}  // namespace gcs

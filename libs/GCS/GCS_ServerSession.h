// One client's session with the connected-services back end. It holds the server
// address, optional HTTP basic credentials and an optional session key, counts the
// transactions it posts, fills the envelope of each TransactionRequest, posts it as an
// asynchronous HTTPS request on the main run loop, decodes and parses the answer, and
// reports to its client. It carries one request at a time: the client posts the next one
// only after the last has completed, failed or been cancelled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GCS_Protocol.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "NET_AsyncHttpFile.h"

namespace net {
class HttpConnection_t;
class ServerSession_t;
}  // namespace net

namespace gcs {

class ServerSessionClientIntf_t {
 public:
  virtual ~ServerSessionClientIntf_t();
  // The answer to an authorise-device start: whether the session opened.
  virtual void SessionStarted(bool started, TransactionStatus_t transactionStatus,
                              ActivityStatus_t activityStatus) = 0;
  // The answer to a request; ok is false for an HTTP status other than 200 or a body
  // that could not be decoded. What parsed of the answer is handed on either way.
  virtual void ResponseReceived(bool ok, CSM::Proto::TransactionResponse const& response,
                                TransactionStatus_t transactionStatus, ActivityStatus_t activityStatus) = 0;
  virtual void AuthenticationFailed() = 0;
  virtual void ConnectionFailed() = 0;
  virtual void ConnectionTimedOut() = 0;
  virtual void RequestCancelled() = 0;
};

// Parses an answer body as proto2 does when it may be incomplete: what parses stays in the
// response; true only when the whole body parsed and every required field is there. An
// empty body is an empty, complete answer.
bool ParseTransactionResponse(std::string const& body, CSM::Proto::TransactionResponse& response);

// The session key an authorise answer hands out: set when the transfer succeeded (ok) and
// the first service response holds an authorise answer of status OK with a key.
glo::Optional_t<std::string> AuthorizedSessionKey(bool ok, CSM::Proto::TransactionResponse const& response);

// Writes the answer's text form to the debug log when it is on, without the session key
// of an authorise answer and the token password of a credentials answer.
void LogTransactionResponse(CSM::Proto::TransactionResponse const& response);

class ServerSession_t : public virtual net::AsyncHttpClientIntf_t {
 public:
  enum State_t : std::uint32_t {
    SessionClosed = 0,
    Authorizing = 1,
    SessionOpen = 2,
    RequestUnderWay = 3,
  };

  // A closed session for the address, with no client, key or credentials.
  explicit ServerSession_t(std::wstring const& url);
  ~ServerSession_t() override;
  ServerSession_t(ServerSession_t const&) = delete;
  ServerSession_t& operator=(ServerSession_t const&) = delete;

  void SetClient(ServerSessionClientIntf_t& client) { mClient = &client; }
  void SetServerUrl(std::wstring const& url) { mServerUrl = url; }

  // Opens the session anonymously; nothing is sent.
  void StartSession();
  // Opens the session with HTTP basic credentials, sent with every request (which must
  // then go to an https address); nothing is sent.
  void StartSession(std::wstring const& user, std::wstring const& password);
  // Posts an authorise-device request for the unit id; the answer opens the session.
  // False when the request could not be started.
  bool StartSession(unsigned int unitId);
  // The same for a device description.
  bool StartSession(std::wstring& description);
  // Fills the envelope of the request and posts it. Errors of the HTTP layer
  // (net::Exception_t) pass to the caller.
  void StartRequest(CSM::Proto::TransactionRequest& request);
  // Cancels the request under way; the client hears RequestCancelled before this returns.
  void CancelRequest();
  // Forgets key and credentials and closes the session; a request under way is abandoned,
  // not cancelled.
  void EndSession();

  State_t State() const { return mState; }
  std::uint32_t TransactionCount() const { return mTransactionCount; }
  // The connection the session's requests are made on.
  net::HttpConnection_t& Connection();

  // ---- net::AsyncHttpClientIntf_t ----
  void ResponseAvailable(net::HttpStatus_t const& status,
                         glo::Optional_t<unsigned long long> const& contentLength) override;
  void DataAvailable(unsigned char const* bytes, long count) override;
  void DownloadComplete(bool ok) override;
  void AuthenticationFailed() override;
  void ConnectionFailed() override;
  void ConnectionTimedOut() override;
  void RequestCancelled() override;

 private:
  // Posts an authorise-device request made by `fill`; false on an HTTP-layer error.
  bool StartAuthorizing(CSM::Proto::TransactionRequest& request);
  // The envelope step and the post.
  void StartAsyncRequest(CSM::Proto::TransactionRequest& request);

  ServerSessionClientIntf_t* mClient = nullptr;
  glo::SmartPtr_t<net::AsyncHttpFile_t> mCurrentRequest;
  glo::SmartPtr_t<net::AsyncHttpFile_t> mPreviousRequest;
  std::wstring mServerUrl;
  std::uint32_t mUnitId = 0;
  glo::Optional_t<std::string> mSessionKey;
  glo::Optional_t<std::wstring> mUserName;
  glo::Optional_t<std::wstring> mPassword;
  State_t mState = SessionClosed;
  std::string mResponseBody;
  std::vector<unsigned char> mRawResponse;
  std::uint32_t mTransactionCount = 0;
  std::unique_ptr<net::ServerSession_t> mConnectionHolder;
};

}  // namespace gcs

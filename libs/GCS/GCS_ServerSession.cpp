#include "GCS_ServerSession.h"

#include <google/protobuf/text_format.h>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GCS_Utilities.h"
#include "NET_HttpExceptions.h"
#include "NET_ServerSession.h"
#include "WIN_DebugServer.h"
#include "transaction.pb.h"

namespace gcs_serversession {

constexpr unsigned cOpenTimeoutMs = 60000;
constexpr unsigned cSecondTimeoutMs = 120000;

// The protocol-buffer text form of a message, texts left in UTF-8.
std::string TextForm(google::protobuf::Message const& message) {
  google::protobuf::TextFormat::Printer printer;
  printer.SetUseUtf8StringEscaping(true);
  std::string text;
  printer.PrintToString(message, &text);
  return text;
}

// The request as the debug log shows it: without the session key.
void LogRequest(std::wstring const& url, CSM::Proto::TransactionRequest const& request) {
  win::DebugServer_t& log = win::DebugServer();
  if (!log.IsOn()) return;
  CSM::Proto::TransactionRequest shown(request);
  shown.clear_transaction_key();
  log.PrintStr((L"gcs::ServerSession_t::StartAsyncRequest server URL: " + url + L"\n").c_str());
  log.PrintStr(TextForm(shown).c_str());
}

}  // namespace gcs_serversession

namespace gcs {

ServerSessionClientIntf_t::~ServerSessionClientIntf_t() = default;

void LogTransactionResponse(CSM::Proto::TransactionResponse const& response) {
  win::DebugServer_t& log = win::DebugServer();
  if (!log.IsOn()) return;
  CSM::Proto::TransactionResponse shown(response);
  for (auto& service : *shown.mutable_service_response()) {
    if (service.has_auth_response() && service.auth_response().has_authorize_response()) {
      service.mutable_auth_response()->mutable_authorize_response()->clear_txn_key();
    }
    if (service.has_request_credentials_response()) {
      service.mutable_request_credentials_response()->clear_password();
    }
  }
  log.PrintStr(gcs_serversession::TextForm(shown).c_str());
}

bool ParseTransactionResponse(std::string const& body, CSM::Proto::TransactionResponse& response) {
  return response.ParsePartialFromString(body) && response.IsInitialized();
}

glo::Optional_t<std::string> AuthorizedSessionKey(bool ok, CSM::Proto::TransactionResponse const& response) {
  glo::Optional_t<std::string> key;
  if (!ok || response.service_response_size() == 0) return key;
  const auto& service = response.service_response(0);
  if (!service.has_auth_response() || !service.auth_response().has_authorize_response()) return key;
  const auto& authorize = service.auth_response().authorize_response();
  if (authorize.status_code() == CSM::Proto::Auth::AuthorizeResponse::OK && authorize.has_txn_key()) {
    key = authorize.txn_key();
  }
  return key;
}

ServerSession_t::ServerSession_t(std::wstring const& url)
    : mServerUrl(url), mConnectionHolder(std::make_unique<net::ServerSession_t>()) {}

ServerSession_t::~ServerSession_t() = default;

net::HttpConnection_t& ServerSession_t::Connection() { return mConnectionHolder->Connection(); }

void ServerSession_t::StartSession() {
  mSessionKey.MakeUnknown();
  mUserName.MakeUnknown();
  mPassword.MakeUnknown();
  mTransactionCount = 0;
  mState = SessionOpen;
}

void ServerSession_t::StartSession(std::wstring const& user, std::wstring const& password) {
  mUserName = user;
  mPassword = password;
  mSessionKey.MakeUnknown();
  mTransactionCount = 0;
  mState = SessionOpen;
}

bool ServerSession_t::StartSession(unsigned int unitId) {
  mUnitId = unitId;
  CSM::Proto::TransactionRequest request;
  request.add_service_request()
      ->mutable_auth_request()
      ->mutable_authorize_request()
      ->mutable_device_id()
      ->set_unit_id(std::to_string(unitId));
  return StartAuthorizing(request);
}

bool ServerSession_t::StartSession(std::wstring& description) {
  CSM::Proto::TransactionRequest request;
  request.add_service_request()
      ->mutable_auth_request()
      ->mutable_authorize_request()
      ->mutable_device_id()
      ->set_device_description(base::string::ToUtf8(description));
  return StartAuthorizing(request);
}

bool ServerSession_t::StartAuthorizing(CSM::Proto::TransactionRequest& request) {
  mState = Authorizing;
  mSessionKey.MakeUnknown();
  mUserName.MakeUnknown();
  mPassword.MakeUnknown();
  mTransactionCount = 0;
  try {
    StartAsyncRequest(request);
  } catch (net::Exception_t const&) {
    return false;
  }
  return true;
}

void ServerSession_t::StartRequest(CSM::Proto::TransactionRequest& request) {
  mState = RequestUnderWay;
  StartAsyncRequest(request);
}

void ServerSession_t::StartAsyncRequest(CSM::Proto::TransactionRequest& request) {
  if (mSessionKey.IsKnown()) request.set_transaction_key(mSessionKey.Value());
  request.set_client_type_id(gcClientTypeId);
  request.set_app_version(base::string::ToUtf8(base::system::AppMetaData().FormattedVersion()));
  request.set_transaction_count(mTransactionCount++);
  gcs_serversession::LogRequest(mServerUrl, request);

  const net::AsyncHttpFile_t::HeaderMap_t headers = {
      {L"appid", L"Mac " + base::system::AppMetaData().ProductName()},
      {L"protocol", L"proto"},
      {L"accept-encoding", L"gzip"},
  };
  const std::string body = request.SerializePartialAsString();

  mPreviousRequest = mCurrentRequest;
  mCurrentRequest = new net::AsyncHttpFile_t(mConnectionHolder->Connection(), *this, gcs_serversession::cOpenTimeoutMs,
                                             gcs_serversession::cSecondTimeoutMs);
  mCurrentRequest->OpenURL(mServerUrl, net::HttpCommand_t::Post);
  // Credentials go with the first request, and only over https: the HTTP layer refuses
  // them for any other address.
  if (mUserName.IsKnown() && mPassword.IsKnown()) {
    mCurrentRequest->AddAuthentication(mUserName.Value(), mPassword.Value());
  }
  mCurrentRequest->RequestBody(L"application/x-www-form-urlencoded",
                               reinterpret_cast<unsigned char const*>(body.data()), static_cast<int>(body.size()));
  mCurrentRequest->RequestHeaders(headers);
  mResponseBody.clear();
  mRawResponse.clear();
  mCurrentRequest->SendRequest();
}

void ServerSession_t::CancelRequest() {
  if (!mCurrentRequest.Get()) return;
  glo::SmartPtr_t<net::AsyncHttpFile_t> request = mCurrentRequest;
  mPreviousRequest = request;
  mCurrentRequest = nullptr;
  mResponseBody.clear();
  mRawResponse.clear();
  request->CancelRequest();
}

void ServerSession_t::EndSession() {
  mUnitId = 0;
  mSessionKey.MakeUnknown();
  mUserName.MakeUnknown();
  mPassword.MakeUnknown();
  mPreviousRequest = mCurrentRequest;
  mCurrentRequest = nullptr;
  mState = SessionClosed;
}

void ServerSession_t::ResponseAvailable(net::HttpStatus_t const&, glo::Optional_t<unsigned long long> const&) {}

void ServerSession_t::DataAvailable(unsigned char const* bytes, long count) {
  if (!bytes || count <= 0) return;
  mRawResponse.insert(mRawResponse.end(), bytes, bytes + count);
}

void ServerSession_t::DownloadComplete(bool ok) {
  if (!mCurrentRequest.Get()) return;
  // Held while the client hears of it, whatever the client does with the session.
  glo::SmartPtr_t<net::AsyncHttpFile_t> request = mCurrentRequest;
  mResponseBody.clear();
  if (ok) ok = UnencodeResponse(request->ResponseHeaders(), mRawResponse, mResponseBody);

  CSM::Proto::TransactionResponse response;
  const bool parsed = ParseTransactionResponse(mResponseBody, response);
  const TransactionStatus_t transactionStatus = parsed ? gcTransactionParsed : gcTransactionNotParsed;
  const ActivityStatus_t activityStatus = parsed ? gcActivityParsed : gcActivityNotParsed;
  if (parsed) LogTransactionResponse(response);

  if (mState == RequestUnderWay) {
    if (mClient) mClient->ResponseReceived(ok, response, transactionStatus, activityStatus);
  } else if (mState == Authorizing) {
    const glo::Optional_t<std::string> key = AuthorizedSessionKey(ok, response);
    const bool started = key.IsKnown();
    if (started) mSessionKey = key;
    mState = started ? SessionOpen : SessionClosed;
    if (mClient) mClient->SessionStarted(started, transactionStatus, activityStatus);
  }
}

void ServerSession_t::AuthenticationFailed() {
  if (mClient) mClient->AuthenticationFailed();
}

void ServerSession_t::ConnectionFailed() {
  if (mClient) mClient->ConnectionFailed();
}

void ServerSession_t::ConnectionTimedOut() {
  if (mClient) mClient->ConnectionTimedOut();
}

void ServerSession_t::RequestCancelled() {
  if (mClient) mClient->RequestCancelled();
}

}  // namespace gcs

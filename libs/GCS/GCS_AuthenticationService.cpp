/*
 * Runs one HTTP exchange at a time to fetch or check token credentials and turns its end into a
 * callback. FetchTokens and ValidateTokens set mState and mCredentials, then SendRequest posts a
 * small protobuf message. The transport's chunks gather in mResponse until DownloadComplete passes
 * control to Complete, which picks the report by mState; transport failures go through Fail
 * instead. While mCancelPending is set, both ways lead to RequestCancelled. mState is back to Idle
 * before the callback is called.
 */
#include "GCS_AuthenticationService.h"

#include <string.h>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GCS_Protocol.h"
#include "GCS_ServerSession.h"
#include "GCS_Utilities.h"
#include "GLO_WString.h"
#include "NET_ServerSession.h"
#include "WIN_SystemInfo.h"
#include "responseTypes.pb.h"
#include "transaction.pb.h"

namespace gcs_authenticationservice {

constexpr unsigned cOpenTimeoutMs = 60000;
constexpr unsigned cSecondTimeoutMs = 120000;

// Answers hold token passwords: their bytes are zeroed before the memory is let go.
void WipeBytes(std::vector<unsigned char>& bytes) {
  // The wipe comes before clear(), which sets the size to 0 and leaves the old bytes in the
  // buffer. explicit_bzero is used because a plain memset ahead of a clear may be optimised away.
  if (!bytes.empty()) ::explicit_bzero(bytes.data(), bytes.size());
  bytes.clear();
}

void WipeText(std::string& text) {
  if (!text.empty()) ::explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace gcs_authenticationservice

namespace gcs {

AuthenticationServiceCallbackIntf_t::~AuthenticationServiceCallbackIntf_t() = default;

AuthenticationService_t::AuthenticationService_t(std::wstring const& tokenAddress,
                                                 std::wstring const& validationAddress,
                                                 AuthenticationServiceCallbackIntf_t& callback)
    : mTokenAddress(tokenAddress),
      mValidationAddress(validationAddress),
      mCallback(callback),
      mTransport(std::make_unique<net::ServerSession_t>()) {}

AuthenticationService_t::~AuthenticationService_t() {
  // A request still under way reports nothing once nobody holds it.
  mRequest = nullptr;
  gcs_authenticationservice::WipeBytes(mResponse);
}

net::HttpConnection_t& AuthenticationService_t::Connection() { return mTransport->Connection(); }

void AuthenticationService_t::FetchTokens(LoginCredentials_t const& credentials) {
  // Idle alone is not enough: CancelRequest sets mState to Idle before the transport has confirmed
  // the cancel. A call refused here is only logged and gets no callback.
  if (mState != Idle || mCancelPending) {
    win::Log("Called FetchTokens() while not idle.");
    return;
  }
  mState = FetchingTokens;
  mCredentials = Credentials_t();
  mCredentials.mUserName = credentials.mUserName;
  mCredentials.mPassword = credentials.mPassword;
  SendRequest(mTokenAddress, credentials.mUserName, credentials.mPassword);
}

void AuthenticationService_t::ValidateTokens(Credentials_t const& credentials) {
  if (mState != Idle || mCancelPending) {
    win::Log("Called ValidateTokens() while not idle.");
    return;
  }
  // Set before SendRequest, whose failure path puts it back to Idle; setting it afterwards would
  // leave the service busy with no request.
  mState = ValidatingTokens;
  mCredentials = credentials;
  SendRequest(mValidationAddress, credentials.mTokenUserName, credentials.mTokenPassword);
}

void AuthenticationService_t::SendRequest(std::wstring const& address, std::wstring const& user,
                                          std::wstring const& password) {
  try {
    CSM::Proto::TransactionRequest request;
    request.set_client_type_id(gcClientTypeId);
    request.set_app_version(base::string::ToUtf8(base::system::AppMetaData().FormattedVersion()));
    request.set_transaction_count(0);
    const net::AsyncHttpFile_t::HeaderMap_t headers = {
        {L"appid", L"Mac " + base::system::AppMetaData().ProductName()},
        {L"output", L"proto"},
        {L"accept-encoding", L"gzip"},
    };
    mRequest = new net::AsyncHttpFile_t(mTransport->Connection(), *this, gcs_authenticationservice::cOpenTimeoutMs,
                                        gcs_authenticationservice::cSecondTimeoutMs);
    mRequest->OpenURL(address, net::HttpCommand_t::Post);
    // Refused by the HTTP layer for any address that is not https: the account password
    // never travels in clear text.
    mRequest->AddAuthentication(user, password);
    const std::string body = request.SerializeAsString();
    mRequest->RequestBody(L"application/x-protobuf", reinterpret_cast<unsigned char const*>(body.data()),
                          static_cast<int>(body.size()));
    // Bytes left from an earlier transfer would otherwise stand in front of the new answer, as
    // DataAvailable only appends.
    gcs_authenticationservice::WipeBytes(mResponse);
    mRequest->RequestHeaders(headers);
    mRequest->SendRequest();
  } catch (base::except::Exception_t const&) {
    // A validation that cannot start ends here too, so its caller hears ErrorFetchingTokens and
    // not TokensNotValid.
    mRequest = nullptr;
    mState = Idle;
    mCallback.ErrorFetchingTokens(AuthenticationServiceCallbackIntf_t::RequestNotStarted);
  }
}

void AuthenticationService_t::CancelRequest() {
  if ((mState != FetchingTokens && mState != ValidatingTokens) || mCancelPending) return;
  // Set before the transport is asked, since it may report from inside CancelRequest();
  // DownloadComplete and Fail then see the flag and report the cancel instead of a result.
  mCancelPending = true;
  mState = Idle;
  // This local reference keeps the request alive while its cancel runs, even if the callback
  // starts a new request and replaces mRequest.
  glo::SmartPtr_t<net::AsyncHttpFile_t> request = mRequest;
  if (request.Get()) {
    request->CancelRequest();
  } else {
    RequestCancelled();
  }
}

void AuthenticationService_t::ResponseAvailable(net::HttpStatus_t const&,
                                                glo::Optional_t<unsigned long long> const&) {}

void AuthenticationService_t::DataAvailable(unsigned char const* bytes, long count) {
  if (!bytes || count <= 0) return;
  mResponse.insert(mResponse.end(), bytes, bytes + count);
}

void AuthenticationService_t::DownloadComplete(bool ok) {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  std::map<std::wstring, std::wstring> headers;
  if (ok && mRequest.Get()) headers = mRequest->ResponseHeaders();
  Complete(ok, headers);
}

void AuthenticationService_t::Complete(bool success, std::map<std::wstring, std::wstring> const& headers) {
  std::string body;
  bool decoded = false;
  if (success) decoded = UnencodeResponse(headers, mResponse, body);
  gcs_authenticationservice::WipeBytes(mResponse);
  // A failed decode may leave part of the text behind. The fetch branch tests decoded again, so
  // its result does not depend on what parsing an empty text gives.
  if (!decoded) gcs_authenticationservice::WipeText(body);

  // Parsed as a whole: a credentials answer without its token user name or token password
  // does not parse, so it can never pass for new tokens.
  CSM::Proto::TransactionResponse response;
  const bool parsed = ParseTransactionResponse(body, response);
  if (parsed) LogTransactionResponse(response);
  gcs_authenticationservice::WipeText(body);

  const State_t state = mState;
  mState = Idle;
  if (state == ValidatingTokens) {
    // The transfer alone decides a validation: a status 200 whose body cannot be decoded or parsed
    // still counts as valid tokens.
    if (success) {
      mCallback.TokensValid(mCredentials);
    } else {
      mCallback.TokensNotValid(mCredentials);
    }
  } else if (state == FetchingTokens) {
    // The size test guards the access to index 0. Only the first service response is looked at,
    // and a miss anywhere in this chain, or a failed transfer, ends as CredentialsRejected.
    if (decoded && parsed && response.service_response_size() > 0 &&
        response.service_response(0).has_request_credentials_response()) {
      const auto& answer = response.service_response(0).request_credentials_response();
      Credentials_t credentials = mCredentials;
      // The account's name as the server knows it; an answer without one keeps the typed
      // name, upper-cased alike, so the account is still named and remembered under it.
      const std::wstring userName =
          answer.has_mytalvex_username() ? base::string::FromUtf8(answer.mytalvex_username()) : mCredentials.mUserName;
      credentials.mUserName = glo::toupperstr(userName, win::Utf8Encoding());
      credentials.mTokenUserName = base::string::FromUtf8(answer.username());
      credentials.mTokenPassword = base::string::FromUtf8(answer.password());
      // answer refers into response, so this must follow its last use.
      response.Clear();
      mCallback.TokensFetched(credentials);
    } else {
      mCallback.ErrorFetchingTokens(AuthenticationServiceCallbackIntf_t::CredentialsRejected);
    }
  }
}

void AuthenticationService_t::Fail(AuthenticationServiceCallbackIntf_t::Error_t error) {
  if (mCancelPending) {
    RequestCancelled();
    return;
  }
  gcs_authenticationservice::WipeBytes(mResponse);
  const State_t state = mState;
  mState = Idle;
  // A failure that arrives when nothing is under way is not reported. In a validation, refused
  // authentication comes this way too, as ErrorFetchingTokens.
  if (state != Idle) mCallback.ErrorFetchingTokens(error);
}

void AuthenticationService_t::AuthenticationFailed() { Fail(AuthenticationServiceCallbackIntf_t::CredentialsRejected); }

void AuthenticationService_t::ConnectionFailed() { Fail(AuthenticationServiceCallbackIntf_t::ConnectionError); }

void AuthenticationService_t::ConnectionTimedOut() { Fail(AuthenticationServiceCallbackIntf_t::ConnectionError); }

void AuthenticationService_t::RequestCancelled() {
  gcs_authenticationservice::WipeBytes(mResponse);
  mState = Idle;
  // Reset before the callback, as FetchTokens and ValidateTokens refuse to start while the flag is
  // set.
  mCancelPending = false;
  mCallback.RequestCancelled();
}

}  // namespace gcs

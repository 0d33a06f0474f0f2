// An answer of the token service, read as the authentication service reads it at the end
// of a token fetch or a validation (first byte: bit 0 names the body "gzip", bit 1 marks an
// HTTP status other than 200, bit 2 makes the request a validation, bit 3 ends it with a
// transport failure instead, bit 4 cancels it first). Nothing escapes, the service is idle
// afterwards, and the request ends in exactly one report: new tokens only from a fetch
// that succeeded, with the typed password kept and the user name upper-cased.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "GCS_AuthenticationService.h"
#include "GLO_WString.h"
#include "TLX_FuzzSupport.h"

namespace gcs {

// The fuzz target's way past the transport: a request put under way without sending it,
// and the transport's reports.
struct AuthenticationServiceProbe_t {
  static void Begin(AuthenticationService_t& service, AuthenticationService_t::State_t state,
                    Credentials_t const& credentials) {
    service.mState = state;
    service.mCredentials = credentials;
  }
  static void Data(AuthenticationService_t& service, uint8_t const* data, std::size_t size) {
    service.DataAvailable(data, static_cast<long>(size));
  }
  static void Complete(AuthenticationService_t& service, bool ok, std::map<std::wstring, std::wstring> const& headers) {
    if (service.mCancelPending) {
      service.RequestCancelled();
      return;
    }
    service.Complete(ok, headers);
  }
  static void Fail(AuthenticationService_t& service) { service.ConnectionFailed(); }
  static void Cancel(AuthenticationService_t& service) {
    // The transport's answer to a cancel comes later, as the end of the request.
    service.mCancelPending = true;
    service.mState = AuthenticationService_t::Idle;
  }
};

}  // namespace gcs

namespace gcs_token_answer {

class Callback_t : public gcs::AuthenticationServiceCallbackIntf_t {
 public:
  void TokensFetched(gcs::Credentials_t const& c) override {
    ++reports;
    fetched = true;
    last = c;
  }
  void ErrorFetchingTokens(Error_t error) override {
    ++reports;
    tlx::fuzz::Check(error == ConnectionError || error == CredentialsRejected, "a known error");
  }
  void TokensValid(gcs::Credentials_t const&) override { ++reports, validated = true; }
  void TokensNotValid(gcs::Credentials_t const&) override { ++reports; }
  void RequestCancelled() override { ++reports, cancelled = true; }
  int reports = 0;
  bool fetched = false;
  bool validated = false;
  bool cancelled = false;
  gcs::Credentials_t last;
};

}  // namespace gcs_token_answer

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  gcs_token_answer::Callback_t callback;
  gcs::AuthenticationService_t service(L"https://127.0.0.1:9/token", L"https://127.0.0.1:9/validate", callback);
  gcs::Credentials_t held;
  held.mUserName = L"alice";
  held.mPassword = L"pa55word";
  const bool validation = (input.options & 4) != 0;
  if (validation) {
    held.mTokenUserName = L"TOKUSER";
    held.mTokenPassword = L"tokpass1";
  }
  gcs::AuthenticationServiceProbe_t::Begin(
      service, validation ? gcs::AuthenticationService_t::ValidatingTokens : gcs::AuthenticationService_t::FetchingTokens,
      held);
  if (input.options & 16) gcs::AuthenticationServiceProbe_t::Cancel(service);
  const bool ok = (input.options & 2) == 0;
  if (ok) gcs::AuthenticationServiceProbe_t::Data(service, input.data, input.size);
  std::map<std::wstring, std::wstring> headers;
  if (input.options & 1) headers[L"CONTENT-ENCODING"] = L"gzip";
  if (input.options & 8) {
    gcs::AuthenticationServiceProbe_t::Fail(service);
  } else {
    gcs::AuthenticationServiceProbe_t::Complete(service, ok, headers);
  }

  tlx::fuzz::Check(callback.reports == 1, "exactly one report");
  tlx::fuzz::Check(service.State() == gcs::AuthenticationService_t::Idle, "idle afterwards");
  tlx::fuzz::Check(callback.cancelled == ((input.options & 16) != 0), "a cancel reports as a cancel");
  tlx::fuzz::Check(!callback.fetched || (!validation && ok), "tokens only from a fetch that succeeded");
  tlx::fuzz::Check(!callback.validated || (validation && ok), "valid only from a validation answered 200");
  if (callback.fetched) {
    tlx::fuzz::Check(callback.last.mPassword == held.mPassword, "the typed password stays");
    tlx::fuzz::Check(callback.last.mUserName == glo::toupperstr(callback.last.mUserName, win::Utf8Encoding()),
                     "the user name is upper-cased");
  }
  return 0;
}

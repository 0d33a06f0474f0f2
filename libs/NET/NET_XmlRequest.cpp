/*
 * Turns an XML document into one form-encoded POST, waits for it, and turns the answer back into a
 * typed root or an exception. PostXmlRequest serialises the document first, because the same text
 * serves as request body, log entry and content of InvalidRequest_t. Transport errors are sorted
 * out before the body is looked at, so the XML layer parses an answer only when the transfer
 * reported no error and the size is within the limit.
 */
#include "NET_XmlRequest.h"

#include <chrono>
#include <memory>

#include "BASE_Utf.h"
#include "NETWORK_AsyncHttpRequest.h"
#include "NETWORK_Exception.h"
#include "NET_HttpExceptions.h"
#include "NET_ServerSession.h"
#include "NET_UriParam.h"
#include "WIN_DebugServer.h"
#include "XML_Exception.h"
#include "XML_OStream.h"
#include "XML_Wildcard.h"
#include "XML_WildcardPtr.h"

namespace net_xmlrequest {

constexpr int kDefaultTimeoutMs = 60000;

void LogText(const char* label, const std::string& text) {
  win::DebugServer_t& log = win::DebugServer();
  if (!log.IsOn()) return;
  log.PrintStr(label);
  log.PrintStr(text.c_str());
  log.PrintStr("\n");
}

}  // namespace net_xmlrequest

namespace net {

std::string SerializeXml(const xml::Wildcard_t& document) {
  xml::OStringStream_t stream;
  document.Write(stream);
  return stream.Str();
}

xml::WildcardPtr_t PostXmlRequest(ServerSession_t& session, const std::wstring& path, const xml::Wildcard_t& document,
                                  const xml::NamespaceMap_t& namespaces, unsigned transferMs) {
  const HttpConnection_t& connection = session.Connection();
  const std::string requestText = SerializeXml(document);
  std::wstring address = connection.ServerUrl();
  if (path.empty() || path[0] != L'/') address += L"/";
  address += path;

  // A zero or negative time-out counts as unset.
  const int timeoutMs = connection.Timeout() > 0 ? connection.Timeout() : net_xmlrequest::kDefaultTimeoutMs;
  std::shared_ptr<network::AsyncHttpRequest_t> request =
      network::AsyncHttpRequest_t::Create("POST", base::string::ToUtf8(address));
  request->AddHeader("Content-Type", "application/x-www-form-urlencoded");
  if (!connection.UserAgent().empty()) request->AddHeader("User-Agent", base::string::ToUtf8(connection.UserAgent()));
  // Escaping leaves no "&" or "=" of the document to break the form field: "<a>" is sent as
  // "req=%3ca%3e".
  request->SetBody("req=" + UrlEncodeString(requestText));
  request->SetIdleTimeout(static_cast<double>(timeoutMs) / 1000.0);
  net_xmlrequest::LogText("XML request: ", requestText);

  network::AsyncHttpResponse_t answer;
  network::AsyncHttpError_t error;
  // With no time-out set and transferMs at 120000, the whole exchange may take 60000 + 120000 =
  // 180000 ms, while a single pause may last 60000 ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs) +
                        std::chrono::milliseconds(transferMs);
  if (!network::StartAndWait(*request, deadline, answer, error)) {
    BASE_THROW(ConnectionTimeout_t, L"No answer in time from " + address);
  }
  switch (error.kind) {
    case network::AsyncHttpErrorKind_t::None:
      break;
    case network::AsyncHttpErrorKind_t::TimedOut:
      BASE_THROW(ConnectionTimeout_t, L"No answer in time from " + address);
    case network::AsyncHttpErrorKind_t::TooLarge:
      BASE_THROW(InvalidResponse_t, std::string(), std::string());
    default:
      BASE_THROW(HttpCommError_t, L"Request failed: " + address + L": " + base::string::FromUtf8(error.description));
  }
  net_xmlrequest::LogText("XML answer: ", answer.body.substr(0, kLoggedXmlAnswerBytes));
  if (answer.body.size() > kMaxXmlAnswerBytes) BASE_THROW(InvalidResponse_t, std::string(), std::string());

  try {
    xml::IStringStream_t stream(answer.body, namespaces);
    glo::Optional_t<unsigned> encoding;
    return stream.Wildcard(encoding);
  } catch (const xml::Exception_t&) {
    // Looked at after parsing has failed, so a valid document is returned whatever it begins with.
    // A body shorter than three bytes does not compare equal.
    if (answer.body.compare(0, 3, "400") == 0) BASE_THROW(InvalidRequest_t, requestText);
    BASE_THROW(InvalidResponse_t, std::string(), std::string());
  }
}

}  // namespace net

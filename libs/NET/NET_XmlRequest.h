// Posting an XML document to a service as the form field "req=" and reading the answer
// as a validated XML document.
#pragma once

#include <string>

#include "XML_IStream.h"

namespace xml {
class Wildcard_t;
class WildcardPtr_t;
}  // namespace xml

namespace net {

class ServerSession_t;

// The largest answer taken in; a longer one is an invalid answer.
inline constexpr size_t kMaxXmlAnswerBytes = size_t{4} << 20;
// How much of an answer the debug log gets.
inline constexpr size_t kLoggedXmlAnswerBytes = 4096;

// Serialises the document with the XML layer's writer and posts "req=" and the text
// encoded by UrlEncodeString, as "application/x-www-form-urlencoded", to the session's
// server at `path` (a "/" is put in front unless it has one). The request text and the
// answer (its first kLoggedXmlAnswerBytes) go to the debug log. The answer is parsed with
// the namespace map, validated against its schemas, and its typed root returned.
//
// Failures: no answer within the connection's time-out (HttpConnection_t::Timeout(), for
// the wait and for every pause of the transfer; 60000 ms when unset) nor within that plus
// `transferMs` in all: ConnectionTimeout_t; no connection: HttpCommError_t; an answer
// longer than kMaxXmlAnswerBytes: InvalidResponse_t with empty texts; an answer that does
// not parse or validate: InvalidRequest_t with the request text when it begins with "400",
// else InvalidResponse_t with empty texts.
xml::WildcardPtr_t PostXmlRequest(ServerSession_t& session, const std::wstring& path, const xml::Wildcard_t& document,
                                  const xml::NamespaceMap_t& namespaces, unsigned transferMs = 120000);

// The document as the XML layer's writer serialises it (UTF-8, indented, no byte-order mark).
std::string SerializeXml(const xml::Wildcard_t& document);

}  // namespace net

// The client of the maker's update service: posts a Requests document of the program or
// the device update schema to its servlet and returns the validated Responses document.
#pragma once

#include <memory>
#include <string>

#include "NETWORK_Exception.h"

namespace net {
class ServerSession_t;
}
namespace thr {
class CancelRequested_t;
}
namespace updpc2 {
class Requests_t;
class Responses_t;
}  // namespace updpc2
namespace updunit3 {
class Requests_t;
class Responses_t;
}  // namespace updunit3

namespace upd {

// An answer that is a document of the schema but not the Responses document asked for,
// or an answer for another part number than the one asked for.
class InvalidResponse_t : public net::InvalidResponse_t {
 public:
  InvalidResponse_t(const char* file, uint16_t line, const std::wstring& partNumber, const std::string& request,
                    const std::string& answer);
  const std::wstring& PartNumber() const { return mPartNumber; }

 private:
  std::wstring mPartNumber;
};

// The pair of schema resources the session reads answers with.
extern const wchar_t* const gcPcSchemaResource;    // "UPDPC2/PcSoftwareUpdatev2.xsd"
extern const wchar_t* const gcUnitSchemaResource;  // "UPDUNIT3/UnitSoftwareUpdatev3.xsd"

class ServerSession_t {
 public:
  // A session with the configured update web server (UpdateWebServer(), UpdateServerPort())
  // with a connection time-out of 60000 ms and a transfer time-out of 120000 ms.
  ServerSession_t();
  // The same with other time-outs (tests shorten them).
  ServerSession_t(unsigned connectionTimeoutMs, unsigned transferTimeoutMs);
  ~ServerSession_t();
  ServerSession_t(const ServerSession_t&) = delete;
  ServerSession_t& operator=(const ServerSession_t&) = delete;

  // Posts to FilePath() + PCUpdateServletName(). Throws the transport's errors,
  // net::InvalidRequest_t / net::InvalidResponse_t for an unreadable answer, and
  // upd::InvalidResponse_t for an answer whose root is no Responses document. The cancel
  // test is not consulted: a post ends with its answer, an error or the time-out.
  updpc2::Responses_t PostUpdateRequestsNoProgress(const updpc2::Requests_t& requests,
                                                   const thr::CancelRequested_t& cancel);
  // Posts to FilePath() + WebFetcherServletName(), the same way.
  updunit3::Responses_t PostUpdateRequestsNoProgress(const updunit3::Requests_t& requests,
                                                     const thr::CancelRequested_t& cancel);

  net::ServerSession_t& Session() { return *mSession; }

 private:
  std::unique_ptr<net::ServerSession_t> mSession;
  unsigned mTransferTimeoutMs;
};

}  // namespace upd

#include "UPD_ServerSession.h"

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "NET_ServerSession.h"
#include "NET_XmlRequest.h"
#include "UPD_PcSoftwareUpdate.h"
#include "UPD_Settings.h"
#include "UPD_UnitSoftwareUpdate.h"
#include "XML_WildcardPtr.h"

namespace upd_serversession {

constexpr unsigned kConnectionTimeoutMs = 60000;
constexpr unsigned kTransferTimeoutMs = 120000;

}  // namespace upd_serversession

namespace upd {

const wchar_t* const gcPcSchemaResource = L"UPDPC2/PcSoftwareUpdatev2.xsd";
const wchar_t* const gcUnitSchemaResource = L"UPDUNIT3/UnitSoftwareUpdatev3.xsd";

InvalidResponse_t::InvalidResponse_t(const char* file, uint16_t line, const std::wstring& partNumber,
                                     const std::string& request, const std::string& answer)
    : net::InvalidResponse_t(file, line, request, answer), mPartNumber(partNumber) {}

ServerSession_t::ServerSession_t()
    : ServerSession_t(upd_serversession::kConnectionTimeoutMs, upd_serversession::kTransferTimeoutMs) {}

ServerSession_t::ServerSession_t(unsigned connectionTimeoutMs, unsigned transferTimeoutMs)
    : mSession(std::make_unique<net::ServerSession_t>(base::system::AppMetaData().ProductName(),
                                                      base::system::AppMetaData().FormattedVersion(),
                                                      UpdateWebServer(), UpdateServerPort())),
      mTransferTimeoutMs(transferTimeoutMs) {
  mSession->Connection().SetTimeout(static_cast<int>(connectionTimeoutMs));
}

ServerSession_t::~ServerSession_t() = default;

updpc2::Responses_t ServerSession_t::PostUpdateRequestsNoProgress(const updpc2::Requests_t& requests,
                                                                  const thr::CancelRequested_t& /*cancel*/) {
  const xml::WildcardPtr_t root =
      net::PostXmlRequest(*mSession, FilePath() + PCUpdateServletName(), requests,
                          updpc2::Namespaces({L"upd", gcPcSchemaResource}), mTransferTimeoutMs);
  if (const auto* responses = dynamic_cast<const updpc2::Responses_t*>(root.Get())) return *responses;
  const std::wstring partNumber =
      requests.requests.empty() ? std::wstring() : requests.requests.front().partNumber.Value();
  const std::string answer = root.Get() != nullptr ? net::SerializeXml(*root.Get()) : std::string();
  BASE_THROW(InvalidResponse_t, partNumber, net::SerializeXml(requests), answer);
}

updunit3::Responses_t ServerSession_t::PostUpdateRequestsNoProgress(const updunit3::Requests_t& requests,
                                                                    const thr::CancelRequested_t& /*cancel*/) {
  const xml::WildcardPtr_t root =
      net::PostXmlRequest(*mSession, FilePath() + WebFetcherServletName(), requests,
                          updunit3::Namespaces({L"upd", gcUnitSchemaResource}), mTransferTimeoutMs);
  if (const auto* responses = dynamic_cast<const updunit3::Responses_t*>(root.Get())) return *responses;
  BASE_THROW(InvalidResponse_t, std::wstring(), std::string(), std::string());
}

}  // namespace upd

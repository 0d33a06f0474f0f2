/*
 * Sends the products' part numbers, transfer types and regions to the update service in one
 * request document and turns the answer into records. Callers enter through the free function,
 * which picks the installed service or, if there is none, the built-in client. The two share only
 * an atomic pointer, so installing a service needs no lock.
 */
#include "UPD_FirmwareUpdates.h"

#include <atomic>

#include "BASE_Exception.h"
#include "UPD_UnitSoftwareUpdate.h"

namespace upd_firmware_updates {

// The update service client itself.
class ServiceClient_t : public upd::FirmwareUpdateServiceIntf_t {
 public:
  std::vector<upd::UnitFirmwareUpdate_t> GetFirmwareUpdates(upd::ServerSession_t& server,
                                                            const std::vector<upd::UnitProduct_t>& products,
                                                            const thr::CancelRequested_t& cancel) override {
    xml::Vector_t<updunit3::Request_t> requests;
    for (const upd::UnitProduct_t& product : products) {
      // This must hold before front() is called below, which is undefined on an empty list.
      BASE_ASSERT(!product.RegionList().empty());
      // An empty part number breaks the pattern like any other: refused before sending.
      if (!product.HasPartNumber()) BASE_THROW(base::except::OutOfRange_t, std::wstring());
      // Only the id and the two version numbers of the first region go into the request; further
      // regions of the product are not sent.
      const upd::UnitRegion_t& first = product.RegionList().front();
      const upd::UnitRegion_t region(first.Id(), first.VersionMajor(), first.VersionMinor());
      xml::Vector_t<updunit3::Region_t> regions;
      regions.push_back(region.CreateRegion());
      requests.push_back(updunit3::Request_t(updunit3::PartNumber_t(product.PartNumber()),
                                             updunit3::TransferType_t(product.TransferType()), regions));
    }
    const updunit3::Responses_t answer = server.PostUpdateRequestsNoProgress(updunit3::Requests_t(requests), cancel);
    std::vector<upd::UnitFirmwareUpdate_t> records;
    // Each record gets the whole product list, because a Response is matched by what it names and
    // not by its position in the answer.
    for (const updunit3::Response_t& response : answer.responses) records.emplace_back(response, products);
    return records;
  }
};

ServiceClient_t gClient;
std::atomic<upd::FirmwareUpdateServiceIntf_t*> gService{nullptr};

}  // namespace upd_firmware_updates

namespace upd {

FirmwareUpdateServiceIntf_t::~FirmwareUpdateServiceIntf_t() = default;

void SetFirmwareUpdateService(FirmwareUpdateServiceIntf_t* service) { upd_firmware_updates::gService = service; }

std::vector<UnitFirmwareUpdate_t> GetFirmwareUpdates(ServerSession_t& server, const std::vector<UnitProduct_t>& products,
                                                     const thr::CancelRequested_t& cancel) {
  // The pointer is loaded once, so a change of service between the null test and the call cannot
  // leave a null here. A call under way stays with the service it loaded.
  FirmwareUpdateServiceIntf_t* service = upd_firmware_updates::gService.load();
  if (service == nullptr) service = &upd_firmware_updates::gClient;
  return service->GetFirmwareUpdates(server, products, cancel);
}

}  // namespace upd

#include "UPD_FirmwareUpdates.h"

#include <atomic>

#include "GLO_Exception.h"

namespace upd_firmware_updates {

// The service of a build without the update client: every check fails.
class UnavailableService_t : public upd::FirmwareUpdateServiceIntf_t {
 public:
  std::vector<upd::UnitFirmwareUpdate_t> GetFirmwareUpdates(upd::ServerSession_t&,
                                                            const std::vector<upd::UnitProduct_t>&,
                                                            const thr::CancelRequested_t&) override {
    BASE_THROW(glo::Exception_t, L"The update service client is not part of this build.");
  }
};

UnavailableService_t gUnavailable;
std::atomic<upd::FirmwareUpdateServiceIntf_t*> gService{nullptr};

}  // namespace upd_firmware_updates

namespace upd {

ServerSession_t::ServerSession_t() = default;

FirmwareUpdateServiceIntf_t::~FirmwareUpdateServiceIntf_t() = default;

void SetFirmwareUpdateService(FirmwareUpdateServiceIntf_t* service) { upd_firmware_updates::gService = service; }

std::vector<UnitFirmwareUpdate_t> GetFirmwareUpdates(ServerSession_t& server, const std::vector<UnitProduct_t>& products,
                                                     const thr::CancelRequested_t& cancel) {
  FirmwareUpdateServiceIntf_t* service = upd_firmware_updates::gService.load();
  if (service == nullptr) service = &upd_firmware_updates::gUnavailable;
  return service->GetFirmwareUpdates(server, products, cancel);
}

}  // namespace upd

// The software check of connected devices against the update service.
//
// GetFirmwareUpdates turns the products into one device Requests document (each product
// with its first region), posts it through the session and turns every Response into a
// record. Behind it stands one replaceable program-wide service, so that the camera
// code's tests can answer without a server; the built-in service is the real client.
#pragma once

#include <vector>

#include "UPD_ServerSession.h"
#include "UPD_Units.h"

namespace thr {
class CancelRequested_t;
}

namespace upd {

class FirmwareUpdateServiceIntf_t {
 public:
  virtual ~FirmwareUpdateServiceIntf_t();
  // The offers for the products, one record per Response in the order of the answer.
  // Throws the session's errors, base::except::OutOfRange_t for a part number outside its
  // pattern (before anything is sent) and upd::InvalidResponse_t for a Response that names
  // no product.
  virtual std::vector<UnitFirmwareUpdate_t> GetFirmwareUpdates(ServerSession_t& server,
                                                               const std::vector<UnitProduct_t>& products,
                                                               const thr::CancelRequested_t& cancel) = 0;
};

// Installs the program-wide service (nullptr puts the built-in one back). The service must
// outlive its installation. Thread-safe.
void SetFirmwareUpdateService(FirmwareUpdateServiceIntf_t* service);

// Asks the installed service. Every product needs at least one region.
std::vector<UnitFirmwareUpdate_t> GetFirmwareUpdates(ServerSession_t& server, const std::vector<UnitProduct_t>& products,
                                                     const thr::CancelRequested_t& cancel);

}  // namespace upd

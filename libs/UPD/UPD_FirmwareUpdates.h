// The software check against the update service: which newer software it offers for units.
//
// The service client belongs to the updates subsystem, which is not part of this tree yet.
// Callers go through GetFirmwareUpdates; behind it stands one replaceable program-wide
// service. Until the client exists, the installed service refuses every check with a
// glo::Exception_t, so that a check fails with its own log line and is tried again on the
// next occasion; tests install a fake.
#pragma once

#include <vector>

#include "UPD_Units.h"

namespace thr {
class CancelRequested_t;
}

namespace upd {

// A connection to the update service at the configured address. No traffic happens at
// construction.
class ServerSession_t {
 public:
  ServerSession_t();
};

class FirmwareUpdateServiceIntf_t {
 public:
  virtual ~FirmwareUpdateServiceIntf_t();
  // The updates offered for the units. Throws net::InvalidRequest_t, net::InvalidResponse_t
  // or another glo::Exception_t on failure.
  virtual std::vector<UnitFirmwareUpdate_t> GetFirmwareUpdates(ServerSession_t& server,
                                                               const std::vector<UnitProduct_t>& products,
                                                               const thr::CancelRequested_t& cancel) = 0;
};

// Installs the program-wide service (nullptr puts the built-in one back). The service must
// outlive its installation. Thread-safe.
void SetFirmwareUpdateService(FirmwareUpdateServiceIntf_t* service);

// Asks the installed service.
std::vector<UnitFirmwareUpdate_t> GetFirmwareUpdates(ServerSession_t& server, const std::vector<UnitProduct_t>& products,
                                                     const thr::CancelRequested_t& cancel);

}  // namespace upd

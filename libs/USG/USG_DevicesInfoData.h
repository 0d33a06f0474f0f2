// A device row of the usage database: a connected device as the usage data records it.
#pragma once

#include <string>

#include "USG_TableData.h"

namespace usg {

class DevicesInfoData_t : public TableData_t {
 public:
  DevicesInfoData_t() : TableData_t(DevicesInfoTable) {}
  DevicesInfoData_t(std::wstring deviceId, glo::Optional_t<std::wstring> deviceModel = {},
                    glo::Optional_t<std::wstring> softwareVersion = {}, glo::Optional_t<std::wstring> deviceInfo = {})
      : TableData_t(DevicesInfoTable),
        device_id(std::move(deviceId)),
        device_model(std::move(deviceModel)),
        software_version(std::move(softwareVersion)),
        device_info(std::move(deviceInfo)) {}

  // The device's identifier as recorded (a digest, never the device's own id).
  std::wstring device_id;
  glo::Optional_t<std::wstring> device_model;
  glo::Optional_t<std::wstring> software_version;
  glo::Optional_t<std::wstring> device_info;
};

}  // namespace usg

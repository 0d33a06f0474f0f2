// A device row of the usage database: a connected device as the usage data records it.
#pragma once

#include <optional>
#include <string>

namespace usg {

struct DevicesInfoData_t {
  DevicesInfoData_t(std::wstring deviceId, std::optional<std::wstring> model,
                    std::optional<std::wstring> softwareVersion, std::optional<std::wstring> partNumber)
      : deviceId(std::move(deviceId)),
        model(std::move(model)),
        softwareVersion(std::move(softwareVersion)),
        partNumber(std::move(partNumber)) {}

  // The device's identifier as recorded (a digest, never the device's own id).
  std::wstring deviceId;
  std::optional<std::wstring> model;
  std::optional<std::wstring> softwareVersion;
  std::optional<std::wstring> partNumber;
};

}  // namespace usg

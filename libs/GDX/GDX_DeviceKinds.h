// The kinds of device the device library finds, as far as the device lists tell them
// apart: a mass-storage unit with a readable description file, an MTP unit and the
// storage of an MTP unit shown as a removable medium, and the stored record of a device.
// Their construction and transfers come with the device library.
#pragma once

#include <cstdint>
#include <string>

#include "GDX_TalvexXmlDevice.h"
#include "GLO_Optional.h"
#include "impl/GDX_RemovableMedia.h"

namespace gdx {

// A mounted mass-storage unit with a readable description file.
class TalvexMassStorage_t : public TalvexXmlDevice_t {
 public:
  ~TalvexMassStorage_t() override;
};

// A unit reached over MTP.
class TalvexMtpDevice_t : public TalvexXmlDevice_t {
 public:
  ~TalvexMtpDevice_t() override;
  // The key of the unit's MTP transfer interface.
  virtual std::wstring MtpDeviceKey() const = 0;
};

// A storage of an MTP unit, shown as a removable medium.
class MtpRemovableMedia_t : public RemovableMedia_t {
 public:
  explicit MtpRemovableMedia_t(const std::wstring& displayName);
  ~MtpRemovableMedia_t() override;
  // The key of the MTP transfer interface of the unit that holds the storage.
  virtual std::wstring MtpDeviceKey() const = 0;
};

// A stored device record; this system reads such records but never makes them.
class DeviceDb_t {
 public:
  virtual ~DeviceDb_t();
  // How the device was connected; 1: a volume-based device.
  virtual int32_t ConnectionKind() const = 0;
  virtual glo::Optional_t<std::wstring> VolumePath() const = 0;
  virtual uint32_t UnitId() const = 0;
};

}  // namespace gdx

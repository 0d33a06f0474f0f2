// The kinds of device the device library finds, as far as the device lists tell them
// apart: a mass-storage unit with a readable description file, an MTP unit and the
// storage of an MTP unit shown as a removable medium, and the stored record of a device.
// Their construction and transfers come with the device library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GDX_TalvexXmlDevice.h"
#include "GLO_Optional.h"
#include "impl/GDX_RemovableMedia.h"

namespace gdx {

class TalvexDeviceFileFactoryIntf_t;

// A mounted mass-storage unit with a readable description file, or a folder mirroring one.
class TalvexMassStorage_t : public TalvexXmlDevice_t {
 public:
  // Parses the description file with the factory, classifies the model, and makes the
  // transfer over the root (which ends with "/") and the locations of the description.
  // An unparsable file throws InvalidTalvexDeviceFile_t, a file error win::Error_t.
  TalvexMassStorage_t(const std::wstring& root, const std::wstring& descriptionPath,
                      const TalvexDeviceFileFactoryIntf_t& factory);
  TalvexMassStorage_t(const TalvexMassStorage_t&) = delete;
  TalvexMassStorage_t& operator=(const TalvexMassStorage_t&) = delete;
  ~TalvexMassStorage_t() override;

  std::wstring XmlFilePath() const override;
  // The unit id of the description and the volume path.
  glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const override;
  // Makes the unit's output GPX file one second older than the file just sent at the path,
  // so that the unit's file reads as unread; true when it already has an unread file or the
  // output file is missing, false when the sent file is missing or the time was not set.
  bool EnsureFileIsMarkedUnread(const std::wstring& path) const override;
  // Not on this platform: a failed assertion.
  void ReceiveSonarRecording(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                             TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
                             const std::wstring& folder) override;

 protected:
  // For test doubles that answer the device operations themselves.
  TalvexMassStorage_t() = default;

 private:
  std::wstring mDescriptionPath;
  glo::Optional_t<unsigned int> mUnitId;
  glo::Optional_t<std::wstring> mVolumePath;
};

// A mirror of a unit in a folder of the computer, which a marker file ".talvex.hidden" at
// its root hides.
class ProxyTalvexMassStorage_t : public TalvexMassStorage_t {
 public:
  ProxyTalvexMassStorage_t(const std::wstring& root, const std::wstring& descriptionPath,
                           const TalvexDeviceFileFactoryIntf_t& factory);
  ~ProxyTalvexMassStorage_t() override;
  bool SupportsHideableIntf() const override;
  HideableIntf_t& GetHideableIntf() override;

 private:
  std::unique_ptr<HideableIntf_t> mHideable;
};

// The hide marker of a mass-storage unit, through the unit's transfer.
class MassStorageHidable_t : public HideableIntf_t {
 public:
  static constexpr const wchar_t* kMarker = L".talvex.hidden";
  explicit MassStorageHidable_t(TalvexMassStorage_t& device) : mDevice(&device) {}
  void SendHideFile() override;
  void RemoveHideFile() override;
  bool IsHidden() const override;

 private:
  TalvexMassStorage_t* mDevice;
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

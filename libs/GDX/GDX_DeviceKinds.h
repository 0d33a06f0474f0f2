// The kinds of device the device library finds, as far as the device lists tell them
// apart: a mass-storage unit with a readable description file, an MTP unit and the
// storage of an MTP unit shown as a removable medium, and the stored record of a device.
// Their construction and transfers come with the device library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GDX_InvalidXmlDevice.h"
#include "GDX_TalvexXmlDevice.h"
#include "GLO_AutoPtr.h"
#include "GLO_Optional.h"
#include "impl/GDX_RemovableMedia.h"

namespace gdx {

class MtpXfer_t;
class TalvexDeviceFileFactoryIntf_t;
class TalvexDeviceFileIntf_t;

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

// The internal storage of a unit reached over MTP whose description file parses: the
// described unit with its files reached through the storage's MTP transfer.
class TalvexMtpDevice_t : public TalvexXmlDevice_t {
 public:
  // Takes the transfer (left empty) and the parsed file; the factory is not used.
  TalvexMtpDevice_t(std::unique_ptr<MtpXfer_t>& transfer, glo::AutoPtr<TalvexDeviceFileIntf_t> file,
                    const TalvexDeviceFileFactoryIntf_t& factory);
  // A new transfer copied from the other's, the description file read again through the
  // factory (InvalidTalvexDeviceFile_t when it no longer parses).
  TalvexMtpDevice_t(const TalvexMtpDevice_t& other, const TalvexDeviceFileFactoryIntf_t& factory);
  ~TalvexMtpDevice_t() override;
  // The unit's PnP id: where a card storage of the same unit finds its parent.
  virtual std::wstring MtpDeviceKey() const;
  // The PnP id, "/" and the storage id.
  std::wstring UniqueId() const;
  const std::wstring& StorageObject() const;
  // The description file's display name, else its model description; no unit id added.
  std::wstring DisplayName() const override;
  std::wstring XmlFilePath() const override;
  bool EnsureFileIsMarkedUnread(const std::wstring& path) const override;
  // Does nothing.
  void ReceiveMapJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                            const std::wstring& path) override;
  glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const override;
  MtpXfer_t& Transfer() const { return *mMtpTransfer; }
  bool HasTransfer() const { return mMtpTransfer != nullptr; }

 protected:
  // For stand-ins of the tests: no transfer, no description file.
  TalvexMtpDevice_t();

 private:
  glo::Optional_t<unsigned int> mUnitId;
  glo::Optional_t<std::wstring> mVolume;
  glo::Optional_t<std::wstring> mUnset;
  std::wstring mPnpId;
  MtpXfer_t* mMtpTransfer = nullptr;
};

// The internal storage of an MTP unit whose description file does not parse.
class InvalidTalvexMtpDevice_t : public InvalidXmlDevice_t {
 public:
  InvalidTalvexMtpDevice_t(const std::wstring& productName, const std::wstring& partNumber,
                           std::unique_ptr<MtpXfer_t>& transfer);
  InvalidTalvexMtpDevice_t(const InvalidTalvexMtpDevice_t& other);
  ~InvalidTalvexMtpDevice_t() override;
  std::wstring UniqueId() const;
  // Deletes the description file from the unit.
  void RemoveTalvexDeviceFile();

 private:
  std::wstring mPnpId;
  std::wstring mProductName;
  MtpXfer_t* mMtpTransfer = nullptr;
};

// A storage of an MTP unit (a card, or an internal storage without description file),
// shown as a removable medium.
class MtpRemovableMedia_t : public RemovableMedia_t {
 public:
  MtpRemovableMedia_t(const std::wstring& productName, const std::wstring& displayName,
                      std::unique_ptr<MtpXfer_t>& transfer);
  MtpRemovableMedia_t(const MtpRemovableMedia_t& other);
  ~MtpRemovableMedia_t() override;
  // The PnP id of the unit that holds the storage.
  virtual std::wstring MtpDeviceKey() const;
  std::wstring ParentDevicePath() const override;
  std::wstring UniqueId() const;
  const std::wstring& StorageObject() const;
  // The removable medium's set without synchronised user data and fitness history.
  void InitCapabilities() override;
  // The medium's receive with the path's local mirror location as the working file.
  using RemovableMedia_t::ReceiveDatabase;
  void ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                       const std::wstring& path) override;
  // No fitness history is received from an MTP storage (the transfer-types form is the
  // device's, which asks this one with an empty map).
  using RemovableMedia_t::ReceiveFitnessDatabase;
  void ReceiveFitnessDatabase(gdb::Database_t& database, TrackFileMap_t& trackFiles, const XferTypes_t& types,
                              const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                              tui::MessageBoxIntf_t& messageBox) override;
  void ReceiveMapJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                            const std::wstring& path) override;
  MtpXfer_t* Transfer() const { return mMtpTransfer; }

 protected:
  // For stand-ins of the tests: no transfer.
  explicit MtpRemovableMedia_t(const std::wstring& displayName);

 private:
  std::wstring mPnpId;
  std::wstring mProductName;
  MtpXfer_t* mMtpTransfer = nullptr;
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

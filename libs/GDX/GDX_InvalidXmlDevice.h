// A unit whose description file exists but cannot be parsed: listed with its display name
// and the part number salvaged from the broken file, with only the file-level interfaces,
// which a derived class installs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GDX_Device.h"

namespace gdx {

class InvalidXmlDevice_t : public Device_t {
 public:
  InvalidXmlDevice_t(const std::wstring& displayName, const std::wstring& partNumber);
  // Copies the display name and the part number; the interfaces stay empty.
  InvalidXmlDevice_t(const InvalidXmlDevice_t& other);
  InvalidXmlDevice_t& operator=(const InvalidXmlDevice_t&) = delete;
  ~InvalidXmlDevice_t() override;

  std::wstring DisplayName() const override;
  int ModelType() const override;
  // Only software updates: {SendUpdates}.
  Capabilities_t Capabilities() const override;
  bool SupportsFileIntf() const override;
  bool SupportsFileLocationIntf() const override;
  DeviceXferIntf_t* GetFileXferIntf() override;
  FileLocationIntf_t* GetFileLocationIntf() override;
  const std::wstring& PartNumber() const { return mPartNumber; }
  // The image files of "Talvex", "Map" and ".System" (searched in that order, down to 50
  // levels), absolute.
  std::vector<std::wstring> MapLocations() const override;
  // The absolute path of the unit's root.
  std::wstring VolumePrefix() const;
  // Where the unit's software update goes: ".System/TUPDATE.TCD" when the unit has a
  // ".System" folder (its name in any case), else "Talvex/TUPDATE.TCD"; absolute.
  std::wstring LocationForUpdate() const;

 protected:
  // For derived classes that reach the unit's files.
  void SetFileXferIntf(std::unique_ptr<DeviceXferIntf_t> transfer);
  void SetFileLocationIntf(std::unique_ptr<FileLocationIntf_t> locations);

 private:
  std::wstring mDisplayName;
  std::wstring mPartNumber;
  std::unique_ptr<DeviceXferIntf_t> mTransfer;
  std::unique_ptr<FileLocationIntf_t> mLocations;
};

// A mounted mass-storage unit whose description file exists but cannot be parsed: the
// placeholder over the volume's transfer, named after the volume, with the part number
// salvaged from the broken file.
class InvalidMassStorage_t : public InvalidXmlDevice_t {
 public:
  InvalidMassStorage_t(const std::wstring& volumePath, const std::wstring& volumeName);
  ~InvalidMassStorage_t() override;
  // The volume prefix.
  std::wstring DevicePath() const override;
};

// The part number of a description file that cannot be parsed, read from the raw text of
// its first 2048 bytes: the text of the first <PartNumber> element inside the first <Model>
// element, trimmed of white space. Empty when the file cannot be opened, is too short to
// hold the four tags, or a tag is missing.
std::wstring PartNumberFromInvalidXml(const std::wstring& path);

}  // namespace gdx

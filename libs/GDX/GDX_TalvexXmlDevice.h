// A device described by its description file ("Talvex/TalvexDevice.xml" on a mass-storage
// unit): its model description and the files the description locates for a data type. It
// holds the parsed description file, the transfer that reaches the unit's files and the
// location provider; the derived unit (mass storage, MTP) installs them.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GDX_Device.h"
#include "GLO_SmartPtr.h"

namespace gdx {

class TalvexDeviceFileIntf_t;

class TalvexXmlDevice_t : public Device_t {
 public:
  // Model type 0, every holder empty.
  TalvexXmlDevice_t();
  // Keeps the model type; the holders and the display-name cache stay empty for the
  // derived class's copy to fill.
  TalvexXmlDevice_t(const TalvexXmlDevice_t& other);
  TalvexXmlDevice_t& operator=(const TalvexXmlDevice_t&) = delete;
  ~TalvexXmlDevice_t() override;

  // The unit's model description from the description file; empty without one.
  virtual std::wstring ModelDescription() const;
  // The absolute paths of the device's files that the description file locates for the
  // data type in the format, among the files of the transfer direction (1: files the unit
  // outputs), found by a recursive search of each location; the default folder stands for
  // a location without a folder. When nothing is found, one path from the first location
  // with the default name as file name. An undeclared data type gives no path.
  virtual std::vector<std::wstring> LocationsForXfer(const std::wstring& dataType, const std::wstring& format,
                                                     const std::wstring& defaultFolder, const std::wstring& defaultName,
                                                     int direction) const = 0;

  // The description file's display name; without one the model description, " (", the
  // unit-id word, a blank, the unit id and ")". Worked out once and kept.
  std::wstring DisplayName() const override;
  int ModelType() const override;
  // The map files the description locates (built-in, preinstalled and supplemental maps)
  // and those of "Talvex" and "Map", absolute, base maps left out.
  std::vector<std::wstring> MapLocations() const override;
  // The base-map files of the description that exist on the unit, absolute, upper-cased.
  std::vector<std::wstring> BaseMapLocations() const override;
  // The versions whose format the description lists for "Skyview" toward the unit.
  std::vector<int> SupportedJnxFileFormats() const override;
  bool SupportsFileIntf() const override;
  bool SupportsFileLocationIntf() const override;
  // The absolute, normalised places of the description from which files can be received.
  std::set<std::wstring> AllLocationsForReceiving() const;
  // Whether the file (relative to the root or absolute) lies at one of those places.
  bool IsReadableFilePath(const std::wstring& path) const;
  // The unit's output GPX file is older than its input file, or missing while the input
  // file exists; never for a unit that synchronises user data.
  bool HasUnreadFile() const;
  // The description file's capabilities against the known identifiers; empty without one.
  Capabilities_t Capabilities() const override;
  // The description file's unit id.
  uint32_t ReceiveUnitId() const override;
  DeviceXferIntf_t* GetFileXferIntf() override;
  FileLocationIntf_t* GetFileLocationIntf() override;
  // The transfer's absolute path of the unit's root; empty without a transfer.
  std::wstring VolumePrefix() const;
  // The volume prefix: where a card of the unit finds its parent.
  std::wstring DevicePath() const override;
  // The absolute path of the first location the description file gives for the data type
  // and file type in the direction, or an empty text.
  std::wstring LocationForXfer(const std::wstring& dataType, const std::wstring& fileType,
                               const std::wstring& defaultFolder, const std::wstring& defaultName,
                               XferDirection_t direction) const;
  // For the derived unit to answer: the path of its description file, and marking a file
  // the unit has not read yet. The base fails with base::except::Assert_t.
  virtual std::wstring XmlFilePath() const;
  virtual bool EnsureFileIsMarkedUnread(const std::wstring& path) const;

 protected:
  // Classifies the unit from its display name and model description and keeps the result
  // as the model type.
  void GetDeviceModelType();

  glo::SmartPtr_t<TalvexDeviceFileIntf_t> mDescriptionFile;
  std::unique_ptr<DeviceXferIntf_t> mTransfer;
  std::unique_ptr<FileLocationIntf_t> mLocations;
  std::wstring mDisplayName;

 private:
  uint32_t mModelType = 0;
  mutable std::set<std::wstring> mBaseMaps;
};

}  // namespace gdx

// A parsed description file of a unit ("Talvex/TalvexDevice.xml"): what the unit is, what
// it can do, and where on its volume it keeps each kind of data and its update files.
// Paths are relative to the volume root as the file gives them (percent-decoded where
// stated, not yet confined to the volume). Readers are shared through glo::SmartPtr_t
// and used by one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GDX_Device.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "IOA_ProductInventory.h"
#include "impl/GDX_MSTORExtensions.h"

namespace xml {
class Document_t;
}

namespace gdx {

// Data-type keyword -> the format identifiers the program handles for it.
using KnownIdentifiers_t = std::map<std::wstring, std::vector<std::wstring>>;

class TalvexDeviceFileIntf_t : public glo::RefCounter_t {
 public:
  ~TalvexDeviceFileIntf_t() override;

  // What the unit can do, derived from its data types; computed on the first call and
  // kept, whatever later calls pass.
  virtual const Capabilities_t& Capabilities(const KnownIdentifiers_t& knownIdentifiers) const = 0;
  // The version × 100 of the software with the part number: from the first update file
  // of that part number, else 0 (without MassStorageMode: the model's version when the
  // part number is the unit's own).
  virtual uint16_t CurrentVersion(const std::wstring& partNumber) const = 0;
  virtual glo::Optional_t<std::wstring> DisplayName() const = 0;
  // Writes the description file again with the display name; this reader keeps the
  // document it read.
  virtual void Rename(const std::wstring& name) = 0;
  virtual std::wstring LocationForUpdate(const std::wstring& partNumber, const std::wstring& defaultPath,
                                         const std::wstring& defaultFileName) const = 0;
  virtual std::vector<std::wstring> AllFilesForIdentifier(const std::wstring& identifier,
                                                          const std::wstring& defaultPath) const = 0;
  virtual std::vector<std::wstring> LocationForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                                    const std::wstring& defaultPath, const std::wstring& defaultBaseName,
                                                    XferDirection_t direction) const = 0;
  // Search patterns: "*" stands for the base name where the file gives none.
  virtual std::vector<std::wstring> LocationForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                                    const std::wstring& defaultPath, XferDirection_t direction) const = 0;
  // The first identifier of the list that yields a location gives the result.
  virtual std::vector<std::wstring> LocationForXfer(const std::wstring& dataType,
                                                    const std::vector<std::wstring>& identifiers,
                                                    const std::wstring& defaultPath, const std::wstring& defaultBaseName,
                                                    XferDirection_t direction) const = 0;
  virtual glo::Optional_t<std::wstring> ExternalLocationForXfer(const std::wstring& dataType,
                                                                const glo::Optional_t<std::wstring>& identifier,
                                                                XferDirection_t direction) const = 0;
  virtual std::set<std::wstring> AllLocationsForReceiving() const = 0;
  virtual glo::Optional_t<std::wstring> PartNumberForLocation(const std::wstring& folder,
                                                              const std::wstring& fileName) const = 0;
  virtual glo::Optional_t<std::wstring> LocationForPartNumber(const std::wstring& partNumber) const = 0;
  virtual std::wstring ModelDescription() const = 0;
  virtual uint16_t ModelVersion() const = 0;
  virtual std::wstring PartNumber() const = 0;
  virtual ioa::ProductInventory_t ProductInventory() const = 0;
  virtual uint32_t UnitId() const = 0;
  virtual std::vector<std::wstring> XferIdentifiers(const std::wstring& dataType, XferDirection_t direction) const = 0;
  virtual const xml::Document_t& XmlDeviceDocument() const = 0;
  virtual glo::Optional_t<std::wstring> PathForUpdateFilename(const std::wstring& fileName) const = 0;
  virtual glo::Optional_t<std::wstring> PartNumberForUpdateFilename(const std::wstring& fileName) const = 0;
  virtual glo::Optional_t<std::wstring> PathForDataType(const std::wstring& dataType,
                                                        const std::wstring& nameFragment) const = 0;
  virtual std::vector<std::wstring> UpdateFilePartNumbers() const = 0;
  virtual bool SupportsFileFormat(const std::wstring& dataType, XferDirection_t direction,
                                  const std::wstring& format) const = 0;
  virtual glo::Optional_t<mstorcm1::CustomMapsExtension_t> CustomMapsExtension() const = 0;
  virtual glo::Optional_t<mstordl1::LimitExtension_t> DeviceLimitsExtension() const = 0;
  virtual glo::Optional_t<mstordx2::DeviceExtension_t> DeviceExtension() const = 0;
};

}  // namespace gdx

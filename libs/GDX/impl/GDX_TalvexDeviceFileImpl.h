// What the readers of description-file versions 1 and 2 share: every answer, written once
// over the version's Device_t, with the few differences between the versions decided by
// the version number. TalvexDeviceFilev1_t and TalvexDeviceFilev2_t add how they read.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "XML_Document.h"
#include "impl/GDX_MSTORBindings.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx {

template <int Version>
class TalvexDeviceFileImpl_t : public TalvexDeviceFileIntf_t, public xml::Document_t {
 public:
  using Device_t = mstor::Device_t<Version>;

  ~TalvexDeviceFileImpl_t() override;

  const Capabilities_t& Capabilities(const KnownIdentifiers_t& knownIdentifiers) const override;
  uint16_t CurrentVersion(const std::wstring& partNumber) const override;
  glo::Optional_t<std::wstring> DisplayName() const override;
  void Rename(const std::wstring& name) override;
  std::wstring LocationForUpdate(const std::wstring& partNumber, const std::wstring& defaultPath,
                                 const std::wstring& defaultFileName) const override;
  std::vector<std::wstring> AllFilesForIdentifier(const std::wstring& identifier,
                                                  const std::wstring& defaultPath) const override;
  std::vector<std::wstring> LocationForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                            const std::wstring& defaultPath, const std::wstring& defaultBaseName,
                                            XferDirection_t direction) const override;
  std::vector<std::wstring> LocationForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                            const std::wstring& defaultPath, XferDirection_t direction) const override;
  std::vector<std::wstring> LocationForXfer(const std::wstring& dataType, const std::vector<std::wstring>& identifiers,
                                            const std::wstring& defaultPath, const std::wstring& defaultBaseName,
                                            XferDirection_t direction) const override;
  glo::Optional_t<std::wstring> ExternalLocationForXfer(const std::wstring& dataType,
                                                        const glo::Optional_t<std::wstring>& identifier,
                                                        XferDirection_t direction) const override;
  std::set<std::wstring> AllLocationsForReceiving() const override;
  glo::Optional_t<std::wstring> PartNumberForLocation(const std::wstring& folder,
                                                      const std::wstring& fileName) const override;
  glo::Optional_t<std::wstring> LocationForPartNumber(const std::wstring& partNumber) const override;
  std::wstring ModelDescription() const override;
  uint16_t ModelVersion() const override;
  std::wstring PartNumber() const override;
  ioa::ProductInventory_t ProductInventory() const override;
  uint32_t UnitId() const override;
  std::vector<std::wstring> XferIdentifiers(const std::wstring& dataType, XferDirection_t direction) const override;
  const xml::Document_t& XmlDeviceDocument() const override;
  glo::Optional_t<std::wstring> PathForUpdateFilename(const std::wstring& fileName) const override;
  glo::Optional_t<std::wstring> PartNumberForUpdateFilename(const std::wstring& fileName) const override;
  glo::Optional_t<std::wstring> PathForDataType(const std::wstring& dataType,
                                                const std::wstring& nameFragment) const override;
  std::vector<std::wstring> UpdateFilePartNumbers() const override;
  bool SupportsFileFormat(const std::wstring& dataType, XferDirection_t direction,
                          const std::wstring& format) const override;
  glo::Optional_t<mstorcm1::CustomMapsExtension_t> CustomMapsExtension() const override;
  glo::Optional_t<mstordl1::LimitExtension_t> DeviceLimitsExtension() const override;
  glo::Optional_t<mstordx2::DeviceExtension_t> DeviceExtension() const override;

  // Writes the device as the whole description file at the reader's path: serialised
  // first, then written beside the file and renamed over it, so that a failed write
  // leaves the previous file whole. Failures throw xml::Exception_t.
  void Write(const Device_t& device) const;

  const std::wstring& Path() const { return mPath; }

 protected:
  explicit TalvexDeviceFileImpl_t(const std::wstring& path);
  // Shares the document's root object and encoding.
  TalvexDeviceFileImpl_t(const xml::Document_t& document, const std::wstring& path);

  // The root, which must be this version's Device_t.
  const Device_t& Device() const;
  // Reads the file at the path with the namespaces; xml::Exception_t on failure.
  void ReadWith(const xml::NamespaceMap_t& namespaces);
  // A glo::CommunicationsError_t "Unsupported Schema" unless the root is this version's
  // Device_t.
  void CheckRoot() const;

 private:
  void RequireMassStorageMode(uint16_t line) const;
  // The data types the description declares: none without MassStorageMode, so that the
  // location and identifier queries of a bare description find no file and answer empty.
  const xml::Vector_t<mstor::DataType_t>& DataTypes() const;
  // Calls visit(file) for every File of the data types of that name (compared without
  // regard to case) that passes the direction test.
  template <class Visit>
  void ForEachFile(const std::wstring& dataType, XferDirection_t direction, Visit visit) const;

  std::wstring mPath;
  mutable Capabilities_t mCapabilities;
};

extern template class TalvexDeviceFileImpl_t<1>;
extern template class TalvexDeviceFileImpl_t<2>;

}  // namespace gdx

// The device layer reaches map image creation through gdx::MapServices(). These services
// answer CreateMapImage with mic::CreateMapImage and pass every other map service on to
// the services installed before them (the installed map products' services, or the
// defaults that answer unavailable).
#pragma once

#include "GDX_DeviceServices.h"

namespace mic {

class MapImageServices_t : public gdx::MapServicesIntf_t {
 public:
  // The services that answer the other map services; the caller keeps them alive.
  explicit MapImageServices_t(gdx::MapServicesIntf_t& others) : mOthers(others) {}

  glo::Optional_t<int> ProductDataFormat(uint32_t productId) override;
  bool FindFamily(uint16_t familyId, glo::Optional_t<std::wstring>& namedTrailsFile) override;
  bool IsOkToOverwriteMapSet(gdx::DeviceXferIntf_t& transfer, tui::MessageBoxIntf_t& messageBox,
                             const std::wstring& path) override;
  std::wstring NamedTrailDbPartNumber(const std::wstring& path) override;
  void CreateMapImage(tui::MessageBoxIntf_t& messageBox, gdx::TransferProgress_t& progress,
                      const thr::CancelRequested_t& cancel, mic::MapImagePhaseChangeIntf_t& phases,
                      const std::wstring& outputPath, gdb::Database_t& database, const std::wstring& deviceName,
                      const glo::Optional_t<unsigned long long>& freeSpace,
                      const glo::Optional_t<std::wstring>& namedTrailsPartNumber, bool elevationData,
                      bool entireDisk, bool omitNodFiles) override;
  void AddMapsInProductToDb(const tdb::Product_t& product, gdb::Database_t& selection) override;
  void AddMapsInPartialProductToDb(const tdb::Product_t& product, const std::set<unsigned int>& regionIds,
                                   gdb::Database_t& selection) override;
  bool SplitNMapDatabase(const gdb::Database_t& selection, const std::vector<unsigned long long>& limits,
                         std::vector<MapImagePiece_t>& pieces) override;
  unsigned long long AdditionalFilesSizeEstimate(const gdb::Database_t& selection, gdx::Device_t& device) override;

 private:
  gdx::MapServicesIntf_t& mOthers;
};

// Installs process-wide services over the map services installed now; once per process.
void InstallMapImageServices();

}  // namespace mic

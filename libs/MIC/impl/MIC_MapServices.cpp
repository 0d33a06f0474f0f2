#include "MIC_MapServices.h"

#include "MIC_CreateMapImage.h"
#include "MIC_MapImgDatabase.h"
#include "MIC_Split.h"
#include "THR_Progress.h"

namespace mic {

glo::Optional_t<int> MapImageServices_t::ProductDataFormat(uint32_t productId) {
  return mOthers.ProductDataFormat(productId);
}

bool MapImageServices_t::FindFamily(uint16_t familyId, glo::Optional_t<std::wstring>& namedTrailsFile) {
  return mOthers.FindFamily(familyId, namedTrailsFile);
}

bool MapImageServices_t::IsOkToOverwriteMapSet(gdx::DeviceXferIntf_t& transfer, tui::MessageBoxIntf_t& messageBox,
                                               const std::wstring& path) {
  return mOthers.IsOkToOverwriteMapSet(transfer, messageBox, path);
}

std::wstring MapImageServices_t::NamedTrailDbPartNumber(const std::wstring& path) {
  return mOthers.NamedTrailDbPartNumber(path);
}

void MapImageServices_t::CreateMapImage(tui::MessageBoxIntf_t& messageBox, gdx::TransferProgress_t& progress,
                                        const thr::CancelRequested_t& cancel, mic::MapImagePhaseChangeIntf_t& phases,
                                        const std::wstring& outputPath, gdb::Database_t& database,
                                        const std::wstring& deviceName,
                                        const glo::Optional_t<unsigned long long>& freeSpace,
                                        const glo::Optional_t<std::wstring>& namedTrailsPartNumber,
                                        bool elevationData, bool entireDisk, bool omitNodFiles) {
  mic::CreateMapImage(messageBox, progress, cancel, phases, outputPath, database, deviceName, freeSpace,
                      namedTrailsPartNumber, elevationData, entireDisk, omitNodFiles);
}

void MapImageServices_t::AddMapsInProductToDb(const tdb::Product_t& product, gdb::Database_t& selection) {
  mic::AddMapsInProductToDb(product, selection);
}

void MapImageServices_t::AddMapsInPartialProductToDb(const tdb::Product_t& product,
                                                     const std::set<unsigned int>& regionIds,
                                                     gdb::Database_t& selection) {
  mic::AddMapsInPartialProductToDb(product, regionIds, selection);
}

bool MapImageServices_t::SplitNMapDatabase(const gdb::Database_t& selection,
                                           const std::vector<unsigned long long>& limits,
                                           std::vector<MapImagePiece_t>& pieces) {
  pieces.clear();
  MapImgDatabases_t split;
  if (!mic::SplitNMapDatabase(selection, limits, split)) return false;
  for (MapImgDatabase_t& piece : split) pieces.push_back({piece.mSpaceIndex, piece.MapImgSize()});
  return true;
}

unsigned long long MapImageServices_t::AdditionalFilesSizeEstimate(const gdb::Database_t& selection,
                                                                   gdx::Device_t& device) {
  return mic::AdditionalFilesSizeEstimate(selection, device);
}

void InstallMapImageServices() {
  static MapImageServices_t services(gdx::MapServices());
  gdx::InstallMapServices(&services);
}

}  // namespace mic

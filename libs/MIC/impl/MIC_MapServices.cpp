#include "MIC_MapServices.h"

#include "MIC_CreateMapImage.h"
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

void InstallMapImageServices() {
  static MapImageServices_t services(gdx::MapServices());
  gdx::InstallMapServices(&services);
}

}  // namespace mic

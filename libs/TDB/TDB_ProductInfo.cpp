/*
 * Copies the values found for one product into its members and folds the two optional notice paths
 * into a single path paired with the code of its text encoding.
 */
#include "TDB_ProductInfo.h"

#include "WIN_Encoding.h"

namespace tdb {

ProductInfo_t::ProductInfo_t(const std::wstring& name_, const std::wstring& productFile_,
                             const std::wstring& baseMapFolder_, const std::wstring& productFolder_,
                             const std::vector<std::wstring>& startupLogos_,
                             const std::vector<std::wstring>& aboutLogos_,
                             const glo::Optional_t<std::wstring>& notice_,
                             const glo::Optional_t<std::wstring>& utf8Notice_, bool installedMapsFromFolder_,
                             DataFormat_t dataFormat_, InstallType_t installType_,
                             const glo::Optional_t<std::wstring>& mapLogosFolder_, bool installFlag_)
    : name(name_),
      productFile(productFile_),
      baseMapFolder(baseMapFolder_),
      productFolder(productFolder_),
      startupLogos(startupLogos_),
      aboutLogos(aboutLogos_),
      installedMapsFromFolder(installedMapsFromFolder_),
      dataFormat(dataFormat_),
      installType(installType_),
      mapLogosFolder(mapLogosFolder_),
      installFlag(installFlag_) {
  // The UTF-8 notice is tested first, so it wins when both are known. The encoding is kept with
  // the path because the path alone does not tell which of the two arguments it came from. With
  // neither known, notice stays unknown.
  if (utf8Notice_.IsKnown()) {
    notice = std::make_pair(utf8Notice_.Value(), static_cast<uint32_t>(win::Utf8Encoding()));
  } else if (notice_.IsKnown()) {
    notice = std::make_pair(notice_.Value(), static_cast<uint32_t>(win::SystemEncoding()));
  }
}

}  // namespace tdb

// What a bundle yields for one of its products: the installation of a product before its
// product file is read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GLO_Optional.h"
#include "TDB_Family.h"
#include "TDB_Types.h"

namespace tdb {

struct ProductInfo_t {
  // The notice is the UTF-8 notice when one is given, else the notice in the system
  // encoding, else none.
  ProductInfo_t(const std::wstring& name, const std::wstring& productFile, const std::wstring& baseMapFolder,
                const std::wstring& productFolder, const std::vector<std::wstring>& startupLogos,
                const std::vector<std::wstring>& aboutLogos, const glo::Optional_t<std::wstring>& notice,
                const glo::Optional_t<std::wstring>& utf8Notice, bool installedMapsFromFolder,
                DataFormat_t dataFormat, InstallType_t installType,
                const glo::Optional_t<std::wstring>& mapLogosFolder, bool installFlag);

  std::wstring name;
  std::wstring productFile;
  std::wstring baseMapFolder;
  std::wstring productFolder;
  std::vector<std::wstring> startupLogos;
  std::vector<std::wstring> aboutLogos;
  glo::Optional_t<std::pair<std::wstring, uint32_t>> notice;  // path, text encoding
  bool installedMapsFromFolder = false;
  DataFormat_t dataFormat = eDataFormatDefault;
  InstallType_t installType = eBundle;
  glo::Optional_t<std::wstring> mapLogosFolder;
  bool installFlag = false;
};

using Families_t = std::map<uint16_t, Family_t>;
using ProductInfos_t = std::map<uint32_t, ProductInfo_t>;

}  // namespace tdb

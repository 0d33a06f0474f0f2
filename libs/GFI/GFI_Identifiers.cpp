#include "GFI_Identifiers.h"

namespace gfi {

std::wstring const gcAllDataName = L"AllData.gdb";
std::wstring const gcFolderDataName = L"FolderData.gfi";

}  // namespace gfi

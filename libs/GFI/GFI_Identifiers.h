// The fixed identifiers of the collection library: the id of the root folder and of the
// all-data pseudo-list, and the names of the geodata file and the collection file.
#pragma once

#include <string>

namespace gfi {

// As a folder id the root folder My Collection; as a list id the whole geodata database.
inline constexpr int gcAllData = -1;

// "AllData.gdb", the geodata database file.
extern std::wstring const gcAllDataName;
// "FolderData.gfi", the collection file.
extern std::wstring const gcFolderDataName;

}  // namespace gfi

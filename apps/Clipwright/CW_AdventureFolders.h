// What the adventure library asks of the program at start: the versioned data folder
// under which the adventures folder lies.
#pragma once

#include <string>

namespace cw {

// The data store's folder of the running program version: the workspace followed by
// "Database/<major>.<minor>/".
std::wstring CurrentVersionPath();

// Gives the adventure library that folder.
void InstallAdventureProviders();

}  // namespace cw

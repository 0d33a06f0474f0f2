// What the adventure library asks of the program at start: the versioned data folder
// under which the adventures folder lies, and the data store that records the user's
// geocache visits.
#pragma once

#include <string>

namespace cw {

// The data store's folder of the running program version: the workspace followed by
// "Database/<major>.<minor>/".
std::wstring CurrentVersionPath();

// Gives the adventure library that folder and the data store.
void InstallAdventureProviders();

}  // namespace cw

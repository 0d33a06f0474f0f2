// What the adventure library asks of the program at start: the versioned data folder
// under which the adventures folder lies, the data store that records the user's geocache
// visits, and who is signed in to the online service.
#pragma once

#include <string>

namespace cw {

// The data store's folder of the running program version: the workspace followed by
// "Database/<major>.<minor>/".
std::wstring CurrentVersionPath();

// Gives the adventure library that folder, the data store, and the signed-in user's name
// from the login manager (unset until the manager is made once launching has finished).
void InstallAdventureProviders();

}  // namespace cw

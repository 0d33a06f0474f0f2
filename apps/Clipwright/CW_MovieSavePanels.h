// The panels in which the user names a finished movie (the export's folder, a saved copy of
// an upload's movie): the folder they open in.
#pragma once

#include <string>

namespace app {

// The folder such a panel opens in: the user's Videos folder when it exists, else the home
// folder (never the folder the program was started from). No trailing "/".
std::string MovieSavePanelFolder();

}  // namespace app

// The panels in which the user names a finished movie (the export's folder, a saved copy of
// an upload's movie): the folder they open in and the name they propose.
#pragma once

#include <string>

namespace app {

// The folder such a panel opens in: the user's Videos folder when it exists, else the home
// folder (never the folder the program was started from). No trailing "/".
std::string MovieSavePanelFolder();

// A project's name as a proposed file or folder name: each character that no file name can
// hold ("/", NUL) becomes "-", so that the name does not name a folder path; all else stays
// as the user wrote it.
std::wstring ProposedMovieFileName(const std::wstring& projectName);

}  // namespace app

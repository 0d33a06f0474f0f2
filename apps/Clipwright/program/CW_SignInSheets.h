// The program's sign-in sheets: the sign-in window of the OAuth client (a web view of its
// own profile, shown as a sheet over the main window) as the upload services ask for it.
#pragma once

namespace cw {

// Installs the maker of sign-in sheets for the upload services (CW_SignInSheet.h).
void InstallSignInSheets();

}  // namespace cw

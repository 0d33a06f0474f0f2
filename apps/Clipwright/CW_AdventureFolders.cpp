#include "CW_AdventureFolders.h"

#include "ADV_Utilities.h"
#include "BASE_System.h"
#include "GCS_LoginManager.h"
#include "GFI_AppDatabase.h"
#include "WIN_Workspace.h"

namespace cw {

std::wstring CurrentVersionPath() {
  std::wstring workspace = win::AppWorkspace();
  // A chosen workspace is kept as the user gave it, perhaps without its final "/".
  if (!workspace.empty() && workspace.back() != L'/') workspace += L'/';
  return workspace + L"Database/" +
         base::system::MajorMinorStringFromVersion(base::system::AppMetaData().Version()) + L"/";
}

void InstallAdventureProviders() {
  adv::InstallCurrentVersionPathProvider(&CurrentVersionPath);
  // The user's geocache visits live in the data store; it loads on the first question.
  adv::InstallAppDatabaseProvider([]() -> gdb::Database_t const* { return &gfi::AppDatabase().GeoDatabase(); });
  adv::InstallLoggedInUserProvider(&gcs::LoggedInUserName);
}

}  // namespace cw

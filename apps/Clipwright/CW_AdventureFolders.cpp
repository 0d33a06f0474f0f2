#include "CW_AdventureFolders.h"

#include "ADV_Utilities.h"
#include "BASE_System.h"
#include "GCS_LoginManager.h"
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
  adv::InstallLoggedInUserProvider(&gcs::LoggedInUserName);
}

}  // namespace cw

#include "TY_WebFetcherLauncher.h"

#include <atomic>
#include <string>

#include "AK_Alert.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace ty_web_fetcher_launcher {

class BuiltIn_t : public TYWebFetcherLauncher {};

BuiltIn_t gBuiltIn;
std::atomic<TYWebFetcherLauncher*> gLauncher{nullptr};

}  // namespace ty_web_fetcher_launcher

TYWebFetcherLauncher::~TYWebFetcherLauncher() = default;

void TYWebFetcherLauncher::startWebFetcherForUnitId(unsigned int unitId) {
  TYWebFetcherLauncher* launcher = ty_web_fetcher_launcher::gLauncher.load();
  (launcher != nullptr ? *launcher : static_cast<TYWebFetcherLauncher&>(ty_web_fetcher_launcher::gBuiltIn)).launch(unitId);
}

void TYWebFetcherLauncher::setSharedLauncher(TYWebFetcherLauncher* launcher) {
  ty_web_fetcher_launcher::gLauncher = launcher;
}

void TYWebFetcherLauncher::launch(unsigned int unitId) {
  win::Log(L"The device updater is not installed; it was asked for unit " + std::to_wstring(unitId) + L".");
  std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::Make();
  alert->setMessageText(win::ResourceString(L"Tessy", L"web_fetcher_not_installed", __FILE__, __LINE__));
  alert->setInformativeText(win::ResourceString(L"Tessy", L"web_fetcher_not_installed_info", __FILE__, __LINE__));
  alert->addButtonWithTitle(win::ResourceString(L"Tessy", L"ok", __FILE__, __LINE__));
  alert->runModal();
}

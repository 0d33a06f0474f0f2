#include "TY_AppUsageDBManager.h"

#include <atomic>
#include <mutex>

#include "USG_DevicesInfoData.h"
#include "WIN_SystemInfo.h"

namespace ty_app_usage_db_manager {

// The manager of a build without the usage database: usage collection is off.
class Off_t : public TYAppUsageDBManager {};

Off_t gOff;
std::atomic<TYAppUsageDBManager*> gManager{nullptr};
std::once_flag gReported;

}  // namespace ty_app_usage_db_manager

TYAppUsageDBManager::~TYAppUsageDBManager() = default;

TYAppUsageDBManager& TYAppUsageDBManager::sharedInstance() {
  TYAppUsageDBManager* manager = ty_app_usage_db_manager::gManager.load();
  return manager != nullptr ? *manager : ty_app_usage_db_manager::gOff;
}

void TYAppUsageDBManager::setSharedInstance(TYAppUsageDBManager* manager) {
  ty_app_usage_db_manager::gManager = manager;
}

void TYAppUsageDBManager::saveDeviceInfoData(const usg::DevicesInfoData_t&) {
  // Nothing of the row is written anywhere, not even to the log.
  std::call_once(ty_app_usage_db_manager::gReported,
                 [] { win::Log(L"Usage collection is off in this build: device rows are not stored."); });
}

void TYAppUsageDBManager::shutDown() {}

#include "GDB_ProfileManagerIntf.h"

#include <atomic>

#include "BASE_Exception.h"

namespace pro {

namespace gdb_profile_manager_intf {
// Installed once at start-up, read from the threads that read routes.
std::atomic<ProfileManagerIntf_t*> gInstalled{nullptr};
}  // namespace gdb_profile_manager_intf

ProfileManagerIntf_t& ProfileManager() {
  ProfileManagerIntf_t* manager = gdb_profile_manager_intf::gInstalled.load(std::memory_order_acquire);
  BASE_ASSERT(manager != nullptr);
  return *manager;
}

void InstallProfileManager(ProfileManagerIntf_t* manager) {
  gdb_profile_manager_intf::gInstalled.store(manager, std::memory_order_release);
}

}  // namespace pro

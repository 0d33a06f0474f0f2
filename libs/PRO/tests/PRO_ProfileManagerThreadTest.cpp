// A routing worker reading the preferences of every profile while the main thread creates,
// renames, hides and removes profiles (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Exception.h"
#include "PRO_RoutePreferenceDefaults.h"
#include "PRO_TestStore.h"

namespace pro_profile_manager_thread_test {

using Intf_t = gdb::RoutePreferencesIntf_t;

// Whether the values are all those of one activity's defaults: no half-made object.
bool IsADefaultSet(Intf_t const& p) {
  gdb::RoutePreferences_t const values(p);
  for (int type = 1; type <= 14; ++type) {
    if (values.Equals(pro::DefaultRoutePreferences(pro::ProfileVehicleType_t(type)))) return true;
  }
  return false;
}

// Notes whether every notification arrives on the thread that made the change.
class ThreadListener_t : public protest::RecordingListener_t {
 public:
  void ProfileAdded(int id) override { Note(); }
  void ProfileRemoved(int id) override { Note(); }
  void ProfileUpdated(int id) override { Note(); }
  void Note() {
    ++count;
    if (std::this_thread::get_id() != owner) ++foreign;
  }
  std::thread::id owner = std::this_thread::get_id();
  int count = 0;
  int foreign = 0;
};

TEST(ProManagerThreads, AWorkerReadsWholePreferencesWhileTheMainThreadChangesProfiles) {
  protest::ClearProfileStore();
  {
    protest::StartedManager_t manager;
    ThreadListener_t listener;
    manager->AddListener(&listener);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread worker([&] {
      while (!stop.load()) {
        for (int id : manager->ProfileIds()) {
          if (!manager->ProfileExists(id)) continue;
          std::shared_ptr<Intf_t> preferences;
          try {
            preferences = manager->SharedPreferences(id);
          } catch (base::except::OutOfRange_t const&) {
            continue;  // removed since it was listed
          }
          if (!IsADefaultSet(*preferences)) ++torn;
          ++reads;
        }
      }
    });
    while (reads.load() == 0) std::this_thread::yield();

    std::vector<int> alive;
    for (int round = 0; round < 120; ++round) {
      int const id = manager->CreateProfile(L"Round " + std::to_wstring(round), L"Hiking",
                                            pro::ProfileVehicleType_t(1 + round % 14));
      alive.push_back(id);
      manager->RenameProfile(id, L"Renamed " + std::to_wstring(round));
      if (round % 3 == 0) manager->HideProfile(id);
      if (round % 2 == 1) {
        // The largest id goes, and is handed out again by the next round.
        manager->RemoveProfile(alive.back());
        alive.pop_back();
      }
      if (round % 5 == 4 && !alive.empty()) {
        manager->RemoveProfile(alive.front());
        alive.erase(alive.begin());
      }
    }
    int const before = reads.load();
    while (reads.load() < before + 50) std::this_thread::yield();
    stop = true;
    worker.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(listener.count, 0);
    EXPECT_EQ(listener.foreign, 0);
    manager->RemoveListener(&listener);
  }
  protest::ClearProfileStore();
}

}  // namespace pro_profile_manager_thread_test

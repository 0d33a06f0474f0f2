#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "GDB_ImageBroadcaster.h"
#include "GDB_WaypointImages.h"

namespace {

using gdb::Symbol_t;

// Threads take, use and drop their own waypoint lists while another thread keeps clearing
// every thread's list. Under ThreadSanitizer this shows that the clear never touches a
// thread's holder or reference count without synchronisation.
TEST(GdbImageBroadcasterThreads, ClearingWhileOtherThreadsUseTheirLists) {
  gdb::ImageBroadcaster_t* broadcaster = gdb::ImageBroadcaster();
  std::atomic<bool> stop{false};
  std::atomic<int> lookups{0};
  std::vector<std::thread> users;
  for (int t = 0; t < 3; ++t) {
    users.emplace_back([&] {
      for (int round = 0; round < 6; ++round) {
        auto list = broadcaster->GetWaypointImageList();
        for (int symbol = 0; symbol <= 265; symbol += 5) {
          auto item = list->ImageItem(Symbol_t(symbol));
          if (item && item->Image().Width() == 16) ++lookups;
        }
        auto copy = list;  // taking and dropping references of one's own list
        copy = nullptr;
        EXPECT_EQ(broadcaster->GetDirectionImageList().GetImage(round)->Width(), 16);
      }
    });
  }
  std::thread clearer([&] {
    while (!stop.load()) {
      broadcaster->ResetWaypointImageList();
      std::this_thread::yield();
    }
  });
  for (auto& user : users) user.join();
  stop = true;
  clearer.join();
  EXPECT_EQ(lookups.load(), 3 * 6 * 54);
  broadcaster->ResetWaypointImageList();
}

}  // namespace

// Every check ends with one "UpdateCheckComplete" from the controller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "NOTIFICATION_Center.h"
#include "UPD_AutoUpdateController.h"

namespace upd_auto_update_controller_test {

// The second check is asked for straight after the first, while that one may still be running, and
// must bring its own completion instead of being merged with it or dropped.
TEST(AutoUpdateController, EachCheckPostsOneCompletion) {
  // The handler may run on another thread than this one, so what it writes is atomic. Both values
  // are declared outside the controller's scope and outlive it.
  std::atomic<int> completions{0};
  std::atomic<void*> sender{nullptr};
  // Lends nothing but its address, the key by which the handler is registered and later removed.
  int observer = 0;
  notification::DefaultCenter().AddObserver(cUpdateCheckComplete, &observer,
                                            [&](const notification::Center_t::InfoPtr_t& info) {
                                              sender = info->Sender();
                                              ++completions;
                                            });
  {
    UPDAutoUpdateController controller(nullptr, true);
    EXPECT_TRUE(controller.automatic());
    controller.checkForUpdates();
    controller.checkForUpdates();
  }  // the destructor waits for the running check
  EXPECT_EQ(completions.load(), 2);
  EXPECT_NE(sender.load(), nullptr);
  // The default center outlives the test and the handler holds references to locals, so it must be
  // gone before they are.
  notification::DefaultCenter().RemoveObserver(&observer);
}

}  // namespace upd_auto_update_controller_test

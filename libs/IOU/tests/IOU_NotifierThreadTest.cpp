// The attach and detach notices across threads: units plugged from another thread are heard
// on the notifier's own, a notifier destroyed while notices come hears nothing more, and the
// computer's bus starts and stops its watcher threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FND_RunLoop.h"
#include "IOU_Exception.h"
#include "IOU_FindDevices.h"
#include "IOU_Notifier.h"
#include "IOU_SimBus.h"

namespace iou_notifier_thread_test {

struct Heard_t {
  std::vector<std::string> attached;
  std::vector<std::string> detached;
  std::vector<std::thread::id> threads;
};

void HeardAttach(std::string path, void* user) {
  auto* heard = static_cast<Heard_t*>(user);
  heard->attached.push_back(path);
  heard->threads.push_back(std::this_thread::get_id());
}
void HeardDetach(std::string path, void* user) {
  auto* heard = static_cast<Heard_t*>(user);
  heard->detached.push_back(path);
  heard->threads.push_back(std::this_thread::get_id());
}

void SpinUntil(const std::function<bool()>& done) {
  fnd::RunLoop_t::Current().RunUntil(done, fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
}
void SpinFor(std::chrono::milliseconds span) { fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + span); }

TEST(IouNotifierThreads, AttachedUnitsAreReportedAtOnceAndLaterEventsOnTheNotifiersThread) {
  iou::sim::Bus_t bus;
  bus.Add("usb:1-1");
  bus.Add("usb:1-2");
  bus.Add("usb:1-3", 3, 1, 0x1234);
  Heard_t heard;
  iou::Notifier_t notifier(bus);
  notifier.SetDetachCallback(&HeardDetach, &heard);
  notifier.SetAttachCallback(&HeardAttach, &heard);
  EXPECT_EQ(heard.attached, (std::vector<std::string>{"usb:1-1", "usb:1-2"}));
  // Events from another thread arrive on the notifier's own.
  std::thread plugger([&bus] {
    bus.Add("usb:2-1", 7);  // the maker's, another product: reported
    bus.Add("usb:2-2", 3, 1, 0x1234);
    bus.Unplug("usb:2-2");  // another vendor's: reported as removed
    bus.Unplug("usb:1-1");
  });
  plugger.join();
  SpinUntil([&] { return heard.detached.size() == 2 && heard.attached.size() == 3; });
  EXPECT_EQ(heard.attached, (std::vector<std::string>{"usb:1-1", "usb:1-2", "usb:2-1"}));
  EXPECT_EQ(heard.detached, (std::vector<std::string>{"usb:2-2", "usb:1-1"}));
  for (std::thread::id id : heard.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(iou::FindAllTalvexDevices(bus), (std::vector<std::string>{"usb:1-2"}));
}

// Notices still under way from the plugging thread when a notifier goes reach neither its
// callbacks nor the user data freed with it (under a sanitizer a late one fails on the freed
// record); the notifiers made meanwhile hear the units of their own time.
TEST(IouNotifierThreads, ANotifierDestroyedWhileNoticesComeHearsNothingMore) {
  iou::sim::Bus_t bus;
  std::atomic<bool> stop{false};
  std::atomic<int> plugged{0};
  std::thread plugger([&] {
    for (int i = 0; !stop; ++i) {
      const std::string path = "usb:3-" + std::to_string(i);
      bus.Add(path);
      bus.Unplug(path);
      plugged = i + 1;
      // The bus keeps every unit it had: a slower pace keeps its list short.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  int heardSomething = 0;
  for (int round = 0; round < 40; ++round) {
    auto heard = std::make_unique<Heard_t>();
    {
      iou::Notifier_t notifier(bus);
      notifier.SetAttachCallback(&HeardAttach, heard.get());
      notifier.SetDetachCallback(&HeardDetach, heard.get());
      const int before = plugged;
      SpinUntil([&] { return plugged > before + 2 && !heard->detached.empty(); });
    }
    if (!heard->detached.empty()) ++heardSomething;
    heard.reset();
    // What was posted before the notifier went runs now, and must find it gone.
    SpinFor(std::chrono::milliseconds(2));
  }
  stop = true;
  plugger.join();
  SpinFor(std::chrono::milliseconds(20));
  EXPECT_EQ(heardSomething, 40);
}

// The computer's bus watches with a thread of its own per registration; they start and stop
// with the notifier, from two threads at once (each with its own run loop) and again. There
// is no USB bus here: the watchers hear nothing, and a system without hot-plug support
// refuses the registration.
TEST(IouNotifierThreads, TheComputersBusWatchersStartAndStopWithTheNotifier) {
  std::atomic<int> refused{0};
  auto rounds = [&refused] {
    for (int round = 0; round < 3; ++round) {
      Heard_t heard;
      try {
        iou::Notifier_t notifier;
        notifier.SetDetachCallback(&HeardDetach, &heard);
        notifier.SetAttachCallback(&HeardAttach, &heard);
        SpinFor(std::chrono::milliseconds(30));
      } catch (const iou::Exception_t&) {
        ++refused;
      }
      EXPECT_TRUE(heard.attached.empty());
    }
  };
  std::thread other(rounds);
  rounds();
  other.join();
  if (refused == 6) GTEST_SKIP() << "this system's USB library has no hot-plug support";
  EXPECT_EQ(refused, 0);
}

}  // namespace iou_notifier_thread_test

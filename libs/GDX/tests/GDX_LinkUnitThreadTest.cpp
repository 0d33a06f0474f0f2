// Two threads using one link-protocol unit: the unit lock serialises their transfers, so
// the simulated unit (which keeps no lock of its own) sees one session at a time. Run under
// ThreadSanitizer, an operation outside the lock shows as a race on the unit's state.
#include <gtest/gtest.h>

#include <thread>

#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDX_CapabilitiesFinder.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_LibraryServicesFixture.h"
#include "GDX_UsbGps.h"
#include "IOG_TrackPoint.h"
#include "IOU_SimBus.h"
#include "THR_Cancel.h"

namespace gdx_linkunitthreadtest {

using LinkUnitThreadTest = gdx_library_services_fixture::LibraryServicesTest_t;

TEST_F(LinkUnitThreadTest, TwoThreadsOnOneUnitAreSerialisedByTheUnitLock) {
  iou::sim::Bus_t bus;
  iou::sim::Unit_t& unit = bus.Add("usb:1-1");
  unit.protocols = std::vector<std::pair<char, uint16_t>>{{'L', 1}, {'A', 10}, {'A', 300}, {'D', 300}};
  for (int i = 0; i < 200; ++i) {
    iog::D300TrkPt_t point;
    point.latitude = 1000 * i;
    point.time = static_cast<uint32_t>(100 + i);
    point.newSegment = i == 0;
    const iol::Frame_t frame = point.ProduceFrame();
    unit.recordSets[6].push_back({frame.Id(), iou::sim::Bytes_t(frame.Bytes().begin(), frame.Bytes().end())});
  }
  gdx::UsbGps_t device("usb:1-1", gdx::GetAllCapabilitiesFinders(), bus);
  auto receive = [&](gdb::Database_t& database) {
    thr::CancelRequestedFunctor_t cancel;
    gdx::TransferProgress_t progress;
    gdx_fake::RecordingMessageBox_t messages;
    for (int round = 0; round < 3; ++round) {
      database.trk_clear();
      device.ReceiveDatabase(database, gdx::XferTypes_t(false, false, false, false, true), cancel, progress, messages);
    }
    EXPECT_TRUE(messages.asked.empty());
  };
  gdb::Database_t first(gdb::Name_t(L"first"), 10);
  gdb::Database_t second(gdb::Name_t(L"second"), 10);
  std::thread other([&] { receive(second); });
  receive(first);
  other.join();
  for (const gdb::Database_t* database : {&first, &second}) {
    ASSERT_NE(database->trk_begin(), database->trk_end());
    EXPECT_EQ(database->trk_begin()->second.PointCount(), 200u);
  }
}

}  // namespace gdx_linkunitthreadtest

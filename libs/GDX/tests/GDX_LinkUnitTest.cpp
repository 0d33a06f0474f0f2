// The link-protocol unit as a device, against the simulated unit on the simulated bus: its
// capabilities, the kinds it takes, the stamping and profiles of received data, the
// messages of failures, the progress adapter's texts and the USB unit finder.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Route.h"
#include "GDB_Track.h"
#include "GDX_CapabilitiesFinder.h"
#include "GDX_DeviceKinds.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_Finder.h"
#include "GDX_IOAProgressAdapter.h"
#include "GDX_LibraryServicesFixture.h"
#include "GDX_UsbGps.h"
#include "GLO_Exception.h"
#include "GLO_Time.h"
#include "GdbFakeProfileManager.h"
#include "IOA_Protocols.h"
#include "IOG_Makers.h"
#include "IOU_SimBus.h"
#include "THR_Cancel.h"
#include "TUI_ProgressDlg.h"
#include "WIN_ResourceString.h"

namespace gdx_linkunittest {

using Protocols_t = std::vector<std::pair<char, uint16_t>>;
using C = gdx::Capability_t;

// Converts a library record into the simulated bus's own frame type, so a test can queue it as
// something the unit sends.
iou::sim::Frame_t FrameOf(const iol::Packet_t& record) {
  const iol::Frame_t frame = record.ProduceFrame();
  return {frame.Id(), iou::sim::Bytes_t(frame.Bytes().begin(), frame.Bytes().end())};
}

// Builds the wire form of a waypoint with the library's own record maker. `transfer` is the
// protocol it travels under and `type` the D number of its layout. The second coordinate is fixed
// at 1000, as the tests vary the name and at most the latitude.
iou::sim::Frame_t Waypoint(ioa::Protocol_t transfer, uint16_t type, const std::wstring& name, int32_t lat) {
  std::unique_ptr<iog::Waypoint_t> record = iog::MakeWaypoint(transfer, {'D', type}, ioa::Protocols_t());
  gdb::Waypoint_t waypoint;
  waypoint.Position(geo::Position_t(lat, 1000));
  record->AcceptGdbWaypoint(gdb::WaypointId_t(gdb::Name_t(name)), waypoint);
  return FrameOf(*record);
}

gdx::Capabilities_t Found(std::initializer_list<ioa::Protocol_t> protocols) {
  // The seeded entry must be gone from the result; otherwise the exact set comparisons of the
  // callers fail.
  gdx::Capabilities_t capabilities = {C::SendPointAddressing};  // emptied first
  gdx::FindCapabilities(gdx::GetAllCapabilitiesFinders(), ioa::Protocols_t(protocols), capabilities);
  return capabilities;
}

gdb::Track_t OnePointTrack() {
  gdb::Track_t track;
  gdb::Trackpoint_t point;
  point.Position = geo::Position_t(5, 5);
  track.push_back(point, true);
  return track;
}

TEST(GdxCapabilitiesTest, ProtocolsGiveTheirCapabilities) {
  // Compressed maps without map installation give nothing; with it, all four map ones.
  EXPECT_EQ(Found({{'A', 916}}), gdx::Capabilities_t());
  EXPECT_EQ(Found({{'A', 900}, {'A', 916}}),
            (gdx::Capabilities_t{C::SendMaps, C::SendCompressedMaps, C::ReceiveMaps, C::MapInstallation}));
  // A400 with D400 adds no capability of its own; the result is that of the waypoint protocol.
  EXPECT_EQ(Found({{'A', 100}, {'D', 108}, {'A', 400}, {'D', 400}}),
            (gdx::Capabilities_t{C::SendWaypoints, C::ReceiveWaypoints}));
  EXPECT_EQ(Found({{'A', 301}, {'D', 310}, {'D', 301}}), (gdx::Capabilities_t{C::SendTracks, C::ReceiveTracks}));
}

// The dialog's calls, in order.
class RecordingDialog_t : public tui::ProgressDlgIntf_t {
 public:
  void Start() override { calls.push_back(L"start"); }
  // Keeps the latest text for each item, so a test sees what the dialog would show now and not its
  // history.
  void SetItemText(int item, const std::wstring& text) override { lines[item] = text; }
  void SetPercent(int value) override { percent = value; }
  void SetTitle(const std::wstring& text) override { title = text; }
  void SetBusy() override { calls.push_back(L"busy"); }
  void Done() override { calls.push_back(L"done"); }
  std::vector<std::wstring> calls;
  std::map<int, std::wstring> lines;
  std::wstring title;
  // -1 means that no percentage has been set yet, as distinct from 0 percent.
  int percent = -1;
};

// An adapter whose phases have run as long as the test says.
class TimedAdapter_t : public gdx::IOAProgressAdapter_t {
 public:
  using IOAProgressAdapter_t::IOAProgressAdapter_t;
  // Replaces the clock, so that the remaining-time texts follow from numbers the test sets, in
  // milliseconds.
  win::Duration_t PhaseElapsedTime() const override { return elapsed; }
  win::Duration_t elapsed = 0;
};

std::wstring Gdx(const wchar_t* key) { return win::ResourceString(L"gdx", key); }

TEST(GdxProgressAdapterTest, PhasesStatusAndFinish) {
  // Direction 0 has its own text, while 1 and 2 share one. Each case has a fresh dialog, so a line
  // left from the case before cannot pass the check.
  for (const auto& [direction, key] : std::vector<std::pair<int, const wchar_t*>>{
           {0, L"IDS_GDX_79"}, {1, L"IDS_GDX_80"}, {2, L"IDS_GDX_80"}}) {
    RecordingDialog_t dialog;
    gdx::IOAProgressAdapter_t adapter(dialog, direction, L"Unit");
    adapter.Phase(5, 10);
    EXPECT_EQ(dialog.lines[5881], Gdx(key)) << direction;
  }
  RecordingDialog_t dialog;
  TimedAdapter_t adapter(dialog, 1, L"Unit");
  EXPECT_EQ(dialog.calls.front(), L"start");
  EXPECT_EQ(dialog.title, win::ResourceString(L"gdx", L"IDS_GDX_83", "", 0, L"Unit"));
  adapter.Phase(9, 100);
  EXPECT_EQ(dialog.lines[5883], win::ResourceString(L"gdx", L"IDS_GDX_PERCENT_COMPLETE", "", 0, L"0"));
  // 50 of 100 done in 10000 ms leaves the other half at the same pace: 10 seconds, the
  // TimeSpan_t(10.0) in the expected text.
  adapter.elapsed = 10000;
  adapter.Increment(50);
  EXPECT_EQ(dialog.percent, 50);
  EXPECT_EQ(dialog.lines[5883], win::ResourceString(L"gdx", L"IDS_GDX_TIME_REMAINING", "", 0, L"50",
                                                     glo::TimeSpan_t(10.0).Duration(true)));
  // The estimate needs more than 5000 ms of running time. At exactly 5000 the line falls back to
  // the bare percentage, 50 + 1 = 51.
  adapter.elapsed = 5000;
  adapter.Increment(1);
  EXPECT_EQ(dialog.lines[5883], win::ResourceString(L"gdx", L"IDS_GDX_PERCENT_COMPLETE", "", 0, L"51"));
  // One millisecond later the estimate is back. By the same rule, 5001 ms for 52 percent leaves
  // about 4616 ms, so the test checks for the 52 and for a text other than the bare percentage,
  // not for an exact time.
  adapter.elapsed = 5001;
  adapter.Increment(1);
  EXPECT_NE(dialog.lines[5883].find(L"52"), std::wstring::npos);
  EXPECT_NE(dialog.lines[5883], win::ResourceString(L"gdx", L"IDS_GDX_PERCENT_COMPLETE", "", 0, L"52"));
  // This phase shows a fixed text and the busy state, even though half of its total is reported as
  // done.
  adapter.Phase(4, 10);
  adapter.Increment(5);
  EXPECT_EQ(dialog.lines[5883], Gdx(L"IDS_GDX_31"));
  EXPECT_EQ(dialog.calls.back(), L"busy");
  // Phase 16 ends the dialog: finished title, finished text, then Done().
  adapter.Phase(16, 0);
  EXPECT_EQ(dialog.title, Gdx(L"IDS_GDX_12"));
  EXPECT_EQ(dialog.lines[5882], Gdx(L"IDS_GDX_14"));
  EXPECT_EQ(dialog.calls.back(), L"done");
}

// Runs with the library's own device services from the base fixture, and puts a simulated bus and
// a fake profile manager beside them.
class GdxLinkUnitTest : public gdx_library_services_fixture::LibraryServicesTest_t {
 protected:
  // Plugs a unit into the bus and describes it. Call it before Device() for the same path. The
  // returned reference lets a test add record sets, hooks or failures afterwards.
  iou::sim::Unit_t& Unit(const Protocols_t& protocols, const std::string& path = "usb:1-1") {
    iou::sim::Unit_t& unit = mBus.Add(path);
    unit.protocols = protocols;
    unit.productId = 123;
    unit.descriptions = {"Trailmaster 60 Software Version 4.00"};
    return unit;
  }
  std::unique_ptr<gdx::UsbGps_t> Device(const std::string& path = "usb:1-1") {
    return std::make_unique<gdx::UsbGps_t>(path, gdx::GetAllCapabilitiesFinders(), mBus);
  }
  // Picks the commands out of all frames received: id 10 with two data bytes, low byte first, so
  // 06 00 gives 6. Frames of another id or length are left out, which is why an empty result still
  // allows for the opening exchange.
  std::vector<uint16_t> CommandsSent(const iou::sim::Unit_t& unit) const {
    std::vector<uint16_t> commands;
    for (const auto& frame : unit.received)
      if (frame.id == 10 && frame.data.size() == 2) commands.push_back(static_cast<uint16_t>(frame.data[0] | frame.data[1] << 8));
    return commands;
  }

  // Devices are given this bus when they are made, so it has to outlive them; the tests keep their
  // devices in locals.
  iou::sim::Bus_t mBus;
  gdb::Database_t mDatabase{gdb::Name_t(L"test"), 10};
  thr::CancelRequestedFunctor_t mCancel;
  gdx::TransferProgress_t mProgress;
  gdx_fake::RecordingMessageBox_t mMessages;
  gdbtest::FakeProfileManager_t mProfiles;
  // Declared after mProfiles and so destroyed before it: the installation ends while the manager
  // still exists.
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};
};

TEST_F(GdxLinkUnitTest, OpeningNamesTheUnitAndFindsItsCapabilities) {
  Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}, {'A', 400}, {'D', 400}});
  const std::unique_ptr<gdx::UsbGps_t> unit = Device();
  // The protocols account for the two waypoint capabilities. SendUpdates is added by the device
  // itself, as none of these protocols gives it in the capability search.
  EXPECT_EQ(unit->Capabilities(), (gdx::Capabilities_t{C::SendWaypoints, C::ReceiveWaypoints, C::SendUpdates}));
  EXPECT_EQ(unit->ModelDescription(), L"Trailmaster 60 Software Version 4.00");
  // Derived from the product id 123, padded to four digits.
  EXPECT_EQ(unit->PartNumber(), L"006-B0123-00");
  EXPECT_EQ(unit->UnitId(), 0x00C0FFEEu);
  EXPECT_EQ(unit->ModelType(), 8);
  // The display name drops the software version from the description and adds the unit id in
  // decimal, here 12648430.
  EXPECT_EQ(unit->DisplayName(),
            L"Trailmaster 60 (" + win::ResourceString(L"xfr", L"IDS_XFR_UNITID") + L" " + std::to_wstring(0x00C0FFEEu) + L")");
  EXPECT_EQ(gdx::TalvexPartNumberString(7), L"006-B0007-00");
  // Four digits is a minimum width: a five-digit id is written in full, not cut.
  EXPECT_EQ(gdx::TalvexPartNumberString(12345), L"006-B12345-00");
}

// Tracks are requested from a unit that lists no track protocol. The call ends with ExitThread_t,
// but without a message, a command to the unit or a change to the database.
TEST_F(GdxLinkUnitTest, KindsTheUnitLacksEndQuietly) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}});
  const std::unique_ptr<gdx::UsbGps_t> device = Device();
  EXPECT_THROW(device->ReceiveDatabase(mDatabase, gdx::XferTypes_t(false, false, false, false, true), mCancel,
                                       mProgress, mMessages),
               glo::ExitThread_t);
  EXPECT_TRUE(mMessages.asked.empty());
  EXPECT_TRUE(CommandsSent(unit).empty());
  EXPECT_EQ(mDatabase.trk_begin(), mDatabase.trk_end());
}

// Asks for proximity waypoints alone, from a unit that does list A400. No command goes out, yet
// the transfer finishes normally and its closing steps still run on the database.
TEST_F(GdxLinkUnitTest, ProximityWaypointsAloneTransferNothingAndStampTheTracks) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}, {'A', 400}, {'D', 400}});
  const gdb::TrackId_t key(gdb::Name_t(L"Old"), gdb::TrackType_t::Type_t(0));
  mDatabase.trk_insert(key, OnePointTrack());
  const std::unique_ptr<gdx::UsbGps_t> device = Device();
  device->ReceiveDatabase(mDatabase, gdx::XferTypes_t(false, false, true, false, false), mCancel, mProgress, mMessages);
  EXPECT_TRUE(CommandsSent(unit).empty());
  EXPECT_EQ(mProgress.Phase(), thr::TransferPhase_t(16));
  // This track was in the database before the call. It takes the unit's name and part number all
  // the same, since stamping covers the tracks present and not just those received.
  const gdb::Track_t& track = mDatabase.trk_find(key)->second;
  EXPECT_EQ(track.DeviceName().Value(), L"Trailmaster 60 Software Version 4.00");
  EXPECT_EQ(track.DevicePartNumber().Value(), L"006-B0123-00");
}

TEST_F(GdxLinkUnitTest, ReceivedRoutesAndAllOthersTakeTheCurrentProfile) {
  iou::sim::Unit_t& unit =
      Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 100}, {'A', 201}, {'D', 202}, {'D', 100}, {'D', 210}});
  const ioa::Protocol_t a201{'A', 201};
  iog::D202RteHdr_t header;
  header.identifier.SetText(L"Ride");
  // Record sets are keyed by the command that asks for them: 4 for routes, 6 for tracks, 7 for
  // waypoints. This route is a header and a single point.
  unit.recordSets[4] = {FrameOf(header), Waypoint(a201, 100, L"A", 10)};
  const gdb::WaypointId_t z(gdb::Name_t(L"Z"));
  mDatabase.wpt_insert(z, gdb::Waypoint_t());
  gdb::Route_t mine;
  // A route that exists before the transfer, to show below that it is given the profile too.
  mine.push_back(gdb::RouteWaypoint_t(z, gdb::Path_t()), gdb::Path_t(), true);
  gdb::RouteId_t mineKey(gdb::Name_t(L"Mine"));
  mDatabase.rte_insert(mineKey, mine);
  // Has to be set before the transfer, which applies the current profile as it finishes.
  mProfiles.CurrentProfile(3);
  Device()->ReceiveDatabase(mDatabase, gdx::XferTypes_t(false, false, false, true, false), mCancel, mProgress,
                            mMessages);
  std::vector<std::wstring> names;
  for (auto it = mDatabase.rte_begin(); it != mDatabase.rte_end(); ++it) {
    names.push_back(it->first.NameRef().Str());
    // Checked for both routes, the received "Ride" and the older "Mine".
    EXPECT_EQ(it->second.ProfileId(), 3);
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Mine", L"Ride"}));
}

// Waypoints, routes and tracks are requested together, and the route data is bad. What came before
// the failure stays in the database, and what would come after it is not requested.
TEST_F(GdxLinkUnitTest, AnUnreadableRouteShowsItsMessageAndKeepsTheWaypoints) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 100}, {'A', 200}, {'D', 201}, {'D', 100},
                                 {'A', 300}, {'D', 300}});
  unit.recordSets[7] = {Waypoint({'A', 100}, 100, L"KEPT", 10)};
  iog::D201RteHdr_t header;
  // This header carries its text in the comment, and the failure message uses it to tell the user
  // which route was at fault.
  header.comment.SetText(L"BAD");
  // Built as a valid record first and then damaged in its bytes, so the latitude is the one thing
  // wrong with it.
  iou::sim::Frame_t beyondPole = Waypoint({'A', 200}, 100, L"P", 10);
  // The latitude follows the six-character name, low byte first, in units where a quarter circle
  // is 0x40000000.
  beyondPole.data[6] = 0x01;
  beyondPole.data[7] = 0x00;
  beyondPole.data[8] = 0x00;
  beyondPole.data[9] = 0x70;  // latitude 0x70000001, beyond a pole
  unit.recordSets[4] = {FrameOf(header), beyondPole};
  // The unit could answer a track request with an empty set, so the missing command 6 below comes
  // from the device stopping and not from the unit lacking data.
  unit.recordSets[6] = {};
  EXPECT_THROW(Device()->ReceiveDatabase(mDatabase, gdx::XferTypes_t(false, true, false, true, true), mCancel,
                                         mProgress, mMessages),
               glo::ExitThread_t);
  ASSERT_EQ(mMessages.asked.size(), 1u);
  EXPECT_EQ(mMessages.asked[0].first, win::ResourceString(L"gdx", L"IDS_GDX_127", "", 0, L"BAD"));
  EXPECT_EQ(mMessages.asked[0].second, 0x30u);
  EXPECT_NE(mDatabase.wpt_find(gdb::WaypointId_t(gdb::Name_t(L"KEPT"))), mDatabase.wpt_end());
  const std::vector<uint16_t> commands = CommandsSent(unit);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 6), 0);  // the tracks were not asked for
}

TEST_F(GdxLinkUnitTest, InitialFixDataAndCategoryNames) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 101}, {'D', 120}});
  const std::unique_ptr<gdx::UsbGps_t> device = Device();
  // A unit that does not answer gives the default record.
  const ioa::InitFixData_t none = device->ReceiveInitFixData();
  EXPECT_EQ(none.Id(), 1501);
  EXPECT_EQ(none.first, 255);
  EXPECT_EQ(none.second, 255);
  EXPECT_EQ(none.value, 0xFFFF);
  unit.hook = [](iou::sim::Unit_t& self, const iou::sim::Frame_t& frame) {
    // The request is frame 10 with 84 02, low byte first, which is command 0x0284 or 644.
    if (frame.id != 10 || frame.data != iou::sim::Bytes_t{0x84, 0x02}) return false;
    // The reply holds two single bytes and then a 16-bit value, low byte first: 34 12 reads as
    // 0x1234.
    self.Send(1501, {1, 2, 0x34, 0x12});
    return true;
  };
  // Asked on the same device object, so the unanswered request before it has left the link usable.
  const ioa::InitFixData_t given = device->ReceiveInitFixData();
  EXPECT_EQ(given.first, 1);
  EXPECT_EQ(given.second, 2);
  EXPECT_EQ(given.value, 0x1234);
  // Hands all frames back to the simulated unit's own handling, which the category exchange
  // depends on.
  unit.hook = nullptr;
  // The category exchange on a progress dialog, from the unit, ending finished.
  unit.recordSets[121] = {};
  RecordingDialog_t dialog;
  device->ReceiveWaypointCategoryNames(dialog, mMessages, mCancel);
  EXPECT_EQ(dialog.title, Gdx(L"IDS_GDX_12"));
  EXPECT_EQ(dialog.lines[5882], Gdx(L"IDS_GDX_14"));
  EXPECT_EQ(dialog.calls.back(), L"done");
  // A unit that stops answering: the communications message, then a quiet end.
  unit.silent = true;
  // A unit that falls silent is an error here, while the initial fix request above turned a
  // missing answer into a default record.
  EXPECT_THROW(device->ReceiveWaypointCategoryNames(dialog, mMessages, mCancel), glo::ExitThread_t);
  ASSERT_EQ(mMessages.asked.size(), 1u);
  EXPECT_EQ(mMessages.asked[0].first, Gdx(L"IDS_GDX_94"));
  // The text speaks of the exchange with the unit, not of looking for devices.
  EXPECT_NE(mMessages.asked[0].first.find(L"communicating"), std::wstring::npos) << mMessages.asked[0].first;
}

TEST_F(GdxLinkUnitTest, TheFinderPassesOverAUnitThatTimesOutOrCannotBeReached) {
  gdx_fake::RecordingMessageBox_t box;
  {
    gdx::SmartDevices_t devices;
    // A bus without units gives an empty list, not an error or a message.
    gdx::UsbFinder_t(mBus).AppendSmartDevices(devices, box);
    EXPECT_TRUE(devices.empty());
  }
  // The first unit stays silent, or its transfers fail on the bus: the second one is still
  // listed, in both forms of the search, and nothing is shown.
  const std::vector<std::function<void(iou::sim::Unit_t&)>> failures = {
      [](iou::sim::Unit_t& unit) { unit.silent = true; },
      [](iou::sim::Unit_t& unit) { unit.writeResult = iou::gcUsbError; }};
  for (std::size_t i = 0; i < failures.size(); ++i) {
    SCOPED_TRACE(i);
    // The failure is set after the unit is described and before the search opens it. The broken
    // unit has the first path, so a search that gave up on it would miss the good one.
    failures[i](Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}}, "usb:1-1"));
    Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}}, "usb:1-2");
    gdx::SmartDevices_t devices;
    gdx::UsbFinder_t(mBus).AppendSmartDevices(devices, box);
    ASSERT_EQ(devices.size(), 1u);
    // The cast to a reference throws if the entry is of another device class, so this line checks
    // the type as well as the path.
    EXPECT_EQ(dynamic_cast<gdx::UsbGps_t&>(*devices[0]).LinkName(), "usb:1-2");
    gdx::Devices_t owned;
    // The second form of the search fills a different container and has to pass over the same unit
    // in the same way.
    gdx::UsbFinder_t(mBus).AppendDevices(owned, box);
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(dynamic_cast<gdx::UsbGps_t&>(*owned[0]).LinkName(), "usb:1-2");
    EXPECT_TRUE(box.asked.empty());
    // Both paths are used again in the next round and must be free for the new units.
    mBus.Unplug("usb:1-1");
    mBus.Unplug("usb:1-2");
  }
}

}  // namespace gdx_linkunittest

// The user-data channel against the simulated unit over the USB link: waypoints, proximity
// waypoints and category names, the records-count limit, cancelling, and track logs both
// ways. The unit's stored records are written by the record classes, whose bytes the
// record tests check against the generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_WaypointCategoryNames.h"
#include "GLO_Exception.h"
#include "IOG_Channel.h"
#include "IOG_ChannelFixture.h"
#include "IOG_D120WptCat.h"
#include "IOG_Exception.h"
#include "IOG_Makers.h"
#include "IOU_SimBus.h"
#include "IOU_UsbLink.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace iog_channeltest {

using iog_channelfixture::FrameOf;
using iog_channelfixture::Protocols_t;
using iog_channelfixture::Frames_t;


// Without a third argument the proximity is unknown, which is different from a known distance of
// zero.
gdb::Waypoint_t At(int32_t lat, int32_t lon, glo::Optional_t<double> proximity = glo::Optional_t<double>()) {
  gdb::Waypoint_t waypoint;
  waypoint.Position(geo::Position_t(lat, lon));
  waypoint.Proximity(proximity);
  return waypoint;
}

std::size_t WaypointCount(const gdb::Database_t& database) {
  std::size_t count = 0;
  for (auto it = database.wpt_begin(); it != database.wpt_end(); ++it) ++count;
  return count;
}

gdb::Trackpoint_t PointAt(int32_t lat, int32_t lon, bool newSegment = false) {
  gdb::Trackpoint_t point;
  point.Position = geo::Position_t(lat, lon);
  point.NewSegment = newSegment;
  return point;
}

// A progress reporter whose n-th increment cancels.
class CancellingProgress_t : public iog::TransferProgress_t {
 public:
  // The count is of calls to Increment, not of the units they add. With 1, the first call throws;
  // 0 would wrap round at the first decrement and not throw there.
  explicit CancellingProgress_t(unsigned after) : mAfter(after) {}
  void Increment(unsigned n) override {
    // The base class counts the record before the exception leaves, so the progress includes the
    // record at which the cancel happened.
    iog::TransferProgress_t::Increment(n);
    if (--mAfter == 0) BASE_THROW(glo::Terminate_t);
  }

 private:
  unsigned mAfter;
};

class IogChannelTest : public iog_channelfixture::ChannelFixture_t {
 protected:
  // The waypoint records of a transfer, made as the unit's data type makes them.
  static iou::sim::Frame_t Waypoint(ioa::Protocol_t transfer, uint16_t type, const std::wstring& name,
                                    const gdb::Waypoint_t& waypoint) {
    std::unique_ptr<iog::Waypoint_t> record = iog::MakeWaypoint(transfer, {'D', type}, ioa::Protocols_t());
    record->AcceptGdbWaypoint(gdb::WaypointId_t(gdb::Name_t(name)), waypoint);
    return FrameOf(*record);
  }
  static iou::sim::Frame_t Point(int32_t lat, uint32_t time, bool newSegment, uint16_t type = 301) {
    std::unique_ptr<iog::TrackPoint_t> record = iog::MakeTrackPoint({'D', type});
    // Latitude, longitude and time sit in a base shared by the track point types used here. The
    // cast is to a reference, so a type without that base would throw std::bad_cast and fail the
    // test.
    auto& fields = dynamic_cast<iog::D300Base_t&>(*record);
    fields.latitude = lat;
    fields.longitude = 1000;
    fields.time = time;
    // Latitude 0x7FFFFFFF stands for a point without a position. Such a record skips the round
    // trip below, so newSegment has no effect on it.
    if (lat != 0x7FFFFFFF) {
      // Through the geodata point, which sets the record's new-segment field.
      gdb::Trackpoint_t point;
      bool flag = false;
      // The fields set above must be in place first: this call copies them into the point, and the
      // next one writes them back together with the flag.
      record->ProduceGdbTrackPoint(point, flag);
      record->AcceptGdbTrackPoint(point, newSegment);
    }
    return FrameOf(*record);
  }
  static iou::sim::Frame_t Header(const std::string& name) {
    iog::D310TrkHdr_t header;
    header.identifier = name;
    return FrameOf(header);
  }
  std::vector<std::wstring> TrackNames() const {
    std::vector<std::wstring> names;
    for (auto it = mDatabase.trk_begin(); it != mDatabase.trk_end(); ++it) names.push_back(it->first.NameRef().Str());
    return names;
  }
  std::vector<uint16_t> CommandsSent(const iou::sim::Unit_t& unit) const {
    std::vector<uint16_t> commands;
    // A command is a frame with id 10 and two data bytes, low byte first: bytes 7 and 0 give 7.
    // Other received frames, such as the records sent to the unit, are passed over.
    for (const auto& frame : unit.received)
      if (frame.id == 10 && frame.data.size() == 2) commands.push_back(static_cast<uint16_t>(frame.data[0] | frame.data[1] << 8));
    return commands;
  }

};

// GATE is in both transfers with different distances, 250 and 5. The proximity transfer runs
// first, as the commands 3 and 7 show, and its 250 survives the later plain record. HOME comes
// only as a plain waypoint, so its 12 is discarded and the distance stays unknown, although D101
// has a field for it.
TEST_F(IogChannelTest, ProximityWaypointsComeFirstAndPlainWaypointsKeepNoDistance) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 101}, {'A', 400}, {'D', 400}});
  const ioa::Protocol_t a100{'A', 100}, a400{'A', 400};
  unit.recordSets[3] = {Waypoint(a400, 400, L"GATE", At(100, 200, glo::Optional_t<double>(250.0)))};
  unit.recordSets[7] = {Waypoint(a100, 101, L"GATE", At(100, 200, glo::Optional_t<double>(5.0))),
                        Waypoint(a100, 101, L"HOME", At(300, 400, glo::Optional_t<double>(12.0)))};
  Channel().GetAllWaypoints(mDatabase, mProgress);
  ASSERT_EQ(WaypointCount(mDatabase), 2u);
  const auto gate = mDatabase.wpt_find(gdb::WaypointId_t(gdb::Name_t(L"GATE")));
  ASSERT_NE(gate, mDatabase.wpt_end());
  EXPECT_EQ(gate->second.Proximity().Value(), 250.0);
  const auto home = mDatabase.wpt_find(gdb::WaypointId_t(gdb::Name_t(L"HOME")));
  ASSERT_NE(home, mDatabase.wpt_end());
  EXPECT_FALSE(home->second.Proximity().IsKnown());
  EXPECT_EQ(home->second.Position().Lat(), 300);
  EXPECT_EQ(CommandsSent(unit), (std::vector<uint16_t>{3, 7}));
  EXPECT_EQ(mProgress.Phase(), thr::TransferPhase_t(7));

  // Sent back: the proximity waypoint in both transfers, the other only as a waypoint.
  Channel().SendAllWaypoints(mDatabase, mProgress);
  // Only GATE has a proximity, so it alone goes into set 3, with packet id 19. Set 7 takes GATE
  // and HOME with id 35.
  ASSERT_EQ(unit.recordSets[3].size(), 1u);
  EXPECT_EQ(unit.recordSets[3][0].id, 19);
  ASSERT_EQ(unit.recordSets[7].size(), 2u);
  EXPECT_EQ(unit.recordSets[7][0].id, 35);
}

TEST_F(IogChannelTest, ACountOfZeroStartsThePhaseWithNothingToDo) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}});
  unit.recordSets[7] = {};
  // A phase and total left over from earlier work make the check meaningful: a transfer that
  // skipped an empty set altogether would leave the 99 standing.
  mProgress.Phase(thr::TransferPhase_t(1), 99);
  Channel().GetAllWaypoints(mDatabase, mProgress);
  EXPECT_EQ(mProgress.Phase(), thr::TransferPhase_t(7));
  EXPECT_EQ(mProgress.Total(), 0u);
  EXPECT_EQ(WaypointCount(mDatabase), 0u);
  // A database of map-feature waypoints only sends nothing, not even a count.
  mDatabase.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"MAP"), gdb::WaypointType_t(iog::WaypointType_t(8))), At(1, 2));
  // Taken before the new channel exists, so the frames of its identification are part of the
  // difference checked below.
  const std::size_t before = unit.received.size();
  Channel().SendAllWaypoints(mDatabase, mProgress);
  EXPECT_EQ(unit.received.size(), before + 2);  // the identification of the new channel only
}

// The unit offers 20 names for 16 local places. Progress is limited to 16 from the start, and the
// empty name at index 1 still counts as done even though it changes nothing.
TEST_F(IogChannelTest, CategoryNamesBeyondTheLocalOnesArePassedOver) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 101}, {'D', 120}});
  gdb::WaypointCategoryNames_t& names = gdb::WaypointCategoryNames();
  // The names belong to the whole program, not to this test, so they are saved here and put back
  // at the end. The saved list also supplies the expected value for the empty name.
  const std::vector<std::wstring> saved = names.CategoryNames();
  ASSERT_EQ(saved.size(), 16u);
  Frames_t records;
  for (int i = 0; i < 20; ++i) {
    iog::D120WptCat_t record;
    record.AcceptWaypointCategoryName(i == 1 ? std::wstring() : L"Category name no " + std::to_wstring(i));
    records.push_back(FrameOf(record));
  }
  unit.recordSets[121] = records;
  Channel().GetWaypointCategoryNames(mProgress);
  const std::vector<std::wstring> got = names.CategoryNames();
  EXPECT_EQ(mProgress.Total(), 16u);
  EXPECT_EQ(mProgress.Completed(), 16u);
  // "Category name no 0" has 18 characters, and the cut at 16 removes the space and the digit.
  // That is why index 15 is expected to have the same text as index 0.
  EXPECT_EQ(got[0], L"Category name no");  // cut to 16 characters
  EXPECT_EQ(got[1], saved[1]);              // an empty name leaves the local one
  EXPECT_EQ(got[15], L"Category name no");
  // Sending sends all 16 whole.
  Channel().SendAllWaypoints(mDatabase, mProgress);
  ASSERT_EQ(unit.recordSets[121].size(), 16u);
  EXPECT_EQ(unit.recordSets[121][1].id, 152);
  for (std::size_t i = 0; i < saved.size(); ++i) names.SetCategoryName(i, saved[i]);
}

TEST_F(IogChannelTest, TooManyRecordsFailBeforeAnythingIsSent) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 300}, {'D', 300}});
  gdb::Track_t track;
  // 65536 is one more than a 16-bit count can hold. A300 has no header record, so the points alone
  // exceed the limit.
  for (uint32_t i = 0; i < 65536; ++i) track.push_back(PointAt(1, 2), true);
  mDatabase.trk_insert(gdb::TrackId_t(gdb::Name_t(L"Long"), gdb::TrackType_t::Type_t(0)), track);
  // The channel is made before the frames are counted, because opening it already sends some.
  // After that, a refused transfer must add none: the count is checked before the first frame goes
  // out.
  iog::Channel_t& channel = Channel();
  const std::size_t before = unit.received.size();
  try {
    channel.SendTracks(mDatabase, mProgress);
    ADD_FAILURE();
  } catch (const iog::SendLimitExceeded_t& e) {
    EXPECT_EQ(e.Message(), win::ResourceString(L"gdb", L"IDS_GDB_497"));
  }
  EXPECT_EQ(unit.received.size(), before);
}

TEST_F(IogChannelTest, ACancelSendsTheAbortCommandAndThrowsOn) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 100}});
  unit.recordSets[7] = {Waypoint({'A', 100}, 100, L"ONE", At(1, 2)), Waypoint({'A', 100}, 100, L"TWO", At(3, 4))};
  // The first call below throws before any record arrives, so it does not use up the single
  // increment. The second call therefore cancels on its first record.
  CancellingProgress_t progress(1);
  iog::Channel_t& channel = Channel();
  mCancel.Set();
  EXPECT_THROW(channel.GetAllWaypoints(mDatabase, progress), glo::Terminate_t);  // the delay between transfers
  EXPECT_TRUE(CommandsSent(unit).empty());
  mCancel.Clear();
  EXPECT_THROW(channel.GetAllWaypoints(mDatabase, progress), glo::Terminate_t);
  // Command 7 asks for the waypoints and 0 aborts the transfer. The channel sends the abort before
  // it lets the exception go on to the caller.
  EXPECT_EQ(CommandsSent(unit), (std::vector<uint16_t>{7, 0}));
  // This cancel came from the progress reporter, and the transfer leaves the cancel flag itself
  // unset.
  EXPECT_FALSE(mCancel());
  // ONE was stored before its increment threw, and TWO was never stored.
  EXPECT_EQ(WaypointCount(mDatabase), 1u);  // what came before the cancel stays
}

// A true flag opens a new track, so the points divide as 1-2, 3 and 4-5. An A300 log has no names,
// so each track gets the program's default name with a running number.
TEST_F(IogChannelTest, AnA300LogBecomesOneTrackPerSegment) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 300}, {'D', 301}});
  unit.recordSets[6] = {Point(1, 10, true), Point(2, 11, false), Point(3, 12, true), Point(4, 13, true),
                        Point(5, 14, false)};
  Channel().GetTracks(mDatabase, mProgress);
  const std::wstring base = win::ResourceString(L"gdb", L"IDS_GDB_477");
  EXPECT_EQ(TrackNames(), (std::vector<std::wstring>{base + L" 001", base + L" 002", base + L" 003"}));
  EXPECT_EQ(mProgress.Phase(), thr::TransferPhase_t(9));
  EXPECT_EQ(mProgress.Completed(), 5u);
  // Sent back: one flag per track, on its first point.
  Channel().SendTracks(mDatabase, mProgress);
  const Frames_t& sent = unit.recordSets[6];
  ASSERT_EQ(sent.size(), 5u);
  std::vector<int> flags;
  // The new-segment flag is the last byte of a D301 record. Tracks of 2, 1 and 2 points give 1, 0,
  // then 1, then 1, 0.
  for (const auto& frame : sent) flags.push_back(frame.data.back());
  EXPECT_EQ(flags, (std::vector<int>{1, 0, 1, 1, 0}));
}

// The header's name goes to the first piece and numbered names to those after it. If Ride is
// already taken, the first piece moves on to Ride 001 and the second to Ride 002. The header Empty
// has no points and leaves no track.
TEST_F(IogChannelTest, A301PiecesAreNumberedAfterTheHeaderAndMadeUnique) {
  struct Row_t {
    bool existing;
    std::vector<std::wstring> names;
  };
  for (const Row_t& row : {Row_t{true, {L"Ride", L"Ride 001", L"Ride 002"}}, Row_t{false, {L"Ride", L"Ride 001"}}}) {
    iou::sim::Bus_t bus;
    iou::sim::Unit_t& unit = bus.Add("usb:1-1");
    unit.protocols = Protocols_t{{'L', 1}, {'A', 10}, {'A', 301}, {'D', 310}, {'D', 301}};
    // A header without points, then Ride of two segments whose first point flags a segment.
    unit.recordSets[6] = {Header("Empty"), Header("Ride"), Point(1, 10, true), Point(2, 11, false),
                          Point(3, 12, true), Point(4, 13, false)};
    gdb::Database_t database(gdb::Name_t(L"test"), 10);
    if (row.existing) database.trk_insert(gdb::TrackId_t(gdb::Name_t(L"Ride"), gdb::TrackType_t::Type_t(0)), gdb::Track_t());
    iou::UsbLink_t link(mCancel, bus, "usb:1-1", 3000);
    iog::Channel_t channel(link);
    channel.GetTracks(database, mProgress);
    std::vector<std::wstring> names;
    for (auto it = database.trk_begin(); it != database.trk_end(); ++it) {
      names.push_back(it->first.NameRef().Str());
      // The track that was there before has no points and has to stay as it was, so the check for
      // two points leaves it out.
      if (it->first.NameRef().Str() != L"Ride" || !row.existing) { EXPECT_EQ(it->second.PointCount(), 2u); }
    }
    EXPECT_EQ(names, row.names) << row.existing;
  }
}

TEST_F(IogChannelTest, A302KeepsPiecesWholeOverPointsWithoutAPositionAndSendsWithA301Never) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 302}, {'D', 312}, {'D', 304}});
  iog::D312TrkHdr_t header;
  header.identifier = "Run";
  // The middle point has no position. It is dropped, but it does not split the run, so one track
  // with the points at latitudes 1 and 3 remains.
  unit.recordSets[6] = {FrameOf(header), Point(1, 10, false, 304), Point(0x7FFFFFFF, 11, false, 304),
                        Point(3, 12, false, 304)};
  Channel().GetTracks(mDatabase, mProgress);
  ASSERT_EQ(TrackNames(), (std::vector<std::wstring>{L"Run"}));
  EXPECT_EQ(mDatabase.trk_begin()->second.PointCount(), 2u);
  // A302 tracks are never sent.
  const std::size_t before = unit.received.size();
  Channel().SendTracks(mDatabase, mProgress);
  // The two frames are the new channel's identification, as in the test for a count of zero; no
  // track data follows them.
  EXPECT_EQ(unit.received.size(), before + 2);
}

TEST_F(IogChannelTest, A301SendsAHeaderPerTrackAndItsPoints) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 301}, {'D', 310}, {'D', 301}});
  gdb::Track_t two;
  two.push_back(PointAt(1, 2), true);
  // This point is marked as the start of a new segment in the database, yet it is sent with flag 0
  // below: when sending, only a track's first point gets the flag.
  two.push_back(PointAt(3, 4, true), true);
  mDatabase.trk_insert(gdb::TrackId_t(gdb::Name_t(L"Two"), gdb::TrackType_t::Type_t(0)), two);
  mDatabase.trk_insert(gdb::TrackId_t(gdb::Name_t(L"Void"), gdb::TrackType_t::Type_t(0)), gdb::Track_t());
  Channel().SendTracks(mDatabase, mProgress);
  const Frames_t& sent = unit.recordSets[6];
  std::vector<uint16_t> ids;
  for (const auto& frame : sent) ids.push_back(frame.id);
  // Two goes as header 99 and two points 34, while Void has no points and still gets its header.
  // That makes the total of 4 records.
  EXPECT_EQ(ids, (std::vector<uint16_t>{99, 34, 34, 99}));
  EXPECT_EQ(sent[1].data.back(), 1);
  EXPECT_EQ(sent[2].data.back(), 0);
  EXPECT_EQ(mProgress.Total(), 4u);
}

TEST_F(IogChannelTest, TheMapListFileIsFetchedOrItsAbsenceCompletesTheProgress) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}});
  tlx::test::TempFolder_t folder;
  const std::string path = (folder.Path() / "maps.pvn").string();
  iog::Channel_t& channel = Channel();
  // A total of 5 gives the missing file something to complete: the channel fills the progress up
  // instead of throwing. The same channel then has to be able to fetch the file once the unit has
  // it.
  mProgress.Phase(thr::TransferPhase_t(13), 5);
  channel.GetMaps(base::string::FromUtf8(path), mProgress);
  EXPECT_EQ(mProgress.Completed(), 5u);
  iou::sim::Bytes_t list(600);
  // The values go 0, 7, 14 and so on, modulo 256, so neighbouring bytes differ and a lost or
  // repeated byte shows in the comparison.
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = static_cast<unsigned char>(i * 7);
  unit.files["PLOTVANE.PVN"] = list;
  channel.GetMaps(base::string::FromUtf8(path), mProgress);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument matter: without them the line would declare a
  // function instead of reading the file.
  const iou::sim::Bytes_t got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, list);
}

}  // namespace iog_channeltest

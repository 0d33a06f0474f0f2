// Undo and redo against a plain model: random scripts of edits (waypoints, photos, tracks,
// routes, overlays, metadata) on an adventure that the manager holds; after every step
// the adventure's state is kept as text, undoing
// everything walks the states back to the start and redoing everything forward to the
// end, and the metadata files written at the start and after the full undo are equal.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_Manager.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "AdvTestItems.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "TLX_TestFolder.h"

namespace adv::undoscripttest {

using adv_test_items::TrackKey;

// Lays the points in a straight line at one longitude, 1000 latitude units apart, the first one at
// the base plus offset. TrackOf(50, 0) covers 0 to 49000 above the base and TrackOf(5, 40000)
// covers 40000 to 44000. Zero points give an empty track.
gdb::Track_t TrackOf(int points, int offset) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(536870912 + offset + i * 1000, 134217728);
    track.push_back(point);
  }
  return track;
}

// Everything a step may change, as text.
std::wstring State(Adventure_t const& a) {
  // Distance is not part of this text, so a test that cares about it has to compare it separately.
  // A new kind of edit needs its field added here, or the script below takes the edit for a step
  // that changed nothing.
  std::wstring text = a.Metadata().Title() + L"|" + a.Metadata().Description() + L"|" + a.Metadata().Type() + L"|" +
                      std::to_wstring(a.Metadata().Difficulty()) + L"|" + a.Metadata().MainTrackId().Name().Str() +
                      L"|" + (a.IsDeleted() ? L"deleted" : L"live") + L"|" +
                      (a.Metadata().CoverPhotoId().IsKnown() ? a.Metadata().CoverPhotoId().Value().Name().Str() : L"-");
  for (std::wstring const& tag : a.Metadata().Tags()) text += L"|tag " + tag;
  gdb::Database_t const& db = a.Database();
  // Entries are written in the order the database walks them, so the text differs when the order
  // changes as well as when the contents do.
  for (auto w = db.wpt_begin(); w != db.wpt_end(); ++w) {
    text += L"|wpt " + w->first.Name().Str() + L" " + std::to_wstring(w->first.Type().Type()) + L" " +
            std::to_wstring(w->second.Position().Lat()) + L"," + std::to_wstring(w->second.Position().Lon());
  }
  for (auto t = db.trk_begin(); t != db.trk_end(); ++t) {
    // A track contributes its name and point count, not its positions.
    text += L"|trk " + t->first.Name().Str() + L" " + std::to_wstring(t->second.PointCount());
  }
  for (auto r = db.rte_begin(); r != db.rte_end(); ++r) {
    text += L"|rte " + r->first.Name().Str();
    for (auto via = r->second.via_begin(); via != r->second.via_end(); ++via) {
      // The cast drops the fraction, so the text holds the path length in whole units.
      text += L" " + via->via.WaypointId().Name().Str() + L":" + std::to_wstring(static_cast<long>(via->via.Path().Length()));
    }
  }
  for (auto k = db.kovl_begin(); k != db.kovl_end(); ++k) {
    text += L"|kovl " + k->first.Name().Str() + L" " + std::to_wstring(k->second.DrawOrder());
  }
  for (auto j = db.jovl_begin(); j != db.jovl_end(); ++j) {
    text += L"|jovl " + j->first.Name().Str() + L" " + std::to_wstring(j->second.DownloadState());
  }
  // The waypoint order is read from the adventure and not from the database, so an undo has to
  // bring back both for the text to match.
  for (WaypointOrderItem_t const& item : a.WaypointOrder().get<WaypointOrderByIndexTag_t>()) {
    text += L"|order " + std::to_wstring(item.mOrder) + L" " + item.mWptId.Name().Str();
  }
  return text;
}

// Copies the stream buffer byte by byte, white space included, so that two files can be compared
// exactly. A file that does not open reads as an empty string.
std::string Read(std::wstring const& path) {
  std::ifstream in(base::string::ToUtf8(path));
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AdvUndoScript : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring const data = mFolder.PathOf("data");
    // The lambda keeps its own copy of the path because it is called after SetUp has returned.
    InstallCurrentVersionPathProvider([data] { return data; });
    Manager().Clear();
  }
  void TearDown() override {
    // The manager is emptied while the path provider is still installed. The folder itself is a
    // member and outlives TearDown.
    Manager().Clear();
    InstallCurrentVersionPathProvider(nullptr);
  }
  tlx::test::TempFolder_t mFolder{"adv_undo_"};
};

TEST_F(AdvUndoScript, RandomScriptsUndoAndRedoToEveryState) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // The engine's sequence is fixed by the standard and the draws use a plain modulo, so a seed
    // named in a failure message replays the same script anywhere.
    std::mt19937 random(seed);
    std::string const id = "script-" + std::to_string(seed);
    glo::SmartPtr_t<Adventure_t> const adventure(new Adventure_t(TrackKey(L"Main"), TrackOf(50, 0), L"", id));
    Manager().Add(id, adventure);
    std::string const photoName = std::string("p").append(std::to_string(seed)).append(".jpg");
    std::wstring const photo = mFolder.MakeTextFile(photoName, "jpeg");
    // Without this the journal could still hold entries from the setup, and IsUndoEmpty after
    // exactly `steps` undos would not be a fair check.
    adventure->ClearUndoJournal();
    std::wstring const startFile = mFolder.PathOf("start-" + std::to_string(seed) + ".adv");
    adventure->WriteAdvFile(startFile);

    std::vector<std::wstring> states{State(*adventure)};
    int steps = 0;
    for (int step = 0; step < 60; ++step) {
      int const kind = static_cast<int>(random() % 17);
      // Just six names, so adds, moves and removals keep meeting the same waypoints. The name is
      // drawn even for kinds that do not use it.
      std::wstring const name = L"W" + std::to_wstring(random() % 6);
      gdb::Database_t& db = adventure->Database();
      bool const has = db.wpt_find(gdb::WaypointId_t(gdb::Name_t(name))) != db.wpt_end();
      switch (kind) {
        case 0:
          adventure->AddWaypoint(gdb::WaypointId_t(gdb::Name_t(name)),
                                 gdb::Waypoint_t(geo::Position_t(536870912 + static_cast<int>(random() % 50000),
                                                                 134217728)));
          break;
        case 1:
          // This continue belongs to the for loop, not to the switch: the turn ends without a
          // transaction or a recorded state.
          if (!has) continue;
          adventure->RemoveWaypoint(gdb::WaypointId_t(gdb::Name_t(name)));
          break;
        case 2: {
          if (!has) continue;
          // Takes the key as the database stores it, since the lookup key was built from the name
          // alone.
          gdb::WaypointId_t const key = db.wpt_find(gdb::WaypointId_t(gdb::Name_t(name)))->first;
          gdb::Waypoint_t moved = db.wpt_find(key)->second;
          moved.Position(geo::Position_t(moved.Position().Lat() + 700, moved.Position().Lon()));
          adventure->UpdateWaypoint(key, moved);
          break;
        }
        case 3:
          adventure->AddPhoto(L"P" + std::to_wstring(random() % 3), geo::Position_t(536870912, 134217728), photo, L"");
          break;
        case 4:
          adventure->AddTrack(TrackKey(L"T" + std::to_wstring(random() % 3)), TrackOf(10, 5000));
          break;
        case 5:
          adventure->Title(L"Title " + std::to_wstring(random() % 4));
          break;
        case 6:
          adventure->Description(L"Description " + std::to_wstring(random() % 4));
          break;
        case 7:
          adventure->Tags({L"tag" + std::to_wstring(random() % 3)});
          break;
        case 8:
          adventure->Difficulty(1 + random() % 5);
          break;
        case 9:
          adventure->IsDeleted(!adventure->IsDeleted());
          break;
        case 10:
          adventure->Type(random() % 2 ? L"Hiking" : L"Touring");
          break;
        case 11: {
          // A route through two of the waypoints; moving one of them recalculates it.
          std::vector<gdb::WaypointId_t> keys;
          for (auto w = db.wpt_begin(); w != db.wpt_end(); ++w) keys.push_back(w->first);
          // With fewer than two waypoints there is no route to build, and with none the modulo
          // below would divide by zero.
          if (keys.size() < 2) continue;
          gdb::Route_t route;
          // The braces fix the order: a random waypoint, then the first one. With four keys and a
          // draw of 6 the route runs from keys[2] to keys[0]. A draw of index 0 gives the same
          // waypoint twice.
          for (std::size_t i : {static_cast<std::size_t>(random() % keys.size()), static_cast<std::size_t>(0)}) {
            geo::Position_t const at = db.wpt_find(keys[i])->second.Position();
            route.push_back(gdb::RouteWaypoint_t(keys[i], gdb::Path_t(at, at)), gdb::Path_t(at, at), false);
          }
          adventure->AddRoute(gdb::RouteId_t(gdb::Name_t(L"R" + std::to_wstring(random() % 3))), route, db);
          break;
        }
        case 12:
          if (db.rte_begin() == db.rte_end()) continue;
          adventure->RemoveRoute(db.rte_begin()->first);
          break;
        case 13: {
          gdb::KmlOverlayData_t overlay;
          overlay.DrawOrder(static_cast<int>(random() % 4));
          adventure->AddKmlOverlayData(gdb::KmlOverlayDataId_t(gdb::Name_t(L"K" + std::to_wstring(random() % 2))),
                                       overlay, {});
          break;
        }
        case 14: {
          if (db.kovl_begin() == db.kovl_end()) continue;
          gdb::KmlOverlayData_t overlay = db.kovl_begin()->second;
          // Counting up from the stored value makes the update a real change, which a random value
          // might not be.
          overlay.DrawOrder(overlay.DrawOrder() + 1);
          adventure->UpdateKmlOverlayData(db.kovl_begin()->first, overlay);
          break;
        }
        case 15:
          adventure->AddJnxOverlayData(gdb::JnxOverlayDataId_t(gdb::Name_t(L"J" + std::to_wstring(random() % 2))),
                                       gdb::JnxOverlayData_t());
          break;
        case 16:
          // Prefers a JNX overlay, falls back to a KML one, and skips the turn when there is
          // neither.
          if (db.jovl_begin() != db.jovl_end()) {
            adventure->RemoveJnxOverlayData(db.jovl_begin()->first);
          } else if (db.kovl_begin() != db.kovl_end()) {
            adventure->RemoveKmlOverlayData(db.kovl_begin()->first);
          } else {
            continue;
          }
          break;
      }
      // Closes the step. The walk back below calls Undo once for each recorded state, so all that
      // one edit changed must come back together.
      adventure->TransactionComplete();
      std::wstring const state = State(*adventure);
      // An edit that left the text alone but still made a journal entry would put the walk back
      // one state off, and the comparison there would fail.
      if (state == states.back()) {
        // A setter given the current value records nothing: nothing to undo for this step.
        continue;
      }
      states.push_back(state);
      ++steps;
    }
    // Guards against a script that mostly skips its turns: at least 16 of the 60 must have changed
    // something.
    EXPECT_GT(steps, 15) << "seed " << seed;
    // `states` has steps + 1 entries, the start at index 0. With three steps the undos must reach
    // states[2], states[1] and states[0]. The assertion stops at the first mismatch, since later
    // ones would only follow from it.
    for (int i = steps; i > 0; --i) {
      adventure->Undo();
      ASSERT_EQ(State(*adventure), states[static_cast<std::size_t>(i - 1)]) << "seed " << seed << " undo to " << i - 1;
    }
    EXPECT_TRUE(adventure->IsUndoEmpty());
    std::wstring const undoneFile = mFolder.PathOf("undone-" + std::to_string(seed) + ".adv");
    // Writing the file comes between undo and redo, so it must leave the redo entries alone for
    // the next loop to pass.
    adventure->WriteAdvFile(undoneFile);
    EXPECT_EQ(Read(undoneFile), Read(startFile)) << "seed " << seed;
    for (int i = 1; i <= steps; ++i) {
      adventure->Redo();
      ASSERT_EQ(State(*adventure), states[static_cast<std::size_t>(i)]) << "seed " << seed << " redo to " << i;
    }
    EXPECT_TRUE(adventure->IsRedoEmpty());
  }
}

TEST_F(AdvUndoScript, UndoingAMainTrackChangeMeasuresTheEarlierTrackAgain) {
  glo::SmartPtr_t<Adventure_t> const adventure(new Adventure_t(TrackKey(L"Main"), TrackOf(50, 0), L"", "main"));
  Manager().Add("main", adventure);
  adventure->AddTrack(TrackKey(L"Short"), TrackOf(5, 40000));
  // 45000 lies within the main track's span but beyond the end of Short at 44000, so the waypoint
  // sits differently along the two tracks.
  adventure->AddWaypoint(gdb::WaypointId_t(gdb::Name_t(L"W")), gdb::Waypoint_t(geo::Position_t(536870912 + 45000, 134217728)));
  adventure->TransactionComplete();
  // Leaves the main track change as the one thing to undo.
  adventure->ClearUndoJournal();
  std::uint32_t const distance = adventure->Distance();
  std::wstring const before = State(*adventure);

  adventure->MainTrackId(TrackKey(L"Short"));
  adventure->TransactionComplete();
  // If both tracks measured the same, the equal distances after undo and redo would prove nothing.
  ASSERT_NE(adventure->Distance(), distance);
  std::wstring const changed = State(*adventure);
  ASSERT_NE(changed, before);
  std::uint32_t const shortDistance = adventure->Distance();

  adventure->Undo();
  EXPECT_EQ(adventure->Distance(), distance);
  EXPECT_EQ(State(*adventure), before);
  adventure->Redo();
  EXPECT_EQ(adventure->Distance(), shortDistance);
  EXPECT_EQ(State(*adventure), changed);
}

TEST_F(AdvUndoScript, UndoWithNothingToUndoOrJournalingOff) {
  glo::SmartPtr_t<Adventure_t> const adventure(new Adventure_t(TrackKey(L"Main"), TrackOf(5, 0), L"", "quiet"));
  Manager().Add("quiet", adventure);
  adventure->ClearUndoJournal();
  std::wstring const before = State(*adventure);
  // With an empty journal Undo must change nothing and must not leave an entry to redo either.
  adventure->Undo();
  EXPECT_EQ(State(*adventure), before);
  EXPECT_TRUE(adventure->IsRedoEmpty());
  adventure->Title(L"Kept");
  adventure->TransactionComplete();
  adventure->JournalingEnabled(false);
  // The title change is in the journal, but Undo must not apply it while journaling is off.
  adventure->Undo();
  EXPECT_EQ(adventure->Metadata().Title(), L"Kept");
  adventure->JournalingEnabled(true);
  // Switching journaling off and on again has to keep the earlier entry, so this Undo now takes
  // the title back.
  adventure->Undo();
  EXPECT_EQ(adventure->Metadata().Title(), L"");
}

}  // namespace adv::undoscripttest

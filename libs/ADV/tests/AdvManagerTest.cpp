// The adventure manager over folders the tests build, its notifications, and undo and
// redo of adventure changes through the adventure's journals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ADV_Actions.h"
#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_Manager.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "AdvTestItems.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "TLX_TestFolder.h"

namespace adv::managertest {

using adv_test_items::TrackKey;

// Point i lies i * 1000 latitude units beyond the first and is timed 60 * i seconds after it, so
// TrackOf(3) spans 120 seconds. TrackOf(1) gives the single point that the CanPlay check needs,
// and zero gives an empty track.
gdb::Track_t TrackOf(int points) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(536870912 + i * 1000, 134217728);
    point.Time = glo::Time_t(1.0e9 + 60.0 * i);
    track.push_back(point);
  }
  return track;
}

// Turns notifications into strings in order of arrival, so a test can compare a whole sequence at
// once. A missing, extra or reordered event then shows up as a difference between two vectors.
struct Events_t : ManagerObserver_t {
  std::vector<std::string> events;
  void AdventureAdded(Adventure_t const& adventure) override { events.push_back("added " + adventure.Id()); }
  void AdventureDeleted(std::string const& id) override { events.push_back("deleted " + id); }
  void ClearAdventureCollection() override { events.push_back("cleared"); }
  void MetadataUpdated(Adventure_t const& adventure, MetadataType_t type) override {
    // The type is written as its integer value, so a title change on id-1 reads "metadata id-1 3".
    // Renumbering the enumerators would change the strings the tests expect.
    events.push_back("metadata " + adventure.Id() + " " + std::to_string(type));
  }
};

class AdvManager : public ::testing::Test {
 protected:
  // The manager is shared by all the tests, so it is cleared of what came before. That happens
  // before the recorder is attached, which keeps a "cleared" event of the clean-up out of the
  // list.
  void SetUp() override {
    std::wstring const data = mFolder.PathOf("data");
    // The path is captured by value because the provider is called long after this function's
    // local string has gone.
    InstallCurrentVersionPathProvider([data] { return data; });
    Manager().Clear();
    Manager().Attach(mEvents);
  }
  // The recorder is detached first: it is a member of the fixture and dies with it, while the
  // manager lives on. The path provider goes last, so that the next test does not inherit the path
  // of a folder that belonged to this one.
  void TearDown() override {
    Manager().Detach(mEvents);
    Manager().Clear();
    InstallCurrentVersionPathProvider(nullptr);
  }
  // An adventure written to "<scan>/<folder>" with the given id and tracks.
  void MakeFolder(std::string const& folder, std::string const& id, int tracks, bool knownMainTrack = true) {
    std::wstring const path = mFolder.PathOf("scan/" + folder);
    Adventure_t adventure(id, path);
    for (int i = 0; i < tracks; ++i) {
      adventure.Database().trk_insert(TrackKey(L"T" + std::to_wstring(i)), TrackOf(3));
    }
    AdventureMetadata_t metadata = adventure.Metadata();
    // With a track present and knownMainTrack set, the main track is "T0", the first one inserted.
    // In the other cases it is "Gone", a name that no inserted track has, which gives the scan an
    // adventure with an unresolved main track.
    metadata.MainTrackId(TrackKey(knownMainTrack && tracks > 0 ? L"T0" : L"Gone"));
    adventure.Metadata(metadata, MetadataType_t::MainTrack);
    // The adventure is a local object that never enters the manager, so what Write leaves on disk
    // is all that a later scan can find.
    adventure.Write();
  }
  bool Exists(std::string const& name) const { return std::filesystem::exists(mFolder.Path() / name); }
  std::wstring Scan() const { return mFolder.PathOf("scan"); }

  // The folder is removed when the fixture is destroyed, which is after TearDown, so the manager
  // is cleared while the files still exist.
  tlx::test::TempFolder_t mFolder{"adv_manager_"};
  Events_t mEvents;
};

// Four harmless inputs: a path that is a file, an empty folder, a folder holding just an unrelated
// file, and a path that does not exist. They must pass without a log line, which sets them apart
// from a damaged metadata.adv, and that one is logged.
TEST_F(AdvManager, ScanningIgnoresWhatIsNoAdventure) {
  mFolder.MakeTextFile("plain.txt", "x");
  std::filesystem::create_directories(mFolder.Path() / "empty");
  mFolder.MakeTextFile("scan2/notes.txt", "x");
  testing::internal::CaptureStderr();
  Manager().AddFromDirectory(mFolder.PathOf("plain.txt"));
  Manager().AddFromDirectory(mFolder.PathOf("empty"));
  Manager().AddFromDirectory(mFolder.PathOf("scan2"));
  Manager().AddFromDirectory(mFolder.PathOf("missing"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(Manager().Collection().empty());
  EXPECT_TRUE(mEvents.events.empty());
}

// One folder per outcome. "a" is loaded; "b" repeats its id and is skipped with a log line; "c" is
// loaded with its single track as main track; "d" is left out because two tracks give no clear
// choice; "e" has no track and its folder is deleted; "f" cannot be parsed and is logged. Apart
// from "e", the refused folders must stay on disk.
TEST_F(AdvManager, ScanningTakesInLogsAndKeepsFolders) {
  MakeFolder("a", "same", 1);
  MakeFolder("b", "same", 1);
  MakeFolder("c", "one-track-unknown-main", 1, false);
  MakeFolder("d", "two-tracks-no-main", 2, false);
  MakeFolder("e", "no-tracks", 0);
  mFolder.MakeTextFile("scan/f/metadata.adv", "<Adventure>broken");
  mFolder.MakeTextFile("scan/readme.txt", "x");
  // The capture starts after the folders are written, so the log holds what the scan reported and
  // nothing from building its input.
  testing::internal::CaptureStderr();
  Manager().AddFromDirectory(Scan());
  std::string const log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Adventure has duplicate ID, skipping: \"" + base::string::ToUtf8(Scan()) + "/b\""),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Failed to read adventure from "), std::string::npos);
  EXPECT_TRUE(Exists("scan/b") && Exists("scan/f") && Exists("scan/d"));
  EXPECT_FALSE(Exists("scan/e"));
  std::vector<std::string> ids;
  for (auto const& entry : Manager().Collection()) ids.push_back(entry.first);
  // The comparison includes the order: the collection is walked by ascending id, so
  // "one-track-unknown-main" comes before "same", although its folder "c" follows "a".
  EXPECT_EQ(ids, (std::vector<std::string>{"one-track-unknown-main", "same"}));
  // Of the two folders with the id "same", "a" must be the one kept. The root path carries a
  // trailing slash, which the scanned path itself lacks.
  EXPECT_EQ(Manager().Find("same")->second->RootFolderPath(), Scan() + L"/a/");
  EXPECT_EQ(Manager().Find("one-track-unknown-main")->second->Metadata().MainTrackId().Name().Str(), L"T0");
  // A scan fills the collection silently, unlike Add, which reports "added".
  EXPECT_TRUE(mEvents.events.empty());
}

TEST_F(AdvManager, AddRemoveReactivateAndRelay) {
  glo::SmartPtr_t<Adventure_t> const adventure(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "id-1"));
  Manager().Add("id-1", adventure);
  // The successful Add has already reported "added id-1", so the list is emptied to show that the
  // refused one below reports nothing.
  mEvents.events.clear();
  glo::SmartPtr_t<Adventure_t> const rival(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "id-1"));
  try {
    Manager().Add("id-1", rival);
    // Reached when Add accepts the second adventure; an exception of another type would leave the
    // test body and fail it as well.
    ADD_FAILURE();
  } catch (KeyExists_t const& e) {
    EXPECT_EQ(e.Message(), L"id-1 already exists.");
  }
  EXPECT_TRUE(mEvents.events.empty());

  adventure->Title(L"Live");
  EXPECT_TRUE(Manager().Remove("id-1"));
  // Made while the adventure is removed, so it must not be relayed. The expected list shows this
  // by having nothing between "deleted id-1" and "added id-1".
  adventure->Title(L"Hidden");
  EXPECT_TRUE(Manager().Reactivate("id-1"));
  adventure->Title(L"Back");
  EXPECT_FALSE(Manager().Remove("nobody"));
  EXPECT_FALSE(Manager().Reactivate("nobody"));
  EXPECT_EQ(mEvents.events, (std::vector<std::string>{"metadata id-1 3", "deleted id-1", "added id-1",
                                                      "metadata id-1 3"}));

  // A deleted adventure is replaced by a new one of its id.
  Manager().Remove("id-1");
  mEvents.events.clear();
  Manager().Add("id-1", rival);
  // Compares the pointers, because both adventures have the same id and content and could not be
  // told apart by value.
  EXPECT_EQ(Manager().Find("id-1")->second.Get(), rival.Get());
  EXPECT_EQ(mEvents.events, (std::vector<std::string>{"added id-1"}));
}

TEST_F(AdvManager, DirtyAdventuresAndClear) {
  // Clearing an empty manager sends no event, whereas the clear at the end, with two adventures
  // held, sends a single "cleared" and no "deleted" for either of them.
  Manager().Clear();
  EXPECT_TRUE(mEvents.events.empty());
  glo::SmartPtr_t<Adventure_t> const a(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "a"));
  glo::SmartPtr_t<Adventure_t> const b(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "b"));
  Manager().Add("a", a);
  Manager().Add("b", b);
  // Both adventures are new and would count as dirty; a published state of 5 takes b out of the
  // list, which leaves just "a".
  b->PublishedState(5);
  EXPECT_EQ(Manager().GetDirtyAdventures(), (std::vector<std::string>{"a"}));
  Manager().ResetDirtyFlags();
  EXPECT_FALSE(a->Dirty());
  EXPECT_FALSE(b->Dirty());
  mEvents.events.clear();
  Manager().Clear();
  EXPECT_EQ(mEvents.events, (std::vector<std::string>{"cleared"}));
}

TEST_F(AdvManager, RemoveInactivesDeletesOnlyDeletedAdventures) {
  glo::SmartPtr_t<Adventure_t> const kept(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "kept"));
  glo::SmartPtr_t<Adventure_t> const gone(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "gone"));
  // Both are written so that each has a folder on disk, one to survive and one to be deleted.
  kept->Write();
  gone->Write();
  Manager().Add("kept", kept);
  Manager().Add("gone", gone);
  // Remove marks the adventure as deleted but keeps its entry; the folder and the entry go in the
  // next call.
  Manager().Remove("gone");
  Manager().RemoveInactivesFromDirectory();
  EXPECT_TRUE(std::filesystem::exists(base::string::ToUtf8(kept->RootFolderPath())));
  EXPECT_FALSE(std::filesystem::exists(base::string::ToUtf8(gone->RootFolderPath())));
  EXPECT_FALSE(Manager().AdventureExists("gone"));
  EXPECT_TRUE(Manager().AdventureExists("kept"));
}

// The journal is built up in three steps: the addition, the title and the waypoint.
// TransactionComplete closes a step, and without it the title and the waypoint would be undone
// together.
TEST_F(AdvManager, UndoAndRedoThroughTheJournals) {
  glo::SmartPtr_t<Adventure_t> const adventure(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "u1"));
  Manager().Add("u1", adventure);
  EXPECT_FALSE(adventure->IsUndoEmpty());  // the addition

  adventure->Title(L"First");
  adventure->TransactionComplete();
  adventure->Database().wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"W")), gdb::Waypoint_t(geo::Position_t(5, 5)));
  adventure->TransactionComplete();
  // The waypoint went straight into the database, yet the adventure's own order has to follow it,
  // both here and when the insertion is undone and redone.
  ASSERT_EQ(adventure->WaypointOrder().size(), 1u);

  adventure->Undo();
  EXPECT_TRUE(adventure->Database().wpt_find(gdb::WaypointId_t(gdb::Name_t(L"W"))) ==
              adventure->Database().wpt_end());
  EXPECT_TRUE(adventure->WaypointOrder().empty());
  adventure->Undo();
  EXPECT_EQ(adventure->Metadata().Title(), L"");
  adventure->Redo();
  EXPECT_EQ(adventure->Metadata().Title(), L"First");
  adventure->Redo();
  EXPECT_EQ(adventure->WaypointOrder().size(), 1u);
  EXPECT_TRUE(adventure->IsRedoEmpty());

  // Undoing the addition deletes it; redoing brings it back.
  adventure->Undo();
  // The first undo of this pair takes back the waypoint and this one the title, which leaves the
  // addition as the last step in the journal.
  adventure->Undo();
  mEvents.events.clear();
  adventure->Undo();
  EXPECT_TRUE(adventure->IsDeleted());
  // Undoing the addition marks the adventure as deleted but leaves it in the manager, which is
  // what allows the redo to bring it back.
  EXPECT_TRUE(Manager().AdventureExists("u1"));
  EXPECT_EQ(mEvents.events, (std::vector<std::string>{"deleted u1"}));
  adventure->Redo();
  EXPECT_FALSE(adventure->IsDeleted());

  // A new transaction clears the redo journal.
  adventure->Undo();
  EXPECT_FALSE(adventure->IsRedoEmpty());
  adventure->Description(L"new edit");
  EXPECT_TRUE(adventure->IsRedoEmpty());
}

TEST_F(AdvManager, MetadataUndoOfAnAdventureTheManagerNoLongerHolds) {
  glo::SmartPtr_t<Adventure_t> const adventure(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "gone-1"));
  AdventureMetadata_t old = adventure->Metadata();
  adventure->Title(L"Now");
  // The action holds the id and the old metadata, not the adventure, and looks the adventure up
  // when it is undone. That is why the same action does nothing now and works once the adventure
  // has been added.
  MetadataChanged_t const action("gone-1", old, MetadataType_t::Title);
  action.Undo();  // not in the manager: nothing happens
  EXPECT_EQ(adventure->Metadata().Title(), L"Now");
  Manager().Add("gone-1", adventure);
  action.Clone()->Undo();
  EXPECT_EQ(adventure->Metadata().Title(), L"");
  // Unlike the metadata change, undoing an addition or a deletion of an unknown id throws.
  EXPECT_THROW(AddedAdventure_t("nobody").Undo(), KeyNotFound_t);
  EXPECT_THROW(DeletedAdventure_t("nobody").Clone()->Undo(), KeyNotFound_t);
}

TEST_F(AdvManager, DuplicateAndCanPlay) {
  glo::SmartPtr_t<Adventure_t> const adventure(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "dup-1"));
  adventure->Title(L"Trip");
  adventure->ServerId("srv");
  adventure->PublishedState(4);
  // Duplicate changes the object itself instead of returning a copy: it takes a new id and the
  // folder that belongs to it, "Trip" becomes "Trip1", and the server id and published state no
  // longer tie it to the published adventure.
  adventure->Duplicate();
  EXPECT_EQ(adventure->Metadata().Title(), L"Trip1");
  EXPECT_NE(adventure->Id(), "dup-1");
  EXPECT_TRUE(adventure->ServerId().empty());
  EXPECT_EQ(adventure->PublishedState(), 1);
  EXPECT_EQ(adventure->RootFolderPath(), MapsteadAdventureBundlePath(adventure->Id()));
  adventure->Description(L"d");
  adventure->Type(L"Hiking");
  EXPECT_TRUE(adventure->CanPlay());
  adventure->PublishedState(5);
  EXPECT_FALSE(adventure->CanPlay());
  Adventure_t const onePoint(TrackKey(L"M"), TrackOf(1), L"", "one");
  EXPECT_FALSE(onePoint.CanPlay());
}

}  // namespace adv::managertest

namespace adv::managertest {

TEST_F(AdvManager, LookupCountsOwnerAndRepair) {
  glo::SmartPtr_t<Adventure_t> const done(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "done"));
  done->Title(L"T");
  done->Description(L"D");
  done->Type(L"Hiking");
  // The copy takes over title, description and type, so "pub" is as complete as "done". The draft
  // has none of them and appears in neither count.
  glo::SmartPtr_t<Adventure_t> const published(new Adventure_t(*done));
  glo::SmartPtr_t<Adventure_t> const draft(new Adventure_t(TrackKey(L"M"), TrackOf(3), L"", "draft"));
  Manager().Add("done", done);
  Manager().Add("pub", published);
  published->ServerId("srv");
  Manager().Add("draft", draft);
  // Starting at -1 makes a count that was never written differ from a real zero.
  std::int64_t unpublished = -1;
  std::int64_t publishedCount = -1;
  AdventureCounts(unpublished, publishedCount);
  EXPECT_EQ(unpublished, 1);
  EXPECT_EQ(publishedCount, 1);
  Manager().Remove("pub");
  AdventureCounts(unpublished, publishedCount);
  EXPECT_EQ(publishedCount, 0);
  // A removed adventure drops out of the counts but can still be found by its id.
  EXPECT_EQ(AdventureFromId(std::string("pub")).Get(), published.Get());
  EXPECT_EQ(AdventureFromId(glo::Optional_t<std::string>()).Get(), nullptr);
  EXPECT_EQ(AdventureFromId(std::string("none")).Get(), nullptr);

  EXPECT_FALSE(IsAdventureOwnerLoggedIn(*draft));  // nobody logged in, no author id
  InstallLoggedInUserProvider([] { return glo::Optional_t<std::wstring>(std::wstring(L"AB12")); });
  // The author id differs from the logged-in name in case alone, and must still match.
  draft->AuthorId(L"ab12");
  EXPECT_TRUE(IsAdventureOwnerLoggedIn(*draft));
  InstallLoggedInUserProvider(nullptr);
  EXPECT_FALSE(IsAdventureOwnerLoggedIn(*draft));

  // The euro sign takes three bytes in UTF-8, so 27 of them make 81 bytes and the 26 that remain
  // make 78. The cut falls between characters, never inside one. A tag of 50 letters is cut to 45,
  // and the short one stays whole.
  draft->Title(std::wstring(27, L'\u20AC'));
  draft->Tags({L"ok", std::wstring(50, L't')});
  ValidateAdventureMetadata(*draft);
  EXPECT_EQ(draft->Metadata().Title(), std::wstring(26, L'\u20AC'));
  EXPECT_EQ(draft->Metadata().Tags(), (std::vector<std::wstring>{L"ok", std::wstring(45, L't')}));
}

TEST_F(AdvManager, WriteArchiveZipsTheFolder) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(3), L"", "zip-1");
  std::wstring const archive = mFolder.PathOf("out/zip-1.zip");
  adventure.WriteArchive(archive);
  // The archive is listed by the separate unzip program, so the check does not depend on the
  // library's own zip code. The path stands in single quotes for the shell and must not contain
  // one itself.
  FILE* pipe = popen(("unzip -l '" + base::string::ToUtf8(archive) + "'").c_str(), "r");
  std::string listing;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) listing.append(buffer, n);
  pclose(pipe);
  // The zip writer names top-level entries of an unnamed archive folder with a leading "/".
  EXPECT_NE(listing.find(" /metadata.adv\n"), std::string::npos) << listing;
  // The space before and the line break after pin down the whole entry name, so a file inside a
  // subfolder would not match.
  EXPECT_NE(listing.find(" /data.gdb\n"), std::string::npos) << listing;
  // The listing also prints the archive's own path, which contains "zip-1.zip", so the extension
  // is needed in the text searched for.
  EXPECT_EQ(listing.find("zip-1.adb"), std::string::npos) << listing;
}

}  // namespace adv::managertest

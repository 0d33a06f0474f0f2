// Maps, the volume label and file paths stored relative to the workspace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_Map.h"
#include "GDB_Volume.h"
#include "GDB_WorkspaceFilePath.h"
#include "GdbTestStreams.h"
#include "TLX_TestFolder.h"
#include "WIN_Encoding.h"
#include "WIN_Workspace.h"

namespace fs = std::filesystem;
using gdb::Map_t;
using gdb::Name_t;
using gdb::Volume_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::Text;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Written;

namespace gdbmapvolumetest {



Map_t Alps() {
  Map_t map(7, Name_t(L"  Alps \u00e9 "), 300, L"Topo", L"Europe");
  map.Numbers() = {5, 9};
  return map;
}

// Compares field by field because the set order looks only at the product and map ids and would
// take two maps with different names for the same. The name's key is compared too, so a read that
// restores the text but not its comparison key fails.
bool SameMap(Map_t const& a, Map_t const& b) {
  return a.MapId() == b.MapId() && a.ProductId() == b.ProductId() && a.Name().Str() == b.Name().Str() &&
         a.Name().Key() == b.Name().Key() && a.ProductName() == b.ProductName() && a.AreaName() == b.AreaName() &&
         a.Numbers() == b.Numbers();
}

TEST(GdbMap, GoldenBytesAndRoundTripAcrossVersions) {
  // Record layout: product id, map id, product name, map name, area name, then the numbers with a
  // closing 0.
  const Bytes utf8 = Cat({U32(300), U32(7), Text("Topo"), Text("Alps \xC3\xA9"), Text("Europe"), U32(5), U32(9), U32(0)});
  const Bytes latin1 = Cat({U32(300), U32(7), Text("Topo"), Text("Alps \xE9"), Text("Europe"), U32(5), U32(9), U32(0)});
  struct Case_t {
    unsigned short data;
    unsigned short header;
    // A reference, so the two byte strings above must live as long as the cases that point to
    // them.
    Bytes const& bytes;
  };
  // The data version alone picks the encoding: 108 still writes Latin-1 and 109 writes UTF-8. The
  // header versions are mixed on purpose; 108 with header 102 stays Latin-1 and 109 with header
  // 100 is already UTF-8.
  for (Case_t const& c : {Case_t{105, 100, latin1}, Case_t{108, 102, latin1}, Case_t{109, 100, utf8},
                          Case_t{144, 102, utf8}, Case_t{188, 101, utf8}, Case_t{188, 102, utf8}}) {
    SCOPED_TRACE(testing::Message() << "data " << c.data << " header " << c.header);
    EXPECT_EQ(Written(Alps(), c.data, c.header), c.bytes);
    Map_t read;
    // Reads the literal bytes and not the output of the writer, so an error made alike in writing
    // and reading can't cancel out.
    Reader_t r(c.bytes, c.data, c.header);
    read.Read(r.In());
    ASSERT_TRUE(r.Good());
    EXPECT_TRUE(SameMap(read, Alps()));
  }
  EXPECT_EQ(Alps().String(), L"Map: Alps \u00e9");
  EXPECT_EQ(Alps().Name().Str(), L"Alps \u00e9");
}

TEST(GdbMap, NumberListEndsAndDamagedRecords) {
  // An empty list is the single 0; zeros in the list are not written (a 0 ends it).
  Map_t bare(1, Name_t(L"A"), 2, L"P", L"");
  // An empty area name still takes its place as an empty text; without it the reader would take
  // the list for the name.
  EXPECT_EQ(Written(bare, 188), Cat({U32(2), U32(1), Text("P"), Text("A"), Text(""), U32(0)}));
  bare.Numbers() = {0, 4};
  // Writing the 0 of {0, 4} would end the list at once on reading and lose the 4, so only 4 and
  // the closing 0 are stored.
  EXPECT_EQ(Written(bare, 188), Cat({U32(2), U32(1), Text("P"), Text("A"), Text(""), U32(4), U32(0)}));

  // A record that ends after the area name has no list.
  Map_t read = Alps();
  // The target starts with the numbers 5 and 9, so the empty list expected below shows that Read
  // replaces old numbers even when the record brings none.
  Reader_t r(Cat({U32(2), U32(1), Text("P"), Text("A"), Text("")}), 188);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_TRUE(read.Numbers().empty());
  EXPECT_EQ(read.ProductId(), 2u);

  // A list cut short, or a record cut inside a text, leaves the map as it was.
  for (Bytes const& damaged : {Cat({U32(2), U32(1), Text("P"), Text("A"), Text(""), U32(4), Bytes{0x01}}),
                               Cat({U32(2), U32(1), Text("P"), Bytes{'A'}})}) {
    // The first record breaks off one byte into the number after 4, the second inside the map
    // name. By then several fields have been read without error, so Read may change the map only
    // once the whole record has proved good.
    Map_t kept = Alps();
    Reader_t d(damaged, 188);
    kept.Read(d.In());
    EXPECT_FALSE(d.Good());
    EXPECT_TRUE(SameMap(kept, Alps()));
  }
}

TEST(GdbMap, OrderByProductThenMap) {
  std::set<Map_t> maps;
  // Taken as signed, 0xFFFFFFFF would be -1 and sort before product 1; it has to come last.
  maps.insert(Map_t(2, Name_t(L"b"), 0xFFFFFFFF, L"", L""));
  maps.insert(Map_t(9, Name_t(L"c"), 1, L"", L""));
  maps.insert(Map_t(3, Name_t(L"a"), 1, L"", L""));
  // The pair of product 1 and map 3 is in the set already, so this insert is dropped and the name
  // "a" stays.
  maps.insert(Map_t(3, Name_t(L"same pair"), 1, L"", L""));
  ASSERT_EQ(maps.size(), 3u);
  auto it = maps.begin();
  // Expected order of product and map: (1, 3), (1, 9), (0xFFFFFFFF, 2). The names would sort as a,
  // b, c, so an order by name fails here.
  EXPECT_EQ((it++)->Name().Str(), L"a");
  EXPECT_EQ((it++)->Name().Str(), L"c");
  EXPECT_EQ((it++)->Name().Str(), L"b");  // product ids compare unsigned
}

TEST(GdbVolume, LabelsStreamAndAutoLabel) {
  const std::wstring sixty(60, L'v');
  // The constructor cuts a label to 50 characters; reading a stored one does not, as the end of
  // this test shows.
  EXPECT_EQ(Volume_t(sixty).Label(), std::wstring(50, L'v'));
  EXPECT_FALSE(Volume_t(sixty).IsAutoLabel());

  Volume_t volume(L"Maps");
  // A volume record is the label followed by one byte for the auto label flag.
  EXPECT_EQ(Written(volume, 188), Cat({Text("Maps"), Bytes{0x00}}));
  volume.SetAutoLabel(true);
  // The oldest version pair used here gives the same layout as 188; only the flag byte has
  // changed.
  EXPECT_EQ(Written(volume, 105, 100), Cat({Text("Maps"), Bytes{0x01}}));

  // Three short names, in product and map order.
  std::set<Map_t> maps = {Map_t(2, Name_t(L"North"), 10, L"", L""), Map_t(1, Name_t(L"South"), 10, L"", L""),
                          Map_t(1, Name_t(L"Coast"), 3, L"", L"")};
  // Works only because the flag was switched on above. By product and then map the order is (3, 1)
  // Coast, (10, 1) South, (10, 2) North.
  volume.AutoLabel(maps);
  EXPECT_EQ(volume.Label(), L"Coast, South, North");
  // Long names: added while the label is below 50 characters, then cut to 50.
  std::set<Map_t> long_maps;
  // Five names of 20 equal letters, a to e. The product is the same for all, so the map ids 0 to 4
  // fix their order.
  for (uint32_t i = 0; i < 5; ++i) long_maps.insert(Map_t(i, Name_t(std::wstring(20, L'a' + i)), 1, L"", L""));
  volume.AutoLabel(long_maps);
  // After two names the label has 20 + 2 + 20 = 42 characters, still below 50, so a third is added
  // and makes 64. The cut to 50 leaves 6 letters of it, and the names d and e are never reached.
  EXPECT_EQ(volume.Label(), std::wstring(20, L'a') + L", " + std::wstring(20, L'b') + L", " + std::wstring(6, L'c'));
  // A label set by hand switches auto label off; AutoLabel then changes nothing.
  volume.Label(L"Mine");
  EXPECT_FALSE(volume.IsAutoLabel());
  // With the flag still on, this call would give "Coast, South, North" again.
  volume.AutoLabel(maps);
  EXPECT_EQ(volume.Label(), L"Mine");

  // Read keeps a stored label whole; a damaged record changes nothing.
  Volume_t read;
  // 60 characters is more than the constructor would let through, which makes a cut during reading
  // visible.
  Reader_t r(Cat({Text(std::string(60, 'w')), Bytes{0x01}}), 188);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(read.Label(), std::wstring(60, L'w'));
  EXPECT_TRUE(read.IsAutoLabel());
  // The label is complete but the flag byte is missing. Read must not take over "Other" before the
  // flag has arrived too.
  Reader_t cut(Text("Other"), 188);
  read.Read(cut.In());
  EXPECT_FALSE(cut.Good());
  EXPECT_EQ(read.Label(), std::wstring(60, L'w'));
}

// ---- Workspace file paths ----------------------------------------------------------

class WorkspacePaths : public testing::Test {
 protected:
  // The workspace is a setting of the whole process, so TearDown has to put the default back or
  // later tests would resolve paths against this test's folder. The folder members are built
  // before SetUp runs and can be used here.
  void SetUp() override { win::SetAppWorkspace(Dir(workspace)); }
  void TearDown() override { win::UseDefaultAppWorkspace(); }

  // Ends the folder with a slash, so the tests can append relative names directly.
  static std::wstring Dir(tlx::test::TempFolder_t const& folder) {
    return base::string::FromUtf8(folder.Path().string()) + L"/";
  }

  // A path written into a document that has a folder (or none) at the versions.
  static Bytes WrittenPath(std::wstring const& path, std::wstring const& folder, unsigned short data = 188,
                           unsigned short header = 102) {
    bin::stringstream stream;
    // The folder only tells whether the document has one: with a folder, paths in the workspace
    // are stored relative to the workspace, not to this folder; with an empty one they are stored
    // unchanged.
    doc::Output_t out(stream, gdbtest::Info(data, header), folder);
    // Set by hand and not derived from the data version, so expected texts are UTF-8 whatever
    // version a test asks for.
    out.Stream().encodingp(win::Utf8Encoding());
    gdb::WriteWorkspaceFilePath(path, out);
    return stream.Buffer();
  }
  // Counterpart of WrittenPath. It must be given the same kind of folder, empty or not, as the
  // bytes were written with. The state of the stream is not passed on, so a refused path shows
  // only as an empty result.
  static std::wstring ReadPath(Bytes const& bytes, std::wstring const& folder, unsigned short data = 188) {
    bin::stringstream stream(bytes);
    doc::Input_t in(stream, gdbtest::Info(data), false, folder);
    in.Stream().encodingg(win::Utf8Encoding());
    return gdb::ReadWorkspaceFilePath(in);
  }

  tlx::test::TempFolder_t workspace{"gdbws"};
  tlx::test::TempFolder_t documents{"gdbdoc"};
};

TEST_F(WorkspacePaths, StoredRelativeInFolderDocumentsOnly) {
  const std::wstring photo = Dir(workspace) + L"GeotaggedPhotos/p\u00e9.jpg";
  const Bytes stored = WrittenPath(photo, Dir(documents));
  // The documents folder leaves no trace in the stored text; only the workspace part is taken off.
  EXPECT_EQ(stored, Text("GeotaggedPhotos/p\xC3\xA9.jpg"));
  // Read by a program whose workspace lies elsewhere: absolute under that workspace.
  tlx::test::TempFolder_t moved("gdbws2");
  win::SetAppWorkspace(Dir(moved));
  EXPECT_EQ(ReadPath(stored, Dir(documents)), Dir(moved) + L"GeotaggedPhotos/p\u00e9.jpg");
  // A bare stream keeps the path as it is, both ways.
  const Bytes bare = WrittenPath(photo, L"");
  EXPECT_EQ(bare, Text(base::string::ToUtf8(photo)));
  EXPECT_EQ(ReadPath(bare, L""), photo);
  // Up to 165 the stored path is absolute: re-rooted under the current workspace.
  const Bytes old = Text(base::string::ToUtf8(photo));
  // Setting the workspace and then leaving it makes it the last one, which is how the prefix of
  // the old absolute path is recognised. Without this step the last workspace would be the moved
  // one and the prefix would not match.
  win::SetAppWorkspace(Dir(workspace));
  win::UseDefaultAppWorkspace();  // the written one is now the last workspace
  // If the default were this same folder, a path left as it is would look just like a re-rooted
  // one and the next check would prove nothing.
  ASSERT_NE(win::AppWorkspace(), Dir(workspace));
  EXPECT_EQ(ReadPath(old, Dir(documents), 165), win::AppWorkspace() + L"GeotaggedPhotos/p\u00e9.jpg");
  // An empty text stays empty and does not turn into the workspace folder itself.
  EXPECT_EQ(ReadPath(Text(""), Dir(documents)), L"");
}

TEST_F(WorkspacePaths, PathsThatClimbOutAreRefused) {
  // Parent references at the start, after a real folder, with backslashes as separators, and
  // alone.
  for (char const* stored : {"../../etc/passwd", "GeotaggedPhotos/../../x", "a\\..\\..\\b", ".."}) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(ReadPath(Text(stored), Dir(documents)), L"");
    EXPECT_EQ(ReadPath(Text(stored), Dir(documents), 165), L"");
    // A bare stream otherwise returns a path unchanged, yet the refusal holds there as well.
    EXPECT_EQ(ReadPath(Text(stored), L""), L"");
  }
  EXPECT_TRUE(gdb::HoldsParentReference(L"/a/../b"));
  // Only a path part that is exactly ".." counts; "..b" and "c.." are ordinary names.
  EXPECT_FALSE(gdb::HoldsParentReference(L"/a/..b/c.."));
  // An absolute path outside the workspace (a photo picked elsewhere) is kept.
  EXPECT_EQ(ReadPath(Text("/media/card/p.jpg"), Dir(documents)), L"/media/card/p.jpg");
}

TEST_F(WorkspacePaths, OptionalPaths) {
  const std::wstring photo = Dir(workspace) + L"GeotaggedPhotos/a.jpg";
  struct Case_t {
    glo::Optional_t<std::wstring> path;
    unsigned short header;
    Bytes bytes;
  };
  // A present path is the byte 01 and the text under both headers. An absent one is a single 00
  // under header 102 but two zero bytes under 101, so the reader needs the header version to know
  // how much to consume.
  const Case_t cases[] = {
      {glo::Optional_t<std::wstring>(photo), 102, Cat({Bytes{0x01}, Text("GeotaggedPhotos/a.jpg")})},
      {glo::Optional_t<std::wstring>(photo), 101, Cat({Bytes{0x01}, Text("GeotaggedPhotos/a.jpg")})},
      {glo::Optional_t<std::wstring>(), 102, Bytes{0x00}},
      {glo::Optional_t<std::wstring>(), 101, Bytes{0x00, 0x00}},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.header);
    bin::stringstream stream;
    doc::Output_t out(stream, gdbtest::Info(188, c.header), Dir(documents));
    out.Stream().encodingp(win::Utf8Encoding());
    gdb::WriteOptionalWorkspaceFilePath(c.path, out);
    EXPECT_EQ(stream.Buffer(), c.bytes);

    bin::stringstream back(c.bytes);
    doc::Input_t in(back, gdbtest::Info(188, c.header), false, Dir(documents));
    in.Stream().encodingg(win::Utf8Encoding());
    const glo::Optional_t<std::wstring> read = gdb::ReadOptionalWorkspaceFilePath(in);
    // Shows that the reader takes no byte too many: looking for the second zero under header 102
    // would run past the end.
    EXPECT_TRUE(back.good());
    EXPECT_TRUE(read.Equal(c.path));
  }
  // A refused path reads as absent; a cut record too.
  for (Bytes const& bytes : {Cat({Bytes{0x01}, Text("../x")}), Bytes{0x01, 'a'}}) {
    bin::stringstream back(bytes);
    doc::Input_t in(back, gdbtest::Info(188), false, Dir(documents));
    in.Stream().encodingg(win::Utf8Encoding());
    // The leading 01 promises a path in both records, but the first text climbs out and the second
    // has no end. Neither may come back as a known path.
    EXPECT_FALSE(gdb::ReadOptionalWorkspaceFilePath(in).IsKnown());
  }
}

TEST_F(WorkspacePaths, DeletionsStayInsideTheWorkspace) {
  const fs::path root = workspace.Path();
  fs::create_directories(root / "KmlOverlays" / "sub");
  const std::wstring inside = workspace.MakeTextFile("KmlOverlays/sub/a.kml", "a");
  const std::wstring outside = documents.MakeTextFile("keep.txt", "keep");
  // A link to a file and, below, a link to a folder. Both lie inside the workspace by name while
  // their targets lie outside.
  fs::create_symlink(base::string::ToUtf8(outside), root / "KmlOverlays" / "link");
  fs::create_directory_symlink(documents.Path(), root / "linked");

  EXPECT_FALSE(gdb::RemoveWorkspaceFile(outside));
  // The text starts with the workspace path, so a mere prefix test would accept it.
  // "KmlOverlays/../../" leads to the folder that holds the workspace, and from there into the
  // documents folder if the two are neighbours.
  EXPECT_FALSE(gdb::RemoveWorkspaceFile(Dir(workspace) + L"KmlOverlays/../../" +
                                        base::string::FromUtf8(documents.Path().filename().string()) + L"/keep.txt"));
  EXPECT_FALSE(gdb::RemoveWorkspaceFile(Dir(workspace) + L"linked/keep.txt"));  // the folder resolves outside
  EXPECT_FALSE(gdb::RemoveWorkspaceFile(Dir(workspace) + L"KmlOverlays/sub"));  // a folder
  EXPECT_FALSE(gdb::RemoveWorkspaceFile(L"KmlOverlays/sub/a.kml"));             // not absolute
  // The return values alone don't show that nothing was deleted, so the file itself is checked.
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(outside)));

  EXPECT_TRUE(gdb::RemoveWorkspaceFile(Dir(workspace) + L"KmlOverlays/link"));  // the link itself
  // symlink_status looks at the link and not at its target, as a plain exists on the path would.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "KmlOverlays" / "link")));
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(outside)));
  EXPECT_TRUE(gdb::RemoveWorkspaceFile(inside));
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(inside)));
  EXPECT_FALSE(gdb::RemoveWorkspaceFile(inside));  // gone already
}

TEST_F(WorkspacePaths, FolderDeletionsStayBelowTheWorkspace) {
  const fs::path root = workspace.Path();
  const std::wstring ws = Dir(workspace);
  const std::wstring kept = workspace.MakeTextFile("GcsOverlays/B/t2", "b");
  workspace.MakeTextFile("GcsOverlays/A/t1", "a");
  // A folder elsewhere whose path holds the workspace's path.
  const fs::path echo = fs::path(documents.Path().string() + root.string()) / "GcsOverlays";
  // The path is the documents folder with the whole workspace path appended, such as
  // /d/doc/d/ws/GcsOverlays. It contains the workspace path, but not at its start, so a search
  // anywhere in the text would wrongly accept it.
  fs::create_directories(echo);
  fs::create_directory_symlink(documents.Path(), root / "linked");

  // In order: the workspace itself in three spellings, the folder that only contains its path, a
  // link leading outside, a path with "..", a relative path and a folder that doesn't exist. The
  // one with ".." would end up in B inside the workspace and is refused all the same.
  for (const std::wstring& refused :
       {ws, ws.substr(0, ws.size() - 1), ws + L".", base::string::FromUtf8(echo.string()) + L"/", ws + L"linked/",
        ws + L"GcsOverlays/A/../B/", std::wstring(L"GcsOverlays/A/"), ws + L"GcsOverlays/none/"}) {
    SCOPED_TRACE(base::string::ToUtf8(refused));
    EXPECT_FALSE(gdb::RemoveWorkspaceFolder(refused, ws));
  }
  EXPECT_TRUE(fs::exists(root / "GcsOverlays" / "A" / "t1"));
  EXPECT_TRUE(fs::exists(echo));
  EXPECT_TRUE(fs::exists(documents.Path()));

  // Folder A still holds t1, so this deletes the contents too. Its neighbour B must survive.
  EXPECT_TRUE(gdb::RemoveWorkspaceFolder(ws + L"GcsOverlays/A/", ws));
  EXPECT_FALSE(fs::exists(root / "GcsOverlays" / "A"));
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(kept)));
}

}  // namespace gdbmapvolumetest

// Waypoints: the stream form across its data-version gates and both header versions with
// golden bytes, damaged records, map ids and their placement, comparison rules, links,
// stack placement, category names, photos (relative storage, repair, clean-up), keys and
// stacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_AdventureMetadata.h"
#include "GDB_IsSupportedImageFile.h"
#include "GDB_OldWaypoint.h"
#include "GDB_RouteTrail.h"
#include "GDB_TrackSegmentsFile.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointCategoryNames.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointStack.h"
#include "GdbSideFileWorkspace.h"
#include "GdbTestStreams.h"
#include "GdbWaypointSamples.h"
#include "TLX_JpegFixture.h"
#include "WIN_Encoding.h"
#include "WIN_FileCopy.h"

namespace gdbwaypointtest {

namespace fs = std::filesystem;
using gdb::MapIds_t;
using gdb::Waypoint_t;
using gdbtest::Bytes;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Cat;
using gdbtest::Written;

// Reads the bytes into `target`; whether the stream is still good.
bool ReadInto(Waypoint_t& target, Bytes const& bytes, unsigned short version, unsigned short header = 102) {
  // Read gives no result of its own: damaged or short data shows in the stream state afterwards,
  // so that state is what this helper returns. An unsupported version is different, since Read
  // throws then and the exception passes through to the caller, which the test with version 143
  // relies on.
  Reader_t r(bytes, version, header);
  target.Read(r.In());
  return r.Good();
}

// A waypoint with a few values and no times: the base of the golden tests.
Waypoint_t Small() {
  // The description ends in two blanks on purpose: the golden head holds just the two UTF-8 bytes
  // of é and the terminating zero, so the blanks must be cut before or during writing.
  Waypoint_t w(geo::Position_t(1000, -2000), L"\u00e9  ", 5.0, gdb::gcSymbolAndName, gdb::gcNewWaypointSymbol);
  w.DestinationMapIds(gdbtest::DestinationIds());
  // Both times are cleared last, because setters such as the one for the map ids stamp them with
  // the current time. Cleared any earlier, a time that differs from run to run would get into the
  // golden bytes.
  w.ModificationTime(glo::Optional_t<glo::Time_t>());
  w.CreationTime(glo::Optional_t<glo::Time_t>());
  return w;
}

// Numbers are little-endian: 1000 is 0x3E8 and gives E8 03 00 00, and -2000 is 0xFFFFF830 and
// gives 30 F8 FF FF. Other tests depend on the offsets in this block: the proximity flag is at 11
// (8 position bytes plus 3 for the text), the display mode at 20, the symbol at 24, and the block
// is 33 bytes long. A change to the sample description moves all of them.
const Bytes kSmallHead = {0xE8, 0x03, 0x00, 0x00, 0x30, 0xF8, 0xFF, 0xFF,              // position
                          0xC3, 0xA9, 0x00,                                          // "é", trailing blanks gone
                          0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40,      // proximity 5.0
                          0x01, 0x00, 0x00, 0x00, 0x8D, 0x00, 0x00, 0x00,            // mode 1, symbol 141
                          0x00, 0x00, 0x00, 0x00, 0x00};                             // street .. postal code
// The stored order is not that of the constructor arguments: class and subclass come first there,
// but here they follow the extended id, and the link id closes the 23 bytes. The subclass takes a
// single byte.
const Bytes kDestinationIds = {0xD4, 0xC3, 0xB2, 0xA1, 0x0D, 0x0C, 0x0B, 0x0A,       // map id, feature id
                               0x05, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,       // extended id
                               0x34, 0x12, 0x07, 0x04, 0x03, 0x02, 0x01};            // class, subclass, link
// Absent values take one zero byte each under header 102, while the link count and the contact
// count take four and the category bits two. The contact count is the end of a record at version
// 153, which the test with the huge count uses.
const Bytes kSmallTail = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // elevation, depth, no links
                          0x00, 0x00, 0x00, 0x00, 0x00,        // temperature, modified, geocache, thumbnail, samples
                          0x00, 0x00, 0x00,                    // expiration, category bits
                          0x00, 0x00, 0x00, 0x00};             // no contact infos

TEST(GdbWaypoint, GoldenBytes) {
  // From version 154 on, each of the two id sets starts with its own flag: 1 and 23 bytes for the
  // destination ids, then a lone 0 for the shaping ids, which the sample leaves unset.
  const Bytes at188 = Cat({kSmallHead, {0x01}, kDestinationIds, {0x00}, kSmallTail,
                           {0x00, 0x00, 0x00, 0x00},    // creation, photo, video, extra text
                           U32(0), U32(0)});           // user categories, extensions
  EXPECT_EQ(Written(Small(), 188), at188);
  // 144 to 153: one set of ids, no flag; nothing after the contact infos.
  EXPECT_EQ(Written(Small(), 153), Cat({kSmallHead, kDestinationIds, kSmallTail}));
  // Unset ids from 154 on are the single byte 0.
  Waypoint_t bare = Small();
  bare.DestinationMapIds(MapIds_t());
  // Setting the ids has stamped the times again, so they must be cleared a second time before the
  // comparison with fixed bytes.
  bare.ModificationTime(glo::Optional_t<glo::Time_t>());
  bare.CreationTime(glo::Optional_t<glo::Time_t>());
  EXPECT_EQ(Written(bare, 154), Cat({kSmallHead, {0x00, 0x00}, kSmallTail}));

  // An absent proximity: one byte 0 under header 102, 0 and eight zero bytes under 100.
  Waypoint_t noProximity = Small();
  noProximity.Proximity(glo::Optional_t<double>());
  const Bytes h102 = Written(noProximity, 188, 102);
  const Bytes h100 = Written(noProximity, 188, 100);
  // Offset 11 is the proximity flag. Under header 102 the next byte is already the 1 of the
  // display mode, while under header 100 that 1 comes nine bytes later, after the flag and an
  // eight-byte double.
  EXPECT_EQ(Bytes(h102.begin() + 11, h102.begin() + 13), (Bytes{0x00, 0x01}));
  EXPECT_EQ(Bytes(h100.begin() + 11, h100.begin() + 21), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}));

  Waypoint_t read;
  ASSERT_TRUE(ReadInto(read, at188, 188));
  EXPECT_TRUE(read.Equals(Small()));
  // Equals does not look at the times, so an absent creation time needs a check of its own.
  EXPECT_FALSE(read.CreationTime().IsKnown());
}

// The bytes of the placeholders that a header-100 document adds for an absent value.
std::size_t PlaceholderBytes(unsigned short version) {
  // Example for version 188: 4 * 8 = 32 bytes of doubles, 3 * 4 = 12 of times, 4 for the samples
  // and 1 for the extra text make 49, plus the size of an empty geocache record. At 144 there is
  // no creation time and no extra text, which leaves 32 + 8 + 4 = 44 plus that record.
  const std::size_t doubles = 4 * 8;  // proximity, elevation, depth, temperature
  const std::size_t times = (version >= 158 ? 3 : 2) * 4;  // modified, expiration, created
  const std::size_t samples = 4;
  // The placeholder for absent geocache data is a whole default-constructed record. Its size is
  // measured by writing one with the same version and header, so this sum stays right when the
  // geocache layout differs between versions.
  gdbtest::Writer_t emptyCache(version, 100);
  // The geocache data is written here without a waypoint around it, so the string encoding is set
  // on the stream by hand.
  emptyCache.Out().Stream().encodingp(win::Utf8Encoding());
  gdb::GeocacheData_t().Write(emptyCache.Out());
  const std::size_t geocache = emptyCache.Data().size();
  // An empty extra text is just its terminating zero, hence one byte, and the field exists from
  // version 161 on.
  const std::size_t extra = version >= 161 ? 1 : 0;
  return doubles + times + samples + geocache + extra;
}

TEST(GdbWaypoint, StreamFormAcrossVersionsAndHeaders) {
  const Waypoint_t full = gdbtest::FullWaypoint();
  // The versions sit on both sides of each gate: 153/154 for the second id set, 157/158 for the
  // creation time, 159/160 for photo and video, 160/161 for the extra text, 173/174 for the
  // adventure metadata, 183/184 for the user categories and 187/188 for the extensions. A new gate
  // needs its two neighbours added here.
  for (unsigned short version : {144, 150, 153, 154, 157, 158, 159, 160, 161, 173, 174, 180, 183, 184, 187, 188}) {
    for (unsigned short header : {100, 102}) {
      // The adventure-metadata gate writes an absent-marker that needs header 102.
      if (header == 100 && version >= 174 && version <= 187) continue;
      SCOPED_TRACE(testing::Message() << "version " << version << " header " << header);
      const Bytes bytes = Written(full, version, header);
      Waypoint_t read;
      read.MakeStackTop(7);
      ASSERT_TRUE(ReadInto(read, bytes, version, header));

      Waypoint_t expected = full;
      if (version < 154) expected.ShapingMapIds(MapIds_t());  // only the valid destination ids are kept
      if (version < 184) expected.UserCategories({});
      // Equals ignores the times, the photo and video paths, the extra text and the geocache data,
      // so a loss there would pass this line. That is why those fields are checked one by one
      // afterwards.
      EXPECT_TRUE(read.Equals(expected));
      EXPECT_TRUE(read.DestinationMapIds().Equals(gdbtest::DestinationIds()));
      EXPECT_EQ(read.ModificationTime().Value().Seconds(), 1600000000L);
      // Before version 158 no creation time is stored and the reader fills it from the
      // modification time, so 1600000000 comes back in place of 1500000000.
      EXPECT_EQ(read.CreationTime().Value().Seconds(), version >= 158 ? 1500000000L : 1600000000L);
      EXPECT_EQ(read.PhotoPath(), version >= 160 ? full.PhotoPath() : L"");
      EXPECT_EQ(read.VideoPath(), version >= 160 ? full.VideoPath() : L"");
      EXPECT_EQ(read.ExtraText().IsKnown(), version >= 161);
      EXPECT_EQ(read.UserCategories().size(), version >= 184 ? 2u : 0u);
      auto trail = read.Extensions().GetExtension<gdb::RouteTrail_t>(3);
      EXPECT_EQ(trail != nullptr, version >= 188);
      ASSERT_TRUE(read.GeocacheData().IsKnown());
      EXPECT_EQ(read.GeocacheData().Value().Name(), L"Cache");
      EXPECT_TRUE(read.IsStackTop());  // reading assigns: the target keeps its place
      // Writing the result again must reproduce the input byte for byte. This catches a field that
      // the reader takes in wrongly but that neither Equals nor the single checks look at.
      EXPECT_EQ(Written(read, version, header), bytes);

      // Every placeholder of an absent value, and nothing else, separates the headers.
      Waypoint_t empty;
      const Bytes short102 = Written(empty, version, 102);
      if (header == 100) {
        const Bytes long100 = Written(empty, version, 100);
        EXPECT_EQ(long100.size(), short102.size() + PlaceholderBytes(version));
        // The target starts with a position of its own, so being equal to the empty waypoint
        // afterwards proves that the read replaced its contents. The placeholders must come back
        // as absent values and not as zeros or empty texts.
        Waypoint_t back(geo::Position_t(5, 5));
        ASSERT_TRUE(ReadInto(back, long100, version, 100));
        EXPECT_TRUE(back.Equals(empty));
        EXPECT_FALSE(back.ModificationTime().IsKnown());
        EXPECT_FALSE(back.GeocacheData().IsKnown());
        EXPECT_FALSE(back.ExtraText().IsKnown());
      }
    }
  }
}

TEST(GdbWaypoint, MapIdsOfOldVersionsGoWhereTheyBelong) {
  // Unset destination ids, valid shaping ids: the shaping ids are stored ...
  Waypoint_t shaping;
  // Version 153 has room for one id set. With no valid destination ids the writer uses that room
  // for the shaping ids, and the reader then has only the first byte of the extended id, here
  // 0x0D, to tell which set it was.
  shaping.ShapingMapIds(gdbtest::ShapingIds());
  Waypoint_t read;
  ASSERT_TRUE(ReadInto(read, Written(shaping, 153), 153));
  // ... and come back as shaping ids, since their extended id marks a shaping point.
  EXPECT_TRUE(read.ShapingMapIds().Equals(gdbtest::ShapingIds()));
  EXPECT_FALSE(read.DestinationMapIds().IsValid());
  EXPECT_TRUE(read.BestMapIds().Equals(gdbtest::ShapingIds()));

  // Valid shaping ids without the shaping-point mark land in the destination ids.
  MapIds_t plain = gdbtest::ShapingIds();
  // Changing the first byte to 0x0C removes the shaping mark but leaves the ids valid, since
  // validity depends on the map, link and feature ids. The same target is read into again, so the
  // last check also shows that the shaping ids from the first read are gone.
  plain.ExtFeatureId(gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x0C, 0, 0, 0, 0, 0, 0, 0}));
  Waypoint_t notShaping;
  notShaping.ShapingMapIds(plain);
  ASSERT_TRUE(ReadInto(read, Written(notShaping, 153), 153));
  EXPECT_TRUE(read.DestinationMapIds().Equals(plain));
  EXPECT_FALSE(read.ShapingMapIds().IsValid());
}

TEST(GdbWaypoint, CreationTimeOfOldVersionsIsTheModificationTime) {
  Waypoint_t w = Small();
  // Two different values, 100 and 200, show which time the reader took: version 157 stores only
  // the modification time, so 200 is expected for both.
  w.CreationTime(glo::Time_t(100L));
  w.ModificationTime(glo::Time_t(200L));
  Waypoint_t read;
  ASSERT_TRUE(ReadInto(read, Written(w, 157), 157));
  EXPECT_EQ(read.CreationTime().Value().Seconds(), 200L);
  // The target still holds 200 from the read before. A record without a modification time has to
  // clear the creation time as well and not leave the old one standing.
  ASSERT_TRUE(ReadInto(read, Written(Small(), 157), 157));
  EXPECT_FALSE(read.CreationTime().IsKnown());
}

TEST(GdbWaypoint, AdventureMetadataOfVersions174To187) {
  Waypoint_t w = Small();
  auto metadata = std::make_shared<gdb::AdventureMetadata_t>("adv-1", L"Title", L"Desc", L"Hike", 3u);
  w.Extensions().AddOrReplaceExtension(metadata, 0);
  // Written as an absent flag only: the last byte at 180.
  const Bytes at180 = Written(w, 180);
  // The metadata sits in the extensions, but version 180 has no extension block and the writer
  // puts a bare 0 in the metadata field, so the bytes match those of a waypoint without any
  // metadata.
  EXPECT_EQ(at180, Written(Small(), 180));
  EXPECT_EQ(at180.back(), 0x00);
  // A stored flag 1 and payload put the metadata into the extensions under index 0.
  Bytes stored(at180.begin(), at180.end() - 1);
  stored.push_back(0x01);
  const Bytes payload = Written(*metadata, 180);
  stored.insert(stored.end(), payload.begin(), payload.end());
  Waypoint_t read;
  ASSERT_TRUE(ReadInto(read, stored, 180));
  auto back = read.Extensions().GetExtension<gdb::AdventureMetadata_t>(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->AdventureId(), "adv-1");
  EXPECT_EQ(back->Title(), L"Title");
  EXPECT_EQ(back->Difficulty(), 3u);
  // At 184 the user categories follow the flag.
  Waypoint_t withCategories = Small();
  withCategories.UserCategories({L"A"});
  const Bytes at184 = Written(withCategories, 184);
  // The last seven bytes are one for the metadata flag, four for the category count and two for
  // the text "A" with its terminating zero.
  EXPECT_EQ(Bytes(at184.end() - 7, at184.end()), Cat({{0x00}, U32(1), {'A', 0x00}}));
}

TEST(GdbWaypoint, DamagedRecordsLeaveTheTargetUnchanged) {
  const Bytes bytes = Written(gdbtest::FullWaypoint(), 188);
  Waypoint_t target = Small();
  // The record is cut after each possible number of bytes, from none to all but one, so the data
  // ends once inside or before every field. Read must therefore commit its values only after the
  // last field has arrived; assigning them as they come would alter the target.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(ReadInto(target, Bytes(bytes.begin(), bytes.begin() + size), 188)) << size;
    // A fatal check, because the same target serves all rounds: once changed, it would make each
    // later size fail too and hide the first one that went wrong.
    ASSERT_TRUE(target.Equals(Small())) << size;
  }
  // Out-of-range values inside the record: a latitude beyond the pole, a display mode and
  // a symbol that do not exist.
  const Bytes good = Written(Small(), 188);
  struct Case_t {
    std::size_t at;
    Bytes value;
  };
  // The offsets are those of the golden head: 0 is the first coordinate, 20 the display mode and
  // 24 the symbol. 0x40000001 is one step past 0x40000000, so the limit itself is probed and not
  // some far-off value. The record keeps its full length, which means that the range checks have
  // to fail the read, not the end of the data.
  for (Case_t const& c : {Case_t{0, U32(0x40000001)}, Case_t{20, U32(9)}, Case_t{24, U32(300)}}) {
    Bytes bad = good;
    std::copy(c.value.begin(), c.value.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
    EXPECT_FALSE(ReadInto(target, bad, 188)) << c.at;
    EXPECT_TRUE(target.Equals(Small())) << c.at;
  }
  // A huge contact-info count fails at the end of the data instead of asserting.
  Bytes huge = Written(Small(), 153);
  // Version 153 ends with the contact count, so overwriting the last four bytes changes nothing
  // else. The record then announces 4294967295 entries and holds none.
  std::copy_n(U32(0xFFFFFFFF).begin(), 4, huge.end() - 4);
  EXPECT_FALSE(ReadInto(target, huge, 153));
}

TEST(GdbWaypoint, ValuesThatCannotBeReadBackAreNeverWritten) {
  // A symbol outside the valid ranges is stored as the plain waypoint symbol.
  Waypoint_t w = Small();
  // The reader refuses symbol 300, as the damaged-record cases show. Written unchanged, it would
  // make the whole waypoint unreadable, so a substitute symbol has to reach the stream.
  w.Symbol(gdb::Symbol_t(300));
  Waypoint_t read;
  ASSERT_TRUE(ReadInto(read, Written(w, 188), 188));
  EXPECT_EQ(read.Symbol(), gdb::gcWaypointSymbol);
  // Times beyond the signed 32-bit range throw.
  w.ExpirationTime(glo::Time_t(static_cast<long>(INT32_MAX) + 1));
  gdbtest::Writer_t out(188);
  EXPECT_THROW(w.Write(out.Out()), base::except::OutOfRange_t);
  // Older versions than 144 belong to the old record classes.
  EXPECT_THROW(ReadInto(read, Written(Small(), 188), 143), doc::InvalidVersionException_t);
}

TEST(GdbWaypoint, MapIdRules) {
  struct Case_t {
    uint32_t mapId;
    uint32_t linkId;
    uint32_t featureId;
    bool valid;
  };
  // Ids are valid when the map id is not 0 and at least one of link id and feature id is not
  // 0xFFFFFFFF, the value for an absent one. The last two rows have one of the two each, and the
  // third row has neither.
  for (Case_t const& c : {Case_t{0, 1, 1, false}, Case_t{0, 0xFFFFFFFF, 5, false}, Case_t{9, 0xFFFFFFFF, 0xFFFFFFFF, false},
                          Case_t{9, 0xFFFFFFFF, 5, true}, Case_t{9, 4, 0xFFFFFFFF, true}}) {
    EXPECT_EQ(MapIds_t(0, 0, c.mapId, c.linkId, c.featureId, gdb::ExtFeatureId_t()).IsValid(), c.valid) << c.mapId;
  }
  struct Shape_t {
    uint8_t first;
    bool shaping;
    bool routeNode;
  };
  // The whole first byte is compared, not some of its bits: 0x8D shares its low bits with 0x0D and
  // 31 (0x1F) shares them with 0x0F, yet neither is a shaping point. Route nodes are 31 and 33,
  // with 32 between them left out.
  for (Shape_t const& c : {Shape_t{0x0D, true, false}, Shape_t{0x0F, true, false}, Shape_t{0x0C, false, false},
                           Shape_t{0x8D, false, false}, Shape_t{31, false, true}, Shape_t{33, false, true},
                           Shape_t{32, false, false}, Shape_t{0xFF, false, false}}) {
    const gdb::ExtFeatureId_t ext(gdb::ExtFeatureId_t::Bytes_t{c.first, 0, 0, 0, 0, 0, 0, 0});
    // Map, link and feature id are all 1, so the ids are valid and the first byte of the extended
    // id alone decides the answer.
    EXPECT_EQ(MapIds_t(0, 0, 1, 1, 1, ext).IsShapingPoint(), c.shaping) << int(c.first);
    EXPECT_EQ(ext.IsRouteNode(), c.routeNode) << int(c.first);
  }
  gdb::ExtFeatureId_t ext(gdb::ExtFeatureId_t::Bytes_t{1, 2, 3, 4, 5, 6, 7, 8});
  // A cleared extended id is filled with 0xFF and not with zeros, and equals a default-constructed
  // one. Code that tests for an unset id must not compare it with zero bytes.
  ext.Clear();
  EXPECT_EQ(ext, gdb::ExtFeatureId_t());
  EXPECT_EQ(ext.Bytes()[3], 0xFF);

  // From the map engine's identifier: the link id only for extended ids beginning with 1
  // or 15.
  MDB_tmap_id_type id;
  // The 16 bytes are read as map id, link id and extended id, the first two little-endian: 78 56
  // 34 12 gives 0x12345678 and 44 33 22 11 gives 0x11223344. The extended id starts at byte 8 with
  // 15, and the feature id comes from the separate argument 42.
  id.bytes = {0x78, 0x56, 0x34, 0x12, 0x44, 0x33, 0x22, 0x11, 15, 2, 3, 4, 5, 6, 7, 8};
  const MapIds_t road(3, 4, 42, id);
  EXPECT_EQ(road.MapId(), 0x12345678u);
  EXPECT_EQ(road.LinkId(), 0x11223344u);
  EXPECT_EQ(road.FeatureId(), 42u);
  EXPECT_EQ(road.ExtFeatureId(), gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{15, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(gdb::ExtFeatureId_t(id), road.ExtFeatureId());
  // With 5 at the start of the extended id, bytes 4 to 7 are no longer taken as a link id,
  // although they are unchanged, and the link id becomes the absent value.
  id.bytes[8] = 5;
  EXPECT_EQ(MapIds_t(3, 4, 42, id).LinkId(), 0xFFFFFFFFu);

  // Equals compares all six fields; a truncated read changes nothing.
  MapIds_t other = gdbtest::DestinationIds();
  EXPECT_TRUE(other.Equals(gdbtest::DestinationIds()));
  other.FeatureSubClass(8);
  EXPECT_FALSE(other.Equals(gdbtest::DestinationIds()));
  const Bytes stored = Written(gdbtest::DestinationIds(), 188);
  ASSERT_EQ(stored, Cat({{0x01}, kDestinationIds}));
  MapIds_t target = gdbtest::ShapingIds();
  // The missing byte is the top one of the link id, the last field stored. All other fields have
  // been read by then, so this shows that they are not assigned one at a time.
  Reader_t r(Bytes(stored.begin(), stored.end() - 1), 188);
  target.Read(r.In());
  EXPECT_FALSE(r.Good());
  EXPECT_TRUE(target.Equals(gdbtest::ShapingIds()));
  // A stored 0 flag reads as the defaults.
  Reader_t unset(Bytes{0x00}, 188);
  // The target still holds valid shaping ids here, so a 0 flag has to reset it; skipping the
  // assignment would leave the old ids in place.
  target.Read(unset.In());
  EXPECT_TRUE(target.Equals(MapIds_t()));
}

TEST(GdbWaypoint, EqualsAndFuzzyEquals) {
  const Waypoint_t base = gdbtest::FullWaypoint();
  struct Case_t {
    char const* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing and
    // convert to it.
    void (*change)(Waypoint_t&);
    bool equals;
    bool fuzzy;
  };
  // Neither comparison implies the other. Equals ignores photo path, video path and extra text,
  // while FuzzyEquals rejects a different photo or video path and two different extra texts.
  // FuzzyEquals in turn accepts many values that are empty on one side, such as city, depth, links
  // or contacts, but not an elevation or a photo path missing on one side. Both let the elevation
  // differ by 1: 1234.5 matches 1235.5 but not 1236.0. In descriptions the fuzzy form skips
  // carriage returns, except one at the very end.
  const std::vector<Case_t> cases = {
      {"nothing", [](Waypoint_t&) {}, true, true},
      {"times", [](Waypoint_t& w) { w.ModificationTime(glo::Time_t(5L)); }, true, true},
      {"position by 325", [](Waypoint_t& w) { w.Position(geo::Position_t(123456789 + 325, -98765432 - 325)); }, false, true},
      {"position by 326", [](Waypoint_t& w) { w.Position(geo::Position_t(123456789 + 326, -98765432)); }, false, false},
      {"empty city", [](Waypoint_t& w) { w.City(L""); }, false, true},
      {"other city", [](Waypoint_t& w) { w.City(L"Linz"); }, false, false},
      {"empty postal code", [](Waypoint_t& w) { w.PostalCode(L""); }, false, true},
      {"description without CR", [](Waypoint_t& w) { w.Description(L"Gipfel \u00e9\nline two"); }, false, true},
      {"description with more CRs", [](Waypoint_t& w) { w.Description(L"\rGipfel \u00e9\r\r\nline two"); }, false, true},
      {"description ends in CR", [](Waypoint_t& w) { w.Description(L"Gipfel \u00e9\r\nline two\r"); }, false, false},
      {"description shorter", [](Waypoint_t& w) { w.Description(L"Gipfel \u00e9\r\nline"); }, false, false},
      {"elevation by 1", [](Waypoint_t& w) { w.Elevation(1235.5); }, true, true},
      {"elevation by 1.5", [](Waypoint_t& w) { w.Elevation(1236.0); }, false, false},
      {"elevation unset", [](Waypoint_t& w) { w.Elevation(glo::Optional_t<double>()); }, false, false},
      {"proximity by 0.00005", [](Waypoint_t& w) { w.Proximity(25.50005); }, false, true},
      {"proximity by 0.001", [](Waypoint_t& w) { w.Proximity(25.501); }, false, false},
      {"proximity unset", [](Waypoint_t& w) { w.Proximity(glo::Optional_t<double>()); }, false, true},
      {"depth unset", [](Waypoint_t& w) { w.Depth(glo::Optional_t<double>()); }, false, true},
      {"symbol", [](Waypoint_t& w) { w.Symbol(gdb::Symbol_t(151)); }, false, false},
      {"display mode", [](Waypoint_t& w) { w.DisplayMode(gdb::gcSymbolOnly); }, false, false},
      {"no links", [](Waypoint_t& w) { w.Links(gdb::Links_t()); }, false, true},
      {"links reordered", [](Waypoint_t& w) { w.Links(gdb::Links_t({L"file:///x", L"https://example.org/a"})); }, false, false},
      {"no categories", [](Waypoint_t& w) { w.CategoryBits(0); }, false, true},
      {"other categories", [](Waypoint_t& w) { w.CategoryBits(1); }, false, false},
      {"no contacts", [](Waypoint_t& w) { w.ContactInfos({}); }, false, true},
      {"one contact", [](Waypoint_t& w) { w.ContactInfos({gdb::ContactInfo_t(L"+43 316 1", std::wstring(L"office"))}); }, false, false},
      {"samples unset", [](Waypoint_t& w) { w.Samples(glo::Optional_t<int>()); }, false, true},
      {"other samples", [](Waypoint_t& w) { w.Samples(13); }, false, false},
      {"other expiration", [](Waypoint_t& w) { w.ExpirationTime(glo::Time_t(1L)); }, false, false},
      {"photo path", [](Waypoint_t& w) { w.PhotoPath(L""); }, true, false},
      {"video path", [](Waypoint_t& w) { w.VideoPath(L"/v.mp4"); }, true, false},
      {"extra text unset", [](Waypoint_t& w) { w.ExtraText(glo::Optional_t<std::wstring>()); }, true, true},
      {"other extra text", [](Waypoint_t& w) { w.ExtraText(std::wstring(L"x")); }, true, false},
      {"no user categories", [](Waypoint_t& w) { w.UserCategories({}); }, false, true},
      {"shaping ids", [](Waypoint_t& w) { w.ShapingMapIds(MapIds_t()); }, false, true},
      {"geocache", [](Waypoint_t& w) { w.GeocacheData(glo::Optional_t<gdb::GeocacheData_t>()); }, true, true},
  };
  for (Case_t const& c : cases) {
    Waypoint_t changed = base;
    c.change(changed);
    EXPECT_EQ(changed.Equals(base), c.equals) << c.what;
    // Each pair is compared in both directions, because a rule such as "an empty value matches any
    // other" is easily written for one side alone.
    EXPECT_EQ(base.Equals(changed), c.equals) << c.what;
    EXPECT_EQ(changed.FuzzyEquals(base), c.fuzzy) << c.what;
    EXPECT_EQ(base.FuzzyEquals(changed), c.fuzzy) << c.what;
  }
  Waypoint_t far = base;
  // The table moves the first coordinate past the limit; this does the same for the second one
  // alone. The limit of 325 is inclusive, holds for each coordinate separately and applies in both
  // directions.
  far.Position(geo::Position_t(123456789, -98765432 + 326));
  EXPECT_FALSE(far.PositionFuzzyEquals(base));
  far.Position(geo::Position_t(123456789 - 325, -98765432 + 325));
  EXPECT_TRUE(far.PositionFuzzyEquals(base));
}

TEST(GdbWaypoint, StackPlacementBelongsToTheTarget) {
  Waypoint_t top = Small();
  top.MakeStackTop(4);
  Waypoint_t source = gdbtest::FullWaypoint();
  source.MakeStackChild(9);
  // Assignment copies the contents but not the place in a stack: the target stays the top of stack
  // 4 and takes nothing from the source's place as a child of stack 9. Code that wants to move a
  // waypoint within stacks has to set the place explicitly.
  top = source;
  EXPECT_TRUE(top.IsStackTop());
  EXPECT_EQ(top.StackId().Value(), 4u);
  // Every other field is taken over, the ones Equals does not compare included.
  EXPECT_TRUE(top.Equals(source));
  EXPECT_EQ(top.PhotoPath(), source.PhotoPath());
  EXPECT_EQ(top.VideoPath(), source.VideoPath());
  EXPECT_EQ(top.ExtraText().Value(), L"extra");
  EXPECT_EQ(top.CreationTime().Value(), source.CreationTime().Value());
  EXPECT_EQ(top.ModificationTime().Value(), source.ModificationTime().Value());
  EXPECT_NE(top.Extensions().GetExtension<gdb::RouteTrail_t>(3), nullptr);
  EXPECT_TRUE(top.GeocacheData().IsKnown());

  // Copy construction differs from assignment here: a new object has no earlier place to keep, so
  // it takes over the source's state and stack id.
  const Waypoint_t copy(source);
  EXPECT_TRUE(copy.IsStackChild());
  EXPECT_EQ(copy.StackId().Value(), 9u);
  top.ClearStackInfo();
  EXPECT_FALSE(top.IsStackTop());
  EXPECT_FALSE(top.StackId().IsKnown());
}

TEST(GdbWaypoint, LinksContactsAndTimeStamps) {
  Waypoint_t w;
  EXPECT_FALSE(w.ModificationTime().IsKnown());
  w.Links(gdb::Links_t({L"a", L"b"}));
  ASSERT_TRUE(w.CreationTime().IsKnown());
  const glo::Time_t created = w.CreationTime().Value();
  // The creation time is replaced by 10, a value the clock cannot give, so that a second stamp by
  // AddLinks would show.
  w.CreationTime(glo::Time_t(10L));
  w.AddLinks(gdb::Links_t({L"a"}));
  EXPECT_EQ(w.Links().Links(), (std::vector<std::wstring>{L"a", L"b", L"a"}));
  EXPECT_EQ(w.CreationTime().Value().Seconds(), 10L);  // set once
  // Not a strict comparison, since both calls may fall into the same second.
  EXPECT_GE(w.ModificationTime().Value().Seconds(), created.Seconds());
  // Each entry given removes one match, the first: from a, b, a the leading a goes and the last
  // one stays. The unknown "zz" is skipped without an effect on the rest.
  w.RemoveLinks(gdb::Links_t({L"a", L"zz"}));
  EXPECT_EQ(w.Links().Links(), (std::vector<std::wstring>{L"b", L"a"}));
  w.ReplaceLink(L"a", L"c");
  w.ReplaceLink(L"none", L"d");
  EXPECT_EQ(w.Links().Links(), (std::vector<std::wstring>{L"b", L"c"}));

  const gdb::ContactInfo_t one(L"1", std::wstring(L"home"));
  const gdb::ContactInfo_t two(L"2", glo::Optional_t<std::wstring>());
  w.AddContactInfos({one, two, one});
  // As with links, one match goes per entry, which leaves two and the second copy of one. The
  // other entry has the same number but no category, so it matches nothing: both parts must agree.
  w.RemoveContactInfos({one, gdb::ContactInfo_t(L"1", glo::Optional_t<std::wstring>())});
  ASSERT_EQ(w.ContactInfos().size(), 2u);
  EXPECT_TRUE(w.ContactInfos()[0].Equals(two));
  EXPECT_TRUE(w.ContactInfos()[1].Equals(one));

  // Trailing blanks are cut from a description but leading ones are kept.
  w.Description(L"  text  ");
  EXPECT_EQ(w.Description(), L"  text");
  std::wstring search;
  w.UserCategories({L"U"});
  gdb::GeocacheData_t cache;
  cache.Name(L"N");
  cache.PlacedBy(L"P");
  cache.AddShortDescription({L"S", false});
  cache.AddLongDescription({L"L", true});
  w.GeocacheData(cache);
  w.SearchStr(search);
  // The parts follow each other without separators: description, links b and c, user category U,
  // then name, owner, short and long description of the geocache. The waypoint also holds two
  // contact entries at this point, and they do not appear in the text.
  EXPECT_EQ(search, L"  textbcUNPSL");
}

TEST(GdbWaypoint, ContactEntriesAreSpreadOverSixTextsByCategory) {
  using Entry = gdb::ContactInfo_t;
  // Builds an entry whose category is known, even if it is empty. An entry without any category
  // has to be made with an unset optional, as one of the cases does.
  auto const with = [](std::wstring const& number, std::wstring const& category) {
    return Entry(number, glo::Optional_t<std::wstring>(category));
  };
  struct Case_t {
    char const* name;
    std::vector<std::wstring> before;  // phone, phone2, fax, email, homepage, extra
    std::vector<Entry> entries;
    std::vector<std::wstring> after;
  };
  std::vector<std::wstring> const none(6);
  // A phone entry goes to the phone text if that is empty, else to phone2 if that is empty, else
  // nowhere. The other five categories overwrite their text, so the last entry counts. Example:
  // phone2 "p2", phone "p", phone "x" gives p2 in phone2, then p in the empty phone, and x finds
  // both filled and is dropped.
  std::vector<Case_t> const cases{
      {"each category to its text",
       none,
       {with(L"1", L"phone"), with(L"2", L"phone2"), with(L"3", L"fax"), with(L"4", L"email"),
        with(L"5", L"homepage"), with(L"6", L"ExtraInfo")},
       {L"1", L"2", L"3", L"4", L"5", L"6"}},
      {"two phones fill both, a third changes nothing",
       none,
       {with(L"a", L"phone"), with(L"b", L"phone"), with(L"c", L"phone")},
       {L"a", L"b", L"", L"", L"", L""}},
      {"a phone after phone2 leaves phone2",
       none,
       {with(L"p2", L"phone2"), with(L"p", L"phone"), with(L"x", L"phone")},
       {L"p", L"p2", L"", L"", L"", L""}},
      {"letter case of the category does not count",
       none,
       {with(L"1", L"PHONE"), with(L"3", L"Fax"), with(L"4", L"EMail"), with(L"6", L"extrainfo")},
       {L"1", L"", L"3", L"4", L"", L"6"}},
      {"a later entry replaces an earlier one, phone2 included",
       none,
       {with(L"old", L"fax"), with(L"new", L"fax"), with(L"q", L"phone2"), with(L"r", L"phone2")},
       {L"", L"r", L"new", L"", L"", L""}},
      {"no category, another category and a near name are ignored",
       none,
       {Entry(L"9", glo::Optional_t<std::wstring>()), with(L"8", L"home"), with(L"7", L"phone 2"),
        with(L"6", L"")},
       none},
      {"texts that no entry fills keep the caller's values; a set phone moves the next to phone2",
       {L"P", L"", L"F", L"E", L"H", L"X"},
       {with(L"new", L"phone"), with(L"mail", L"email")},
       {L"P", L"new", L"F", L"mail", L"H", L"X"}},
      {"with both phones set a phone entry changes nothing",
       {L"P", L"Q", L"", L"", L"", L""},
       {with(L"new", L"phone")},
       {L"P", L"Q", L"", L"", L"", L""}},
  };
  for (Case_t const& c : cases) {
    std::vector<std::wstring> texts = c.before;
    // The six texts are passed by reference and serve as input and output: what they hold before
    // the call decides where a phone entry goes.
    gdb::ContactInfo(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], c.entries);
    EXPECT_EQ(texts, c.after) << c.name;
  }
}

TEST(GdbWaypoint, CategoryNamesFollowTheBits) {
  const std::vector<std::wstring> names = gdb::WaypointCategoryNames().CategoryNames();
  ASSERT_EQ(names.size(), 16u);
  Waypoint_t w;
  EXPECT_TRUE(w.CategoryNames().empty());
  // 0x8009 has bits 0, 3 and 15 set. The bit number is the index into the list of 16 names, and
  // the result follows ascending bits.
  w.CategoryBits(0x8009);
  EXPECT_EQ(w.CategoryNames(), (std::vector<std::wstring>{names[0], names[3], names[15]}));
}

TEST(GdbWaypoint, SupportedImageExtensions) {
  struct Case_t {
    wchar_t const* path;
    bool supported;
  };
  // Letter case does not matter, and the extension is the one at the end of the file name: a dot
  // in a folder name, as in "/a.jpg/b", does not count, nor does an earlier one, as in
  // "b.jpg.txt".
  for (Case_t const& c : {Case_t{L"/a/b.jpeg", true}, Case_t{L"/a/b.JPG", true}, Case_t{L"b.Png", true},
                          Case_t{L"b.gif", true}, Case_t{L"b.jpe", true}, Case_t{L"b.tif", true},
                          Case_t{L"b.TIFF", true}, Case_t{L"/a/b", false}, Case_t{L"/a.jpg/b", false},
                          Case_t{L"b.bmp", false}, Case_t{L"b.jpg.txt", false}, Case_t{L"", false}}) {
    EXPECT_EQ(gdb::HasSupportedImageExtension(c.path), c.supported) << base::string::ToUtf8(c.path);
  }
}

TEST(GdbWaypoint, KeysOrderByNameAlone) {
  using gdb::WaypointId_t;
  using gdb::WaypointType_t;
  // The two keys differ in letter case, a trailing blank, type and flag, yet neither sorts before
  // the other, so an ordered container treats them as the same key.
  const WaypointId_t a(gdb::Name_t(L"alpha"), WaypointType_t(WaypointType_t::Type_t(17)), true);
  const WaypointId_t upper(gdb::Name_t(L"ALPHA "), WaypointType_t(WaypointType_t::Type_t(0)));
  const WaypointId_t b(gdb::Name_t(L"Beta"));
  EXPECT_FALSE(a < upper);
  EXPECT_FALSE(upper < a);
  EXPECT_TRUE(a < b);
  EXPECT_EQ(a.String(), L"Waypoint: alpha");
  // The target starts with the flag set to show that reading clears it: the key written had its
  // flag set too, so the flag does not travel through the stream.
  WaypointId_t read(gdb::Name_t(L"x"), WaypointType_t(), true);
  Reader_t r(Written(a, 188), 188);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(read.Name().Str(), L"alpha");
  EXPECT_EQ(read.Type().Type(), 17);
  EXPECT_FALSE(read.Flag());
  // The name is complete here, but the data ends within the type. The name must not be taken over
  // by itself, so "alpha" from the read before remains.
  Reader_t shortKey(Bytes{'a', 'b', 0x00, 0x01}, 188);
  read.Read(shortKey.In());
  EXPECT_EQ(read.Name().Str(), L"alpha");
  Reader_t old(Written(a, 188), 143);
  EXPECT_THROW(read.Read(old.In()), doc::InvalidVersionException_t);
}

TEST(GdbWaypoint, StackMembersAndBox) {
  using gdb::WaypointId_t;
  gdb::WaypointStack_t stack(100);
  EXPECT_TRUE(stack.BoundingBox().IsEmpty());
  EXPECT_FALSE(stack.Flag());
  stack.AddWaypoint(WaypointId_t(gdb::Name_t(L"b")), Waypoint_t(geo::Position_t(10, 20)));
  stack.AddWaypoint(WaypointId_t(gdb::Name_t(L"a")), Waypoint_t(geo::Position_t(-5, 40)));
  // A key already in the stack keeps its position.
  stack.AddWaypoint(WaypointId_t(gdb::Name_t(L"B")), Waypoint_t(geo::Position_t(500, 500)));
  ASSERT_EQ(stack.Members().size(), 2u);
  // The first corner holds the larger values of both coordinates and the second the smaller ones:
  // 10 and -5 give the first coordinate, 40 and 20 the second. Neither corner is itself a member.
  EXPECT_EQ(stack.BoundingBox(), geo::Box_t(geo::Position_t(10, 40), geo::Position_t(-5, 20)));
  stack.RemoveWaypoint(WaypointId_t(gdb::Name_t(L"A")));
  // Removing a member shrinks the box again. With one waypoint left both corners are its position,
  // which still counts as a box with contents, unlike the empty one after the last removal.
  EXPECT_EQ(stack.BoundingBox(), geo::Box_t(geo::Position_t(10, 20), geo::Position_t(10, 20)));
  stack.RemoveWaypoint(WaypointId_t(gdb::Name_t(L"b")));
  EXPECT_TRUE(stack.BoundingBox().IsEmpty());
}

// Photos: stored relative to the workspace, repaired from the photo folder, deleted only
// inside the workspace.
class WaypointPhotos : public gdbtest::SideFileWorkspace_t {
 protected:
  static std::wstring MakePhoto(fs::path const& path) {
    // The stream does not create folders, so the parent has to exist before the file is opened.
    fs::create_directories(path.parent_path());
    const std::vector<uint8_t> jpeg = tlx::test::MakeJpeg(4, 4, std::vector<uint8_t>(12, 200));
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete on disk when the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(jpeg.data()),
                                                static_cast<std::streamsize>(jpeg.size()));
    return base::string::FromUtf8(path.string());
  }
};

TEST_F(WaypointPhotos, PhotoPathIsStoredRelativeToTheWorkspace) {
  Waypoint_t w = Small();
  w.PhotoPath(Root() + L"GeotaggedPhotos/IMG_7.JPG");
  // The record folder is a neighbour of the photo folder. The path stored must therefore be
  // relative to the workspace root, not to the folder passed to the stream.
  const std::wstring folder = Root() + L"Database/";
  bin::stringstream stream;
  {
    doc::Output_t out(stream, gdbtest::Info(188), folder);
    w.Write(out);
  }
  const Bytes bytes = stream.Buffer();
  const std::string relative = "GeotaggedPhotos/IMG_7.JPG";
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), relative.begin(), relative.end()), bytes.end());
  const std::string root = base::string::ToUtf8(Root());
  // No part of the record may contain the workspace root, or the stored photo would be lost once
  // the workspace lies elsewhere.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), root.begin(), root.end()), bytes.end());
  bin::stringstream in(bytes);
  // Reading needs the record folder too, as the full path is built again from it. The photo file
  // itself is not created in this test, so neither direction may depend on its existence.
  doc::Input_t input(in, gdbtest::Info(188), false, folder);
  Waypoint_t read;
  read.Read(input);
  ASSERT_TRUE(in.good());
  EXPECT_EQ(read.PhotoPath(), w.PhotoPath());
}

TEST_F(WaypointPhotos, FixPhotoPathFindsThePhotoInThePhotoFolder) {
  const std::wstring moved = MakePhoto(Workspace().Path() / "GeotaggedPhotos" / "IMG_1.JPG");
  Waypoint_t w;
  w.PhotoPath(L"/gone/away/IMG_1.JPG");
  EXPECT_FALSE(w.HasPhoto());
  // The folder of the old path is gone, so the repair goes by the file name, IMG_1.JPG, in the
  // workspace's photo folder. On success it also builds the thumbnail from the photo found.
  EXPECT_TRUE(w.FixPhotoPath());
  EXPECT_EQ(w.PhotoPath(), moved);
  EXPECT_TRUE(w.HasPhoto());
  EXPECT_TRUE(w.Thumbnail().HasImage());
  EXPECT_EQ(w.Thumbnail().PhotoPath(), moved);
  EXPECT_FALSE(w.FixPhotoPath());  // nothing to repair any more

  Waypoint_t missing;
  missing.PhotoPath(L"/gone/away/IMG_2.JPG");
  EXPECT_FALSE(missing.FixPhotoPath());
  // A failed repair keeps the old path, so a later attempt still knows the file name to look for.
  EXPECT_EQ(missing.PhotoPath(), L"/gone/away/IMG_2.JPG");
}

TEST_F(WaypointPhotos, CleanupDeletesOnlyPhotosInsideTheWorkspace) {
  tlx::test::TempFolder_t elsewhere("wpt_outside");
  const std::wstring outside = MakePhoto(elsewhere.Path() / "mine.jpg");
  const std::wstring inside = MakePhoto(Own("photos") / "copy.jpg");
  Waypoint_t user;
  // This sets the photo path and creates the thumbnail in one step; the file stays where it is and
  // is not copied into the workspace.
  user.ResetPhotoImage(outside);
  EXPECT_EQ(user.PhotoPath(), outside);
  EXPECT_TRUE(user.Thumbnail().HasImage());
  user.CleanupFilesOnDisk();
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(outside)));

  Waypoint_t kept;
  kept.ResetPhotoImage(inside);
  kept.CleanupFilesOnDisk();
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(inside)));

  // A photo path that climbs out of the workspace is not followed either.
  const std::wstring climbing = Root() + L"x/../../" + base::string::FromUtf8(elsewhere.Path().filename().string()) +
                                L"/mine.jpg";
  // The folder has to exist, because the file system follows "x" before it goes back up.
  fs::create_directories(Workspace().Path() / "x");
  Waypoint_t sneaky;
  sneaky.PhotoPath(climbing);
  // Confirms that the path really leads to the outside photo. Without this the last check would
  // pass for a path that leads nowhere.
  ASSERT_TRUE(sneaky.HasPhoto());
  sneaky.CleanupFilesOnDisk();
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(outside)));
}

// ---- Conversion from the older record files ----

template <class T, class V>
bool Holds(glo::Optional_t<T> const& optional, V const& value) {
  // The value is converted to T first, so a test can give a plain number or literal; an absent
  // optional gives false without its value being touched.
  return optional.IsKnown() && optional.Value() == T(value);
}

// An older key and waypoint with every field the conversion reads set.
gdb::WaypointId100to143_t OldKey() {
  // The blanks around the name are there for the key conversion test, which expects them to be
  // missing from the displayed text. The feature class is kept in the key, while the subclass is
  // kept in the older waypoint.
  gdb::WaypointId100to143_t key(gdb::Name_t(L" Alte M\u00fchle "));
  key.type = gdb::WaypointType_t(gdb::WaypointType_t::Type_t(3));
  key.mapId = 0xA1B2C3D4u;
  key.linkId = 0x01020304u;
  key.featureId = 0x0A0B0C0Du;
  key.extFeatureId = gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x05, 1, 2, 3, 4, 5, 6, 7});
  key.featureClass = 0x1234;
  key.country = L"Key country";
  return key;
}

gdb::Waypoint100to143_t OldWaypoint() {
  gdb::Waypoint100to143_t old;
  old.position = geo::PositionWithAlt_t(geo::Position_t(123456789, -98765432), 812.5);
  old.description = L"Mill\r\nby the river";
  old.proximity = 40.0;
  old.displayMode = gdb::DisplayMode_t(2);
  old.symbol = gdb::Symbol_t(150);
  old.temperature = -4.5;
  old.time = glo::Time_t(1200000000L);
  old.city = L"Graz";
  old.state = L"Steiermark";
  old.secondCity = L"Second city";
  old.depth = 3.0;
  old.streetAddress = L"M\u00fchlgasse 3";
  old.secondAddress = L"Second address";
  old.featureSubClass = 7;
  // The same link twice, so that a conversion which drops duplicates would be noticed.
  old.links = gdb::Links_t({L"https://example.org/mill", L"https://example.org/mill"});
  old.categoryBits = 0x8001;
  old.contactInfos = {gdb::ContactInfo_t(L"+43 316 1", std::wstring(L"office"))};
  old.country = L"\u00d6sterreich";
  old.postalCode = L"8010";
  old.samples = 5;
  old.expirationTime = glo::Time_t(1300000000L);
  return old;
}

TEST(GdbWaypoint, ConversionFromTheOlderRecord) {
  const gdb::WaypointId100to143_t key = OldKey();
  const gdb::Waypoint100to143_t old = OldWaypoint();
  const Waypoint_t w(key, old);
  EXPECT_EQ(w.Position(), geo::Position_t(123456789, -98765432));
  EXPECT_EQ(w.Description(), old.description);
  EXPECT_TRUE(Holds(w.Proximity(), 40.0));
  EXPECT_EQ(w.DisplayMode(), gdb::DisplayMode_t(2));
  EXPECT_EQ(w.Symbol(), gdb::Symbol_t(150));
  EXPECT_TRUE(Holds(w.Temperature(), -4.5));
  // The one older time stands for both.
  EXPECT_TRUE(Holds(w.CreationTime(), glo::Time_t(1200000000L)));
  EXPECT_TRUE(Holds(w.ModificationTime(), glo::Time_t(1200000000L)));
  // Second city, second address and the key's country are all filled in the samples, so these
  // checks also show that a waypoint's own value wins over them.
  EXPECT_EQ(w.City(), L"Graz");
  EXPECT_EQ(w.State(), L"Steiermark");
  // The older record keeps the altitude inside its position; the conversion splits it into
  // position and elevation.
  EXPECT_TRUE(Holds(w.Elevation(), 812.5));
  EXPECT_TRUE(Holds(w.Depth(), 3.0));
  EXPECT_EQ(w.StreetAddress(), L"M\u00fchlgasse 3");
  EXPECT_EQ(w.Links().Links(), old.links.Links());
  EXPECT_EQ(w.CategoryBits(), 0x8001);
  ASSERT_EQ(w.ContactInfos().size(), 1u);
  EXPECT_TRUE(w.ContactInfos()[0].Equals(old.contactInfos[0]));
  EXPECT_EQ(w.Country(), L"\u00d6sterreich");
  EXPECT_EQ(w.PostalCode(), L"8010");
  EXPECT_TRUE(Holds(w.Samples(), 5));
  EXPECT_TRUE(Holds(w.ExpirationTime(), glo::Time_t(1300000000L)));
  EXPECT_FALSE(w.GeocacheData().IsKnown());
  // What the older records never held starts empty.
  EXPECT_TRUE(w.PhotoPath().empty());
  EXPECT_TRUE(w.VideoPath().empty());
  EXPECT_FALSE(w.ExtraText().IsKnown());
  EXPECT_TRUE(w.UserCategories().empty());
  EXPECT_EQ(w.StackState(), Waypoint_t::eNotInStack);
  EXPECT_FALSE(w.StackId().IsKnown());

  // Absent optional values stay absent; no time makes neither time.
  gdb::Waypoint100to143_t bare;
  bare.position = geo::PositionWithAlt_t(geo::Position_t(1, 2), glo::Optional_t<double>());
  const Waypoint_t b(gdb::WaypointId100to143_t(gdb::Name_t(L"x")), bare);
  EXPECT_FALSE(b.Proximity().IsKnown());
  EXPECT_FALSE(b.Temperature().IsKnown());
  EXPECT_FALSE(b.CreationTime().IsKnown());
  EXPECT_FALSE(b.ModificationTime().IsKnown());
  EXPECT_FALSE(b.Elevation().IsKnown());
  EXPECT_FALSE(b.Depth().IsKnown());
  EXPECT_FALSE(b.Samples().IsKnown());
  EXPECT_FALSE(b.ExpirationTime().IsKnown());
  EXPECT_FALSE(b.GeocacheData().IsKnown());

  // An empty street address, city or country takes the second address, the second city
  // or the key's country; a filled one keeps its own.
  const struct {
    const wchar_t* own;
    const wchar_t* second;
    const wchar_t* expected;
  } fallbacks[] = {{L"own", L"second", L"own"}, {L"", L"second", L"second"}, {L"own", L"", L"own"}, {L"", L"", L""}};
  for (auto const& row : fallbacks) {
    gdb::WaypointId100to143_t k = key;
    gdb::Waypoint100to143_t o = old;
    // The prefix makes the street values differ from city and country, which share theirs, so a
    // mix-up between them shows. It would also make an empty value non-empty, hence the two clears
    // further down. For the row with an empty own value: the street is cleared, the second address
    // is "street second", and the result must be "street second", with "second" for city and
    // country.
    o.streetAddress = std::wstring(L"street ") + row.own;
    o.secondAddress = std::wstring(L"street ") + row.second;
    o.city = o.country = row.own;
    o.secondCity = k.country = row.second;
    if (*row.own == 0) o.streetAddress.clear();
    if (*row.second == 0) o.secondAddress.clear();
    const Waypoint_t c(k, o);
    const std::wstring expectedStreet = *row.expected ? std::wstring(L"street ") + row.expected : std::wstring();
    EXPECT_EQ(c.StreetAddress(), expectedStreet) << row.own << L"|" << row.second;
    EXPECT_EQ(c.City(), row.expected) << row.own << L"|" << row.second;
    EXPECT_EQ(c.Country(), row.expected) << row.own << L"|" << row.second;
  }
}

TEST(GdbWaypoint, ConversionPlacesTheKeysMapIds) {
  // The key's ids and the waypoint's subclass go to the shaping ids of a valid shaping
  // point, else to the destination ids.
  const struct {
    const char* what;
    uint32_t mapId;
    uint32_t linkId;
    uint32_t featureId;
    uint8_t extFirst;
    bool shaping;
  } rows[] = {
      {"map feature", 5, 0xFFFFFFFFu, 9, 0x05, false},
      {"shaping point 0x0D", 5, 0xFFFFFFFFu, 9, 0x0D, true},
      {"shaping point 0x0F", 5, 11, 0xFFFFFFFFu, 0x0F, true},
      {"shaping point without map", 0, 11, 9, 0x0D, false},
      {"shaping point without link or feature", 5, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x0D, false},
      {"no feature at all", 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF, false},
  };
  // Going to the shaping ids takes both a first byte of 0x0D or 0x0F and valid ids. The rows with
  // 0x0D but no map, or with neither link nor feature, therefore end up in the destination ids.
  // Ids that are not valid are still carried over and not dropped.
  for (auto const& row : rows) {
    gdb::WaypointId100to143_t key(gdb::Name_t(L"ids"));
    key.mapId = row.mapId;
    key.linkId = row.linkId;
    key.featureId = row.featureId;
    key.extFeatureId = gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{row.extFirst, 8, 8, 8, 8, 8, 8, 8});
    key.featureClass = 0x4321;
    gdb::Waypoint100to143_t old;
    old.featureSubClass = 6;
    const Waypoint_t w(key, old);
    // The class comes from the key and the subclass from the waypoint, so the result is complete
    // only if the conversion combines both.
    const MapIds_t expected(0x4321, 6, row.mapId, row.linkId, row.featureId, key.extFeatureId);
    EXPECT_TRUE((row.shaping ? w.ShapingMapIds() : w.DestinationMapIds()).Equals(expected)) << row.what;
    EXPECT_TRUE((row.shaping ? w.DestinationMapIds() : w.ShapingMapIds()).Equals(MapIds_t())) << row.what;
  }
}

TEST(GdbWaypoint, KeyConversionFromTheOlderRecord) {
  const gdb::WaypointType_t::Type_t geocache = gdb::WaypointType_t::Type_t(17);
  const struct {
    int32_t keyType;
    bool geocacheData;
    int32_t expected;
  } rows[] = {{3, false, 3}, {0, false, 0}, {3, true, geocache}, {0, true, geocache}};
  for (auto const& row : rows) {
    gdb::WaypointId100to143_t key = OldKey();
    key.type = gdb::WaypointType_t(gdb::WaypointType_t::Type_t(row.keyType));
    gdb::Waypoint100to143_t old;
    // A default-constructed record is enough: the presence of geocache data, not its content,
    // turns the type into 17, whatever type the older key had.
    if (row.geocacheData) old.geocacheData = gdb::GeocacheData100to143_t();
    const gdb::WaypointId_t id(key, old);
    EXPECT_EQ(id.Type().Type(), row.expected) << row.keyType << " " << row.geocacheData;
    EXPECT_EQ(id.Name().Str(), key.name.Str());
    EXPECT_EQ(id.Name().Key(), key.name.Key());
    EXPECT_FALSE(id.Flag());
    EXPECT_EQ(id.String(), L"Waypoint: Alte M\u00fchle");
  }
}

// The thumbnail and the geocache data of an older waypoint: the thumbnail is taken over
// as it is, the geocache logs get a GUID of their own, and nothing the older record names
// leads the converted waypoint to a file outside its record folder.
TEST_F(WaypointPhotos, ConversionTakesTheThumbnailAndOwnsItsLogs) {
  tlx::test::TempFolder_t elsewhere("wpt_old_outside");
  const std::wstring photo = MakePhoto(elsewhere.Path() / "IMG_9.jpg");
  const std::wstring folder = base::string::FromUtf8(Own("records").string()) + L"/";
  fs::create_directories(Own("records") / "Thumbnails");
  fs::create_directories(Own("records") / "GeocacheLogs");

  gdb::Waypoint100to143_t old = OldWaypoint();
  old.thumbnail = gdb::Thumbnail_t(photo);
  ASSERT_TRUE(old.thumbnail.HasImage());
  {
    // Gives the older thumbnail a side file of its own, to see it carried over.
    bin::stringstream stream;
    doc::Output_t out(stream, gdbtest::Info(188), folder);
    out.Stream().encodingp(win::Utf8Encoding());
    old.thumbnail.Write(out);
  }
  // Writing the thumbnail has given it a side file. The path must be set at this point, or
  // comparing the two paths later would just compare empty texts.
  ASSERT_FALSE(old.thumbnail.SideFilePath().empty());
  gdb::GeocacheData100to143_t cache;
  cache.name = std::wstring(L"Old Mill");
  gdb::GeocacheData100to143_t::Log_t log;
  log.type = std::wstring(L"Found it");
  // Two groups with one log each, to show that the conversion flattens the groups into a single
  // list of two logs.
  cache.logGroups = {{log}, {log}};
  old.geocacheData = cache;

  // The same older record is converted twice. Each result must get a new GUID for its logs, so
  // that the two waypoints do not share one log file.
  Waypoint_t a(OldKey(), old);
  const Waypoint_t b(OldKey(), old);
  // The pointers are compared, not the pixels: the converted waypoint shares the picture already
  // loaded.
  EXPECT_EQ(a.Thumbnail().Image().get(), old.thumbnail.Image().get());
  EXPECT_EQ(a.Thumbnail().PhotoPath(), photo);
  EXPECT_EQ(a.Thumbnail().Guid(), old.thumbnail.Guid());
  EXPECT_EQ(a.Thumbnail().SideFilePath(), old.thumbnail.SideFilePath());
  // The thumbnail's photo does not become the waypoint's photo.
  EXPECT_TRUE(a.PhotoPath().empty());
  EXPECT_FALSE(a.HasPhoto());

  ASSERT_TRUE(a.GeocacheData().IsKnown());
  ASSERT_TRUE(b.GeocacheData().IsKnown());
  gdb::GeocacheData_t const& logs = a.GeocacheData().Value();
  EXPECT_EQ(logs.Name(), L"Old Mill");
  EXPECT_EQ(logs.Logs().size(), 2u);
  EXPECT_TRUE(gdb::IsWellFormedGuid(logs.LogsGuid()));
  EXPECT_NE(logs.LogsGuid(), b.GeocacheData().Value().LogsGuid());
  // The log path stays empty until the waypoint is written; the write that follows creates the
  // file and fills the path in.
  EXPECT_TRUE(logs.LogsPath().empty());

  // Stored into the record folder, the side files land inside it; cleaning up removes
  // them and leaves the user's photo alone.
  {
    bin::stringstream stream;
    doc::Output_t out(stream, gdbtest::Info(188), folder);
    a.Write(out);
  }
  const std::wstring logsPath = a.GeocacheData().Value().LogsPath();
  ASSERT_FALSE(logsPath.empty());
  // The folder text ends in a slash, so its parent path is the folder itself without the slash.
  // For a side file, one parent step gives the subfolder, such as Thumbnails, and the second one
  // the record folder, which makes the two sides comparable.
  const fs::path folderPath = fs::path(base::string::ToUtf8(folder)).lexically_normal();
  for (std::wstring const& path : {logsPath, a.Thumbnail().SideFilePath()}) {
    const fs::path p = fs::path(base::string::ToUtf8(path)).lexically_normal();
    EXPECT_EQ(p.parent_path().parent_path(), folderPath.parent_path()) << path;
    EXPECT_TRUE(fs::is_regular_file(p)) << path;
  }
  a.CleanupFilesOnDisk();
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(logsPath)));
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(photo)));
}

}  // namespace gdbwaypointtest

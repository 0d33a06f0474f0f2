// The answers of the description readers: capabilities from the data types, versions,
// the product inventory, and the locations of data types and update files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GDX_KnownIdentifiers.h"
#include "GDX_TestSupport.h"
#include "impl/GDX_MSTORIdentifiers.h"
#include "impl/GDX_MSTORKeywords.h"

namespace gdx_descriptionreadertest {

using gdx::Capability_t;
using gdx_fixtures::DataType_t;
using gdx_fixtures::Description_t;
using gdx_fixtures::File_t;
using gdx_fixtures::Update_t;
using C = gdx::Capability_t;

// A copy made at start-up from a constant of the included header, which is defined earlier in this
// source and so is ready by then.
const std::string kGpx = gdx_fixtures::kGpx11;
const std::string kActx = "http://www.talvex.com/xmlschemas/TrainingCenterDatabase/v2";

using gdx_known_identifiers::FullMap;

// The keywords are wide constants, while the fixtures write UTF-8 text.
std::string Narrow(const wchar_t* text) { return base::string::ToUtf8(text); }

// Read() turns a description into a reader by way of a real file, so a test covers the parsing
// together with the answers. Each call writes over the same path in the test's folder.
class GdxDescriptionReader : public ::testing::Test {
 protected:
  gdx_test::Reader_t Read(const Description_t& description) {
    const std::wstring path = mFolder.MakeTextFile("Talvex/TalvexDevice.xml", description.Xml());
    // An EXPECT and not an ASSERT, since the function returns a value and gtest allows ASSERT only
    // where nothing is returned. A description that does not fit its schema fails the test, but
    // the reader is still opened.
    EXPECT_TRUE(gdx_test::XmllintValid(mAllSchemas, (mFolder.Path() / "Talvex/TalvexDevice.xml").string()));
    return gdx_test::Open(path);
  }
  // Fills nothing but the data types, so the part number, the versions and the rest keep the
  // defaults of Description_t.
  static Description_t OneType(int version, const std::string& name, const std::vector<File_t>& files) {
    Description_t d;
    d.version = version;
    d.dataTypes = {{name, files}};
    return d;
  }
  // What a unit with mass storage can do before its data types are looked at. In version 1 sending
  // updates belongs to it, while version 2 ties that to an update file, as the edge cases show.
  static gdx::Capabilities_t Base(int version) {
    gdx::Capabilities_t base{C::MapInstallation, C::UnitId, C::ProductInventory};
    if (version == 1) base.insert(C::SendUpdates);
    return base;
  }

  tlx::test::TempFolder_t mFolder{"gdx_reader_"};
  // Must stay below the folder: members are initialised in the order of their declaration, and the
  // schemas are written into that folder.
  const std::string mAllSchemas = gdx_test::WriteAllSchemas(mFolder);
};

// One data type with one file, and what it adds to the set of Base(). An empty identifier writes
// no Identifier element.
struct CapabilityRow_t {
  const wchar_t* keyword;
  std::optional<std::string> identifier;
  const char* direction;
  // When set, a version 1 reader is expected to know nothing of the keyword and to give the base
  // set alone.
  bool v2Only;
  gdx::Capabilities_t added;
};

// The table is compared with the complete set, not just searched for the new entries, so a
// capability too many fails as well as one too few. A new keyword needs a row here for each
// direction in which it behaves differently.
TEST_F(GdxDescriptionReader, EveryKeywordGrantsItsCapabilities) {
  const CapabilityRow_t rows[] = {
      {gdx::gcGPSData, kGpx, "InputToUnit", false, {C::SendWaypoints, C::SendRoutes, C::SendTracks, C::LinkedPhotos}},
      {gdx::gcGPSData, kGpx, "OutputFromUnit", false,
       {C::ReceiveWaypoints, C::ReceiveRoutes, C::ReceiveTracks, C::LinkedPhotos}},
      {gdx::gcFitnessData, kActx, "OutputFromUnit", false, {C::ReceiveFitnessData}},
      {gdx::gcFitnessData, kActx, "InputToUnit", false, {}},
      {gdx::gcFitnessData, "FIT", "OutputFromUnit", false, {}},  // not a format handled for it
      {gdx::gcSonarRecordings, "RSD", "OutputFromUnit", true, {C::ReceiveSonarRecordings}},
      {gdx::gcUserDataSync, kGpx, "InputOutput", false,
       {C::UserDataSync, C::SendWaypoints, C::SendRoutes, C::SendTracks, C::ReceiveWaypoints, C::ReceiveRoutes,
        C::ReceiveTracks}},
      {gdx::gcLinkedPhotos, kGpx, "InputToUnit", false, {C::LinkedPhotos}},
      {gdx::gcGeotaggedPhotos, "JPG", "InputOutput", false, {C::SendGeotaggedPhotos, C::ReceiveGeotaggedPhotos}},
      {gdx::gcNMaps, "IMG", "InputToUnit", true, {C::SendNMaps}},
      {gdx::gcCustomPOI, "GPI0.0", "InputToUnit", false, {C::SendCustomPoi}},
      {gdx::gcSupplementalMaps, "IMG", "InputOutput", false, {C::SendMaps, C::SendCompressedMaps, C::ReceiveMaps}},
      {gdx::gcSupplementalMaps, "IMG-Format2", "InputToUnit", false, {C::SendMaps, C::SendCompressedMaps}},
      {gdx::gcPreinstalledMaps, "IMG", "InputToUnit", false, {C::SendPreinstalledMaps}},
      {gdx::gcPreinstalledLaneAssist, "JCV", "InputToUnit", false, {C::SendPreinstalledLaneAssist}},
      {gdx::gcPreinstalledLaneAssistFull, "JCV", "InputToUnit", true, {C::SendPreinstalledLaneAssist}},
      {gdx::gcPreinstalledLaneAssistPortrait, "JCV", "InputToUnit", true, {C::SendPreinstalledLaneAssist}},
      {gdx::gcPreinstalledLaneAssistPortraitMedium, "JCV", "InputToUnit", true, {C::SendPreinstalledLaneAssist}},
      {gdx::gcPreinstalledLaneAssistPortraitFull, "JCV", "InputToUnit", true, {C::SendPreinstalledLaneAssist}},
      {gdx::gcPreinstalledLaneAssistTemplatePortrait, "JCV", "InputToUnit", true, {C::SendPreinstalledLaneAssist}},
      {gdx::gcLaneAssist, "JCV", "InputOutput", false, {C::SendLaneAssist, C::ReceiveLaneAssist}},
      {gdx::gcASR, std::nullopt, "InputToUnit", true, {C::Asr}},
      {gdx::gcKmlOverlays, "http://www.opengis.net/kml/2.2", "InputOutput", false,
       {C::SendKmlOverlays, C::ReceiveKmlOverlays}},
      {gdx::gcJnxOverlays, "JNX", "InputOutput", false, {C::SendJnxOverlays, C::ReceiveJnxOverlays}},
      {gdx::gcGeocacheVisitsTxt, "TXT", "OutputFromUnit", false, {C::ReceiveGeocacheVisits}},
      {gdx::gcAdventureLogs, "XML", "OutputFromUnit", false, {C::ReceiveAdventureLogs}},
      {gdx::gcFITLocations, "FIT", "OutputFromUnit", false, {C::ReceiveFitnessData}},
      {gdx::gcFITActivities, "FIT", "OutputFromUnit", false, {C::ReceiveFitnessData}},
      {gdx::gcNamedTrails, "NTRL", "InputToUnit", true, {C::SendNamedTrails}},
      {gdx::gcPointAddressing, "APT", "InputToUnit", true, {C::SendPointAddressing}},
      {L"UnknownData", "XYZ", "InputOutput", false, {}},
  };
  // Each row is read through both schema versions, so a difference between the two readers has to
  // be stated in the row.
  for (const CapabilityRow_t& row : rows) {
    for (const int version : {1, 2}) {
      File_t file;
      file.identifier = row.identifier;
      file.direction = row.direction;
      gdx_test::Reader_t reader = Read(OneType(version, Narrow(row.keyword), {file}));
      gdx::Capabilities_t expected = Base(version);
      // A GPX file toward the unit, for example, adds the three send capabilities and LinkedPhotos
      // to the base set in both versions.
      if (!row.v2Only || version == 2) expected.insert(row.added.begin(), row.added.end());
      EXPECT_EQ(reader->Capabilities(FullMap()), expected) << Narrow(row.keyword) << " " << row.direction << " v" << version;
    }
  }
}

// The rules that a table with one file per unit cannot show: data types that influence each other,
// the answer that is kept after the first call, and the update files.
TEST_F(GdxDescriptionReader, CapabilityEdgeCases) {
  // Without MassStorageMode.
  for (const int version : {1, 2}) {
    Description_t d;
    d.version = version;
    d.massStorageMode = false;
    // Compared with Base() the product inventory is gone, while version 1 still sends updates.
    const gdx::Capabilities_t expected = version == 1 ? gdx::Capabilities_t{C::MapInstallation, C::UnitId, C::SendUpdates}
                                                      : gdx::Capabilities_t{C::MapInstallation, C::UnitId};
    EXPECT_EQ(Read(d)->Capabilities(FullMap()), expected) << version;
  }
  File_t gpx;
  gpx.identifier = kGpx;
  // The keyword is compared without regard to case.
  EXPECT_EQ(Read(OneType(2, "gpsdata", {gpx}))->Capabilities(FullMap()).count(C::SendTracks), 1u);
  // Files whose identifiers the program does not handle give only LinkedPhotos.
  File_t other = gpx;
  other.identifier = "urn:other:format";
  // Nothing for sending or receiving may be added, although the data type itself is known and has
  // two files.
  gdx::Capabilities_t expected = Base(2);
  expected.insert(C::LinkedPhotos);
  EXPECT_EQ(Read(OneType(2, "GPSData", {other, other}))->Capabilities(FullMap()), expected);
  // Geotagged photos the unit accepts take LinkedPhotos away.
  Description_t both = OneType(2, "GPSData", {gpx});
  File_t jpg;
  jpg.identifier = "JPG";
  jpg.direction = "InputToUnit";
  // The GPX entry alone would give LinkedPhotos, so its absence below is the work of this second
  // data type.
  both.dataTypes.push_back({"GeotaggedPhotos", {jpg}});
  const gdx::Capabilities_t withPhotos = Read(both)->Capabilities(FullMap());
  EXPECT_EQ(withPhotos.count(C::LinkedPhotos), 0u);
  EXPECT_EQ(withPhotos.count(C::SendGeotaggedPhotos), 1u);
  // Supplemental maps in IMG-Format1 only: no compressed maps.
  File_t img1;
  img1.identifier = "IMG-Format1";
  img1.direction = "InputToUnit";
  const gdx::Capabilities_t maps = Read(OneType(2, "SupplementalMaps", {img1}))->Capabilities(FullMap());
  // Sending maps as such is still granted. The format decides only about the compressed ones.
  EXPECT_EQ(maps.count(C::SendMaps), 1u);
  EXPECT_EQ(maps.count(C::SendCompressedMaps), 0u);
  // ASR without an entry in the map.
  EXPECT_EQ(Read(OneType(2, "ASR", {}))->Capabilities({}).count(C::Asr), 1u);
  // The first call decides.
  gdx_test::Reader_t reader = Read(OneType(2, "GPSData", {gpx}));
  // The reader keeps this set. The call below passes an empty map and must still get the same
  // answer, so a caller cannot ask again with other identifiers.
  const gdx::Capabilities_t first = reader->Capabilities(FullMap());
  EXPECT_EQ(reader->Capabilities({}), first);
  // Makes sure the set that was kept had something from the map in it. Otherwise the comparison
  // above would prove nothing.
  EXPECT_EQ(first.count(C::SendWaypoints), 1u);
  // Version 2 sends updates only with an update file for its own part number.
  Description_t own;
  // "006-B1234-00" is the default part number of the unit itself. Further down the last digit
  // alone is changed, and the capability is gone.
  own.updates = {{"006-B1234-00", 1, 0}};
  EXPECT_EQ(Read(own)->Capabilities(FullMap()).count(C::SendUpdates), 1u);
  own.updates = {{"006-B1234-01", 1, 0}};
  EXPECT_EQ(Read(own)->Capabilities(FullMap()).count(C::SendUpdates), 0u);
}

// Versions are one number, the major part times 100 plus the minor. The update files answer for it
// when there is a mass-storage section, and the unit's software version when there is none.
TEST_F(GdxDescriptionReader, VersionsInventoryAndFormats) {
  for (const int version : {1, 2}) {
    Description_t d;
    d.version = version;
    // The first two entries share a part number. The first one answers for the version, but both
    // are listed in the inventory.
    d.updates = {{"006-B0001-00", 3, 20, "First", "Talvex/A", "a.rgn"},
                 {"006-B0001-00", 9, 99, std::nullopt, std::nullopt, std::nullopt},
                 {"006-B0002-00", 65535, 65535}};
    gdx_test::Reader_t reader = Read(d);
    // 3 * 100 + 20 gives 320. The second entry of the same number would have given 999.
    EXPECT_EQ(reader->CurrentVersion(L"006-B0001-00"), 320);
    // The part number is compared with regard to case, and one that is not found gives 0.
    EXPECT_EQ(reader->CurrentVersion(L"006-b0001-00"), 0);
    // The sum is 6619035, which does not fit into 16 bits. What remains is 65435.
    EXPECT_EQ(reader->CurrentVersion(L"006-B0002-00"), static_cast<uint16_t>(65535u * 100u + 65535u));
    // MassStorageMode without an update file for the unit's own part number.
    EXPECT_EQ(reader->CurrentVersion(L"006-B1234-00"), 0);
    const ioa::ProductInventory_t inventory = reader->ProductInventory();
    ASSERT_EQ(inventory.Regions().size(), 3u);
    EXPECT_EQ(inventory.Regions()[0], ioa::RegionInfo_t(0, 320, {}, L"006-B0001-00", L"006-B0001-00", L"First"));
    // 9 * 100 + 99 gives 999, and the missing description turns into an empty text.
    EXPECT_EQ(inventory.Regions()[1], ioa::RegionInfo_t(0, 999, {}, L"006-B0001-00", L"006-B0001-00", L""));
    EXPECT_EQ(reader->UpdateFilePartNumbers(),
              (std::vector<std::wstring>{L"006-B0001-00", L"006-B0001-00", L"006-B0002-00"}));

    // The updates are still filled in, but Xml() leaves them out together with the section.
    d.massStorageMode = false;
    gdx_test::Reader_t plain = Read(d);
    // The default software version of the fixture, which is used only for the unit's own part
    // number.
    EXPECT_EQ(plain->CurrentVersion(L"006-B1234-00"), 360);
    EXPECT_EQ(plain->CurrentVersion(L"006-B0001-00"), 0);
    // A death test runs the call in a process of its own, so the loop goes on after the program
    // has ended there.
    EXPECT_DEATH((void)plain->ProductInventory(), "");
  }
  // SupportsFileFormat compares the identifiers exactly; files without one never match.
  File_t fit;
  fit.identifier = "FIT";
  fit.direction = "OutputFromUnit";
  File_t none;
  none.direction = "OutputFromUnit";
  gdx_test::Reader_t reader = Read(OneType(2, "FitnessHistory", {fit, none}));
  // The data type's name may differ in case, the identifier may not, as the next line shows.
  EXPECT_TRUE(reader->SupportsFileFormat(L"fitnesshistory", gdx::Receive, L"FIT"));
  EXPECT_FALSE(reader->SupportsFileFormat(L"FitnessHistory", gdx::Receive, L"fit"));
  EXPECT_FALSE(reader->SupportsFileFormat(L"FitnessHistory", gdx::Send, L"FIT"));
  EXPECT_FALSE(reader->SupportsFileFormat(L"FitnessHistory", gdx::Receive, L""));
}

// The worked example: one GPX file at "/A%20B/" without a base name, in both directions.
TEST_F(GdxDescriptionReader, LocationsOfTheWorkedExample) {
  for (const int version : {1, 2}) {
    File_t file;
    file.identifier = kGpx;
    file.path = "/A%20B/";
    gdx_test::Reader_t reader = Read(OneType(version, "GPSData", {file}));
    const std::wstring gpx = gdx::gcGPX;
    // Both versions decode "%20". Version 1 keeps the outer slashes and adds one of its own, so
    // "/A B/" and "N.gpx" give "/A B//N.gpx". Version 2 trims them first. The name "N" is used
    // because the file has no base name, while the folder "D" is not needed.
    EXPECT_EQ(reader->LocationForXfer(L"GPSData", gpx, L"D", L"N", gdx::Send),
              std::vector<std::wstring>{version == 1 ? L"/A B//N.gpx" : L"A B/N.gpx"});
    // The form without a name puts "*" in its place, and here both versions trim the slashes.
    EXPECT_EQ(reader->LocationForXfer(L"GPSData", gpx, L"D", gdx::Send), std::vector<std::wstring>{L"A B/*.gpx"});
    EXPECT_EQ(reader->AllLocationsForReceiving(), std::set<std::wstring>{L"A B/*.gpx"});
    EXPECT_EQ(reader->XferIdentifiers(L"GPSData", gdx::Receive), std::vector<std::wstring>{gpx});
    EXPECT_TRUE(reader->LocationForXfer(L"GPSData", L"urn:other", L"D", L"N", gdx::Send).empty());
  }
}

// One description serves all location queries. It has a plain entry, one with nothing but an
// extension, two that give the same path, and a name that occurs twice. The expectations then show
// where the queries differ in comparing, decoding and dropping duplicates.
TEST_F(GdxDescriptionReader, LocationCases) {
  for (const int version : {1, 2}) {
    Description_t d;
    d.version = version;
    File_t gpx;
    gpx.identifier = kGpx;
    gpx.path = "Talvex/GPX";
    File_t bare;  // no identifier, no path, no base name
    bare.extension = "txt";
    // The direction is in lower case on purpose. The file is still found for sending and for
    // receiving below.
    bare.direction = "inputoutput";
    File_t named;
    named.identifier = "FIT";
    named.path = "/Talvex/Activities/";
    named.baseName = "Today";
    named.extension = "fit";
    named.direction = "OutputFromUnit";
    named.locationExtensions = gdx_fixtures::DataTypeLocationExtension("%2Fmnt%2Fcard%2Ffit");
    File_t twin = named;  // the same pattern again
    // Leaves the external path to the first of the two, so the external query has one file to
    // find.
    twin.locationExtensions.clear();
    d.dataTypes = {{"GPSData", {gpx, bare}}, {"Adventure_Logs", {named, twin}}, {"GPSData", {bare}}};
    // The path has outer slashes and an encoded space, which shows for each query below whether it
    // trims and decodes. The second update has no path at all.
    d.updates = {{"006-B0001-00", 2, 1, std::nullopt, "/Talvex/Update%20Files/", "gupdate.rgn"},
                 {"006-B0002-00", 1, 0, std::nullopt, std::nullopt, "other.rgn"}};
    gdx_test::Reader_t reader = Read(d);
    // Added to the messages so that a failure tells which version it came from.
    const std::wstring v = L" v" + std::to_wstring(version);

    // A direction other than Send and Receive finds no file.
    const auto odd = static_cast<gdx::XferDirection_t>(2);
    EXPECT_TRUE(reader->LocationForXfer(L"GPSData", L"", L"D", L"N", odd).empty()) << v;
    EXPECT_TRUE(reader->LocationForXfer(L"GPSData", L"", L"D", odd).empty()) << v;
    EXPECT_TRUE(reader->XferIdentifiers(L"GPSData", odd).empty()) << v;
    EXPECT_FALSE(reader->SupportsFileFormat(L"GPSData", odd, gdx::gcGPX)) << v;
    EXPECT_FALSE(reader->ExternalLocationForXfer(L"Adventure_Logs", {}, odd).IsKnown()) << v;
    // The empty identifier matches the files without one; two data types of one name
    // contribute in document order; a file without path and base name takes the defaults.
    EXPECT_EQ(reader->LocationForXfer(L"GPSData", L"", L"D", L"N", gdx::Receive),
              (std::vector<std::wstring>{L"D/N.txt", L"D/N.txt"}))
        << v;
    EXPECT_EQ(reader->LocationForXfer(L"gpsdata", L"", L"D", gdx::Send), (std::vector<std::wstring>{L"D/*.txt", L"D/*.txt"}))
        << v;
    // Equal patterns are listed once, sorted; no path gives "/*.ext".
    EXPECT_EQ(reader->AllLocationsForReceiving(),
              (std::set<std::wstring>{L"/*.txt", L"Talvex/Activities/Today.fit", L"Talvex/GPX/*.gpx"}))
        << v;
    // The third form takes the first identifier that yields a path.
    EXPECT_EQ(reader->LocationForXfer(L"GPSData", std::vector<std::wstring>{L"urn:none", gdx::gcGPX, L""},
                                      L"D", L"N", gdx::Send),
              std::vector<std::wstring>{L"Talvex/GPX/N.gpx"})
        << v;
    // With no identifiers to try there is nothing to find, and that is not an error.
    EXPECT_TRUE(reader->LocationForXfer(L"GPSData", std::vector<std::wstring>{}, L"D", L"N", gdx::Send).empty()) << v;
    // Update files: the part number of LocationForUpdate is compared exactly, the one of
    // LocationForPartNumber without regard to case.
    EXPECT_EQ(reader->LocationForUpdate(L"006-B0001-00", L"D", L"F"),
              version == 1 ? L"/Talvex/Update Files//gupdate.rgn" : L"Talvex/Update Files/gupdate.rgn")
        << v;
    EXPECT_EQ(reader->LocationForUpdate(L"006-b0001-00", L"D", L"F"), L"") << v;
    // The missing path is replaced by the default folder "D". The default name "F" is not needed,
    // since the update has a file name.
    EXPECT_EQ(reader->LocationForUpdate(L"006-B0002-00", L"D", L"F"), L"D/other.rgn") << v;
    // This query returns the path as it was written, not decoded, and adds a slash to the one
    // already there. Its result is not the same text as that of LocationForUpdate.
    EXPECT_EQ(reader->LocationForPartNumber(L"006-b0001-00").Value(), L"/Talvex/Update%20Files//gupdate.rgn") << v;
    EXPECT_FALSE(reader->LocationForPartNumber(L"006-B0002-00").IsKnown()) << v;  // no path
    // The search ignores case and the outer slashes, but it compares with the encoded text, so the
    // decoded folder in the next line finds nothing.
    EXPECT_EQ(reader->PartNumberForLocation(L"talvex/update%20files", L"GUPDATE.RGN").Value(), L"006-B0001-00") << v;
    EXPECT_FALSE(reader->PartNumberForLocation(L"Talvex/Update Files", L"gupdate.rgn").IsKnown()) << v;
    // The path comes back exactly as written, with both slashes and the encoding.
    EXPECT_EQ(reader->PathForUpdateFilename(L"GUpdate.rgn").Value(), L"/Talvex/Update%20Files/") << v;
    EXPECT_FALSE(reader->PathForUpdateFilename(L"other.rgn").IsKnown()) << v;
    // The part number is found by the file name alone, so it is known even for an update without a
    // path.
    EXPECT_EQ(reader->PartNumberForUpdateFilename(L"other.rgn").Value(), L"006-B0002-00") << v;
    // The fragment is removed from the name before the comparison.
    EXPECT_EQ(reader->PathForDataType(L"Adventure", L"_Logs").Value(), L"/Talvex/Activities/") << v;
    EXPECT_EQ(reader->PathForDataType(L"adventure_logs", L"").Value(), L"/Talvex/Activities/") << v;
    // Without the fragment the whole name has to match. "Adventure" is only its beginning and does
    // not count.
    EXPECT_FALSE(reader->PathForDataType(L"Adventure", L"").IsKnown()) << v;
    EXPECT_EQ(reader->PathForDataType(L"GPSData", L"").Value(), L"Talvex/GPX") << v;

    // Version 1 gives no answer to these two queries, although the same file entries are in its
    // description.
    if (version == 1) {
      EXPECT_FALSE(reader->ExternalLocationForXfer(L"Adventure_Logs", {}, gdx::Receive).IsKnown());
      EXPECT_TRUE(reader->AllFilesForIdentifier(L"FIT", L"D").empty());
    } else {
      // The external path is decoded, from "%2Fmnt%2Fcard%2Ffit" to "/mnt/card/fit". The optional
      // argument can narrow the search, as the next two checks show.
      EXPECT_EQ(reader->ExternalLocationForXfer(L"Adventure_Logs", {}, gdx::Receive).Value(), L"/mnt/card/fit");
      EXPECT_EQ(reader->ExternalLocationForXfer(L"Adventure_Logs", std::wstring(L"fit"), gdx::Receive).Value(),
                L"/mnt/card/fit");
      EXPECT_FALSE(reader->ExternalLocationForXfer(L"Adventure_Logs", std::wstring(L"GPX"), gdx::Receive).IsKnown());
      EXPECT_FALSE(reader->ExternalLocationForXfer(L"Adventure_Logs", {}, gdx::Send).IsKnown());
      // Both equal entries are returned, unlike in AllLocationsForReceiving, whose set keeps one
      // of them.
      EXPECT_EQ(reader->AllFilesForIdentifier(L"fit", L"D"),
                (std::vector<std::wstring>{L"Talvex/Activities/Today.fit", L"Talvex/Activities/Today.fit"}));
      EXPECT_TRUE(reader->AllFilesForIdentifier(L"", L"D").empty());  // no base name
    }
  }
}

// Queries that find nothing have to say so in their own way here: an empty list, an unknown value
// or a path made of the defaults. The product inventory is the exception, and callers must look at
// the capability before they ask for it.
TEST_F(GdxDescriptionReader, WithoutMassStorageMode) {
  for (const int version : {1, 2}) {
    Description_t d;
    d.version = version;
    d.massStorageMode = false;
    gdx_test::Reader_t reader = Read(d);
    // These answer empty.
    EXPECT_EQ(reader->LocationForUpdate(L"006-B1234-00", L"D", L"F"), L"D/F");
    // The query above builds "D/F" from the two defaults. This one takes no defaults and so can
    // only answer that the place is not known.
    EXPECT_FALSE(reader->LocationForPartNumber(L"006-B1234-00").IsKnown());
    EXPECT_FALSE(reader->PartNumberForLocation(L"D", L"F").IsKnown());
    EXPECT_FALSE(reader->PathForUpdateFilename(L"F").IsKnown());
    EXPECT_FALSE(reader->PartNumberForUpdateFilename(L"F").IsKnown());
    EXPECT_FALSE(reader->PathForDataType(L"GPSData", L"").IsKnown());
    EXPECT_TRUE(reader->UpdateFilePartNumbers().empty());
    EXPECT_TRUE(reader->LocationForXfer(L"GPSData", std::vector<std::wstring>{}, L"D", L"N", gdx::Send).empty());
    // A unit that declares no data types has no place and no format for any: the
    // location and identifier queries answer empty instead of ending the program.
    EXPECT_TRUE(reader->LocationForXfer(L"GPSData", L"", L"D", L"N", gdx::Send).empty());
    EXPECT_TRUE(reader->LocationForXfer(L"GPSData", L"", L"D", gdx::Send).empty());
    EXPECT_TRUE(reader->LocationForXfer(L"GPSData", std::vector<std::wstring>{L"", L"IMG"}, L"D", L"N", gdx::Send).empty());
    EXPECT_TRUE(reader->AllLocationsForReceiving().empty());
    EXPECT_TRUE(reader->XferIdentifiers(L"GPSData", gdx::Send).empty());
    EXPECT_FALSE(reader->SupportsFileFormat(L"GPSData", gdx::Send, L"FIT"));
    EXPECT_FALSE(reader->ExternalLocationForXfer(L"GPSData", {}, gdx::Send).IsKnown());
    EXPECT_TRUE(reader->AllFilesForIdentifier(L"", L"D").empty());
    // The inventory stays behind its capability, which such a unit lacks.
    EXPECT_EQ(reader->Capabilities(gdx_known_identifiers::FullMap()).count(gdx::Capability_t::ProductInventory), 0u);
    // The reason for checking the capability first: the call ends the program instead of returning
    // an empty inventory.
    EXPECT_DEATH((void)reader->ProductInventory(), "");
  }
}

}  // namespace gdx_descriptionreadertest

namespace gdx_description_reader_vocabulary_test {

using gdx_fixtures::File_t;

// The transfer identifiers of the version 2 reader: directions, duplicates, files without
// an identifier and data-type names in other letter cases.
TEST(GdxDescriptionReaderVocabulary, TransferIdentifiersByDirection) {
  // Opens the file directly instead of through the fixture above, so the description is not
  // checked against the schemas here. The version is the default of Description_t, which is 2.
  tlx::test::TempFolder_t folder("gdx_vocabulary_");
  File_t out;
  out.identifier = "FIT";
  out.path = "Talvex/Activities";
  out.direction = "OutputFromUnit";
  File_t both = out;
  both.identifier = "FIT";  // the same identifier again: kept twice
  both.direction = "InputOutput";
  // Has a direction but no identifier, so it has nothing to add to a list of identifiers.
  File_t none;
  none.direction = "OutputFromUnit";
  File_t gpx;
  gpx.identifier = gdx_fixtures::kGpx11;
  gpx.path = "Talvex/GPX";
  gdx_fixtures::Description_t d;
  d.dataTypes = {{"FIT_TYPE_4", {out, none}}, {"gpsdata", {gpx}}, {"Mixed", {out, both}}};
  const std::wstring path = folder.MakeTextFile("Talvex/TalvexDevice.xml", d.Xml());
  const gdx_test::Reader_t reader = gdx_test::Open(path);
  // The one file with an identifier leaves the unit only, so nothing can be sent.
  EXPECT_TRUE(reader->XferIdentifiers(L"FIT_TYPE_4", gdx::Send).empty());
  EXPECT_EQ(reader->XferIdentifiers(L"FIT_TYPE_4", gdx::Receive), std::vector<std::wstring>{L"FIT"});
  // Both entries can be received, and the list keeps one identifier for each file. A caller that
  // needs them once has to remove duplicates itself.
  EXPECT_EQ(reader->XferIdentifiers(L"Mixed", gdx::Receive), (std::vector<std::wstring>{L"FIT", L"FIT"}));
  // Of the two files only the one in both directions counts for sending.
  EXPECT_EQ(reader->XferIdentifiers(L"Mixed", gdx::Send), std::vector<std::wstring>{L"FIT"});
  // The description says "gpsdata", so the name is matched without regard to case here as well.
  EXPECT_EQ(reader->XferIdentifiers(L"GPSData", gdx::Send), std::vector<std::wstring>{gdx::gcGPX});
  EXPECT_EQ(reader->PathForDataType(L"GPSData", L"").Value(), L"Talvex/GPX");
  EXPECT_TRUE(reader->SupportsFileFormat(L"GPSData", gdx::Receive, gdx::gcGPX));
  EXPECT_TRUE(reader->SupportsFileFormat(L"fit_type_4", gdx::Receive, L"FIT"));
  EXPECT_FALSE(reader->SupportsFileFormat(L"FIT_TYPE_4", gdx::Receive, L"fit"));
}

}  // namespace gdx_description_reader_vocabulary_test

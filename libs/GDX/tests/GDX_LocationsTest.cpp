// Where a plain removable medium and a described unit keep each kind of file, searched on
// folder trees standing for their volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GDX_DeviceXfer.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_TestSupport.h"
#include "TLX_TestFolder.h"

namespace gdx_locations_test {

namespace fs = std::filesystem;
using gdx_fake::W;
using gdx_fake::WriteAll;
using Paths_t = std::vector<std::wstring>;

// Takes the list by value and returns it sorted, so a search result can be compared without
// relying on the order in which folders are walked.
Paths_t Sorted(Paths_t paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The members are built in declaration order and depend on each other: Root() reads folder, xfer
// is made from Root(), and medium is made from xfer. Moving folder below xfer would make Root()
// read a member not yet built.
class GdxLocations : public ::testing::Test {
 protected:
  std::wstring Root() const { return W(folder.Path().string()) + L"/"; }
  Paths_t Find(const gdx::FileLocationIntf_t& locations, const std::wstring& dataType, const std::wstring& identifier,
               gdx::XferDirection_t direction) {
    // The list goes in with an entry already in it, so the comparisons hold only if the search
    // replaces the caller's list, also when it finds nothing.
    Paths_t out{L"stale"};
    locations.LocationsForXfer(dataType, identifier, L"Talvex", L"Temp", direction, out);
    return out;
  }

  tlx::test::TempFolder_t folder{"gdx_locations_"};
  gdx::DeviceXfer_t xfer{Root(), L"Card"};
  gdx::RemovableMediaLocations_t medium{xfer};
};

TEST_F(GdxLocations, RemovableMediumSearchesItsStandardFolders) {
  // No GPX file exists yet, so the answer is one proposed path made from the folder, the base name
  // Temp and the extension.
  EXPECT_EQ(Find(medium, gdx::gcGPSData, gdx::gcGPX, gdx::Receive), Paths_t{L"Talvex/gpx/Temp.gpx"});
  WriteAll(folder.Path() / "Talvex/gpx/a.gpx", "a");
  WriteAll(folder.Path() / "Talvex/gpx/sub/b.GPX", "b");
  // Found files displace the proposal. The search goes into subfolders and matches the extension
  // in either case.
  EXPECT_EQ(Sorted(Find(medium, gdx::gcGPSData, gdx::gcGPX, gdx::Receive)),
            (Paths_t{L"Talvex/gpx/a.gpx", L"Talvex/gpx/sub/b.GPX"}));

  // Photos from the unit: DCIM first, then Talvex/JPEG; toward it only Talvex/JPEG.
  WriteAll(folder.Path() / "Talvex/JPEG/j.jpg", "j");
  WriteAll(folder.Path() / "DCIM/100/d.JPG", "d");
  // Compared unsorted, since the order of the two folders is part of the expectation.
  EXPECT_EQ(Find(medium, gdx::gcGeotaggedPhotos, gdx::gcJPG, gdx::Receive),
            (Paths_t{L"DCIM/100/d.JPG", L"Talvex/JPEG/j.jpg"}));
  EXPECT_EQ(Find(medium, gdx::gcGeotaggedPhotos, gdx::gcJPG, gdx::Send), Paths_t{L"Talvex/JPEG/j.jpg"});
  fs::remove(folder.Path() / "Talvex/JPEG/j.jpg");
  // DCIM/100/d.JPG is still there, but a send does not look at it and so falls back to a proposal.
  EXPECT_EQ(Find(medium, gdx::gcGeotaggedPhotos, gdx::gcJPG, gdx::Send), Paths_t{L"Talvex/JPEG/Temp.jpg"});

  // Unknown pairs and the case of the data type: nothing at all, no proposal.
  EXPECT_TRUE(Find(medium, gdx::gcGPSData, gdx::gcJPG, gdx::Receive).empty());
  EXPECT_TRUE(Find(medium, L"gpsdata", gdx::gcGPX, gdx::Receive).empty());
  // The single-location form reports the same two mismatches as an empty string.
  EXPECT_EQ(medium.LocationForXfer(gdx::gcGPSData, gdx::gcJPG, L"Talvex", L"B", gdx::Send), L"");
  EXPECT_EQ(medium.LocationForXfer(L"gpsdata", gdx::gcGPX, L"Talvex", L"B", gdx::Send), L"");

  // The folder argument "ignored" shows up in no result. The base name B is used for photos,
  // activities and overlays, while userdata.gpx, userdata.adm and Locations.fit keep fixed names.
  const struct {
    const wchar_t* dataType;
    const wchar_t* identifier;
    const wchar_t* location;
  } cases[] = {
      {gdx::gcGPSData, gdx::gcGPX, L"Talvex/GPX/userdata.gpx"},
      {gdx::gcUserDataSync, gdx::gcADM, L"Talvex/userdata/userdata.adm"},
      {gdx::gcGeotaggedPhotos, gdx::gcJPG, L"Talvex/JPEG/B.jpg"},
      {gdx::gcFITLocations, gdx::gcFIT, L"Talvex/Locations/Locations.fit"},
      {gdx::gcFITActivities, gdx::gcFIT, L"Talvex/Activities/B.fit"},
      {gdx::gcKmlOverlays, gdx::gcKML, L"Talvex/CustomMaps/B.kml"},
      {gdx::gcJnxOverlays, gdx::gcJNX4, L"Talvex/Skyview/B.jnx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(medium.LocationForXfer(c.dataType, c.identifier, L"ignored", L"B", gdx::Receive), c.location)
        << c.dataType;
  }

  // A list of identifiers: one proposal per identifier, in their order.
  Paths_t both{L"stale"};
  // With a.gpx and b.GPX gone, the GPX identifier yields a proposal again instead of found files.
  fs::remove_all(folder.Path() / "Talvex/gpx");
  medium.LocationsForXfer(gdx::gcGPSData, Paths_t{gdx::gcGPX, gdx::gcADM}, L"Talvex", L"Temp", gdx::Receive, both);
  EXPECT_EQ(both, (Paths_t{L"Talvex/gpx/Temp.gpx", L"Talvex/userdata/Temp.adm"}));
}

// The description names one GPX place with direction OutputFromUnit, so receiving has an answer
// and sending has none.
TEST_F(GdxLocations, DescribedUnitSearchesWhatItsDescriptionSays) {
  gdx_fixtures::Description_t description;
  gdx_fixtures::File_t gpx;
  gpx.identifier = gdx_fixtures::kGpx11;
  gpx.path = "Talvex/GPX";
  gpx.direction = "OutputFromUnit";
  description.dataTypes.push_back({"GPSData", {gpx}});
  const std::wstring path = W((folder.Path() / "Talvex/TalvexDevice.xml").string());
  // The description has to be on disk before Open is given its path.
  WriteAll(folder.Path() / "Talvex/TalvexDevice.xml", description.Xml());
  const gdx_test::Reader_t reader = gdx_test::Open(path);
  const gdx::XmlDeviceLocations_t unit(reader, xfer);

  EXPECT_EQ(Find(unit, gdx::gcGPSData, gdx::gcGPX, gdx::Receive), Paths_t{L"Talvex/GPX/Temp.gpx"});
  WriteAll(folder.Path() / "Talvex/GPX/Day 1.gpx", "x");
  // The file that now exists replaces the proposal, its name kept with the space.
  EXPECT_EQ(Find(unit, gdx::gcGPSData, gdx::gcGPX, gdx::Receive), Paths_t{L"Talvex/GPX/Day 1.gpx"});
  EXPECT_TRUE(Find(unit, gdx::gcGPSData, gdx::gcGPX, gdx::Send).empty());  // no file toward the unit
  EXPECT_EQ(unit.LocationForXfer(gdx::gcGPSData, gdx::gcGPX, L"Talvex", L"Temp", gdx::Send), L"");
  // A data type the description leaves out gives an empty string, although the plain medium has a
  // standard folder for it.
  EXPECT_EQ(unit.LocationForXfer(gdx::gcGeotaggedPhotos, gdx::gcJPG, L"Talvex", L"Temp", gdx::Receive), L"");
}

}  // namespace gdx_locations_test

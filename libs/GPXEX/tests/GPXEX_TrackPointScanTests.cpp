// The quick scan of plain track points: a file read block by block gives what the same text
// in memory gives, whatever falls on a block's edge, and what the program writes itself is
// taken whole. (That the import stores the same either way is held by the import path tests.)
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GPXEX_Samples.h"
#include "GPXEX_TestSupport.h"
#include "THR_Cancel.h"
#include "XML_Lib.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_TrackPointScan.h"

namespace gpxex_trackpointscantests {

class GpxTrackPointScan : public ::testing::Test {
 protected:
  void SetUp() override { gpxtest::UseProgramResources(); }

  xml::Lib_t mLib;
  gpxtest::Folder_t mFolder;
};

void ExpectSameScan(const gpxex::TrackPointScan_t& a, const gpxex::TrackPointScan_t& b) {
  EXPECT_EQ(a.rest, b.rest);
  EXPECT_EQ(a.taken, b.taken);
  ASSERT_EQ(a.points->segments.size(), b.points->segments.size());
  for (size_t s = 0; s < a.points->segments.size(); ++s) {
    ASSERT_EQ(a.points->segments[s].size(), b.points->segments[s].size());
    for (size_t i = 0; i < a.points->segments[s].size(); ++i) {
      EXPECT_TRUE(a.points->segments[s][i] == b.points->segments[s][i]) << "segment " << s << " point " << i;
    }
  }
}

TEST_F(GpxTrackPointScan, AFileOfManyBlocksScansAsTheSameTextInMemory) {
  // About 2.7 MB: points, tags and texts fall on the edges of the 1 MiB blocks. Two lengths
  // of the header move every edge to another place in the points.
  for (const std::string& padding : {std::string(), std::string(77, ' ')}) {
    std::string text = gpxtest::TrackLog(12000, true);
    text.insert(text.find("<trk>"), padding);
    const std::string file = mFolder.File("log" + std::to_string(padding.size()) + ".gpx");
    gpxtest::WriteFile(file, text);
    const std::optional<gpxex::TrackPointScan_t> fromFile = gpxex::ScanTrackPointFile(base::string::FromUtf8(file));
    const std::optional<gpxex::TrackPointScan_t> fromText = gpxex::ScanTrackPoints(text);
    ASSERT_TRUE(fromFile.has_value());
    ASSERT_TRUE(fromText.has_value());
    ExpectSameScan(*fromFile, *fromText);
    EXPECT_EQ(fromFile->taken, 12000u);
    ASSERT_EQ(fromFile->points->segments.size(), 1u);
    EXPECT_EQ(fromFile->points->segments[0].size(), 12000u);
    // What is left for the parser is the document without its points.
    EXPECT_EQ(fromFile->rest.find("<trkpt"), std::string::npos);
    EXPECT_NE(fromFile->rest.find("<trkseg>"), std::string::npos);
    const auto markup = std::count_if(fromFile->rest.begin(), fromFile->rest.end(), [](char c) { return c > ' '; });
    EXPECT_LT(markup, 1000);
  }
}

TEST_F(GpxTrackPointScan, ScansStopAtAFormTheyDoNotKnowInAnyBlock) {
  std::string text = gpxtest::TrackLog(12000, true);
  // A comment in the last point: the scan reads two full blocks before it gives up.
  text.insert(text.rfind("<ele>"), "<!-- x -->");
  const std::string file = mFolder.File("late.gpx");
  gpxtest::WriteFile(file, text);
  EXPECT_FALSE(gpxex::ScanTrackPointFile(base::string::FromUtf8(file)).has_value());
  EXPECT_FALSE(gpxex::ScanTrackPointFile(base::string::FromUtf8(mFolder.File("missing.gpx"))).has_value());
}

TEST_F(GpxTrackPointScan, WhatTheProgramWritesIsTakenWhole) {
  const std::string file = mFolder.File("in.gpx");
  gpxtest::WriteFile(file, gpxtest::TrackLog(200, true));
  gdb::Database_t database(gdb::Name_t(L"Test"), 20);
  const thr::CancelRequestedFunctor_t cancel;
  gpxex::ReadDatabaseFromDocumentUnscanned(base::string::FromUtf8(file), cancel, database);
  for (const gpxex::WriteExtensionMode_t mode :
       {gpxex::eWriteBothExtensions, gpxex::eWriteV1ExtensionsOnly, gpxex::eWriteV3ExtensionsOnly}) {
    std::ostringstream out;
    gpxex::WriteDocument(out, database, cancel, mode);
    const std::optional<gpxex::TrackPointScan_t> scan = gpxex::ScanTrackPoints(out.str());
    ASSERT_TRUE(scan.has_value()) << mode;
    EXPECT_EQ(scan->taken, 200u) << mode;
  }
}

}  // namespace gpxex_trackpointscantests

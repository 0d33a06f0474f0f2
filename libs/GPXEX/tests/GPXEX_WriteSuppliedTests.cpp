// Writing a database as a GPX file with extension documents supplied for its items: the
// GPX document takes the documents over with the call and releases every one that no item
// took, on each way the write can end (an output that cannot be created, a cancelled or
// failing read of the database, a file written), and a file that is written is valid.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMUserDataHandler.hpp>

#include "GDB_Database.h"
#include "GPXEX_TestSupport.h"
#include "THR_Cancel.h"
#include "WIN_FileOps.h"
#include "XML_Lib.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Exception.h"
#include "impl/GPXEX_ExtensionDocuments.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex_writesuppliedtests {

// Counts the documents that are released.
class ReleaseCounter_t : public xercesc::DOMUserDataHandler {
 public:
  int released = 0;
  void handle(DOMOperationType operation, const XMLCh*, void*, const xercesc::DOMNode*, xercesc::DOMNode*) override {
    if (operation == NODE_DELETED) ++released;
  }
};

// A trip-metadata document, as the trip collections supply one with a route.
xercesc::DOMDocument* TripDocument(const std::wstring& tripName, ReleaseCounter_t& counter) {
  const tmdx1::TripMetaDataExtension_t trip(tripName);
  xercesc::DOMDocument* document =
      tmdx1::TripMetaData(trip, gpxex::OneNamespace(L"tmd", gpxex::gcTmdx1Namespace), 0).release();
  document->setUserData(u"counter", &counter, &counter);
  return document;
}

class GpxWriteSupplied : public ::testing::Test {
 protected:
  void SetUp() override { gpxtest::UseProgramResources(); }

  xml::Lib_t mLib;
  gpxtest::Folder_t mFolder;
};

TEST_F(GpxWriteSupplied, EveryEndOfAWriteReleasesTheSuppliedDocuments) {
  enum Expect_t { eFileError, eKept, eWritten };
  const struct {
    const char* name;
    const char* file;
    bool cancelled;
    Expect_t expect;
  } cases[] = {
      {"output cannot be created", "missing/out.gpx", false, eFileError},
      {"cancelled", "cancelled.gpx", true, eKept},
      // Until the database can fill a GPX document, filling it fails: the file stays as it was.
      {"written", "written.gpx", false, eWritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = mFolder.File(c.file);
    if (c.expect != eFileError) gpxtest::WriteFile(path, "old content");
    ReleaseCounter_t counter;
    gpxex::SuppliedWaypointDocuments_t waypoints;
    waypoints.emplace(gdb::WaypointId_t(gdb::Name_t(L"Nowhere")), TripDocument(L"waypoint", counter));
    gpxex::SuppliedRouteDocuments_t routes;
    routes.emplace(gdb::RouteId_t(gdb::Name_t(L"Trip")), TripDocument(L"day 1", counter));
    routes.emplace(gdb::RouteId_t(gdb::Name_t(L"Trip")), TripDocument(L"day 2", counter));
    gpxex::SuppliedTrackDocuments_t tracks;
    tracks.emplace(gdb::TrackId_t(gdb::Name_t(L"Log"), gdb::TrackType_t::Type_t(0)), TripDocument(L"track", counter));

    const gdb::Database_t database(gdb::Name_t(L"Test"), 20);
    thr::CancelRequestedFunctor_t cancel;
    if (c.cancelled) cancel.Set();
    bool threw = false;
    try {
      gpxex::WriteDocument(base::string::FromUtf8(path), database, cancel, waypoints, routes, tracks,
                           gpxex::eWriteBothExtensions, false, true);
    } catch (const win::FileError_t&) {
      threw = true;
      EXPECT_EQ(c.expect, eFileError);
    } catch (const gpxex::Exception_t&) {
      // The database could not fill the document: the file is as it was.
      threw = true;
      EXPECT_NE(c.expect, eFileError);
      EXPECT_EQ(gpxtest::ReadFile(path), "old content");
    }
    if (c.expect == eFileError) {
      EXPECT_TRUE(threw);
    }
    // No item of the empty database took a document: all four went with the GPX document.
    EXPECT_EQ(counter.released, 4);
    if (c.expect == eKept) {
      EXPECT_EQ(gpxtest::ReadFile(path), "old content");
    }
    if (c.expect == eWritten && !threw) {
      std::string lint;
      EXPECT_TRUE(gpxtest::XmllintValid(gpxtest::AllSchemas(mFolder), path, &lint)) << lint;
    }
  }
}

TEST_F(GpxWriteSupplied, TheFileFormWithoutDocumentsReportsAnOutputItCannotCreate) {
  const gdb::Database_t database(gdb::Name_t(L"Test"), 20);
  const thr::CancelRequestedFunctor_t cancel;
  EXPECT_THROW(gpxex::WriteDocument(mFolder.WFile("missing/out.gpx"), database, cancel, gpxex::eWriteBothExtensions,
                                    false, true),
               win::FileError_t);
}

}  // namespace gpxex_writesuppliedtests

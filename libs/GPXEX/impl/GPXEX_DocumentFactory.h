// The entry points of the GPX layer: reading a GPX 1.0, 1.0.1 or 1.1 file into a GPX 1.1
// document (older versions upgraded by style sheets, every file validated against the
// GPX 1.1 schema and the extension schemas), and writing a document as a GPX 1.1 file.
//
// Every failure to read a file is an InvalidGpxFile_t whose line tells the reason:
//   126  the validated document does not map onto the GPX 1.1 binding (the binding's message)
//   202  ReadDocument11: the root element is not in the GPX 1.1 namespace
//   240  ReadDocument: the root element has no namespace, or the file is no XML
//   267  ReadDocument: upgrading GPX 1.0 to GPX 1.1 failed
//   279  ReadDocument: the root namespace is neither GPX 1.1 nor GPX 1.0
//   305  ReadDocument: the copy without invalid characters still fails to parse, or the
//        file cannot be read back whole (the parser's message)
//   310  ReadDocument: a parse or validation error other than an invalid character
//   353  ReadDocument11: a parse or validation error (the parser's message)
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "GLO_AutoPtr.h"
#include "impl/GPXEX_Document.h"
#include "impl/GPXEX_Document11.h"

namespace gpxex {

class Document11_t;

// The style sheets, resources of the program: (owning library, file name).
namespace stylesheets {
extern const wchar_t* const gcGpx101ToGpx10;
extern const wchar_t* const gcGpx10ToGpx11;
extern const wchar_t* const gcGeocacheToGpx;
extern const wchar_t* const gcAddPrefixes;
}  // namespace stylesheets

// Reads a GPX 1.0, 1.0.1 or 1.1 file. Characters that XML 1.0 does not allow (control
// characters that some devices write) are dropped when the parser stops at one.
glo::AutoPtr<DocumentIntf_t> ReadDocument(const std::wstring& path);

// Reads a file that must be GPX 1.1 already: no style sheets, no clean-up.
glo::AutoPtr<Document11_t> ReadDocument11(const std::wstring& path);

// ReadDocument (ReadDocument11), then the document's SendToDatabase with the cancel test.
// What was read is in the database; a cancelled read keeps what was stored so far.
void ReadDatabaseFromDocument(const std::wstring& path, const thr::CancelRequested_t& cancel,
                              gdb::Database_t& database);
void ReadDatabaseFromDocument11(const std::wstring& path, const thr::CancelRequested_t& cancel,
                                gdb::Database_t& database);

// ReadDatabaseFromDocument without the quick scan of plain track points: every point is
// validated and converted from the parser's events. What is stored and the errors are the
// same; for the tests that hold the scan to it.
void ReadDatabaseFromDocumentUnscanned(const std::wstring& path, const thr::CancelRequested_t& cancel,
                                       gdb::Database_t& database);

// ReadDatabaseFromDocument as it reads any file: the GPX 1.0.1 style sheet runs over the
// file and the whole file becomes one tree before anything is stored. What is stored and
// the errors are the same; for the tests that hold the shorter way to it.
void ReadDatabaseFromWholeDocument(const std::wstring& path, const thr::CancelRequested_t& cancel,
                                   gdb::Database_t& database);

// Fills a document with the mode from the database and, unless the cancel test fires
// meanwhile, writes it into the stream. The track points go from the database's tracks
// straight to the stream (Document11_t::StreamTrackPoints), so the memory a write needs
// does not grow with the tracks' length.
void WriteDocument(std::ostream& out, const gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                   WriteExtensionMode_t mode);

// Writes the database as a GPX 1.1 file (see WriteDocumentFile); "GeocacheToGPX.xsl" runs
// when `geocache` is set and the database holds a geocache waypoint, "AddPrefixes.xsl"
// when `prefixes` is set.
void WriteDocument(const std::wstring& path, const gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                   WriteExtensionMode_t mode, bool geocache, bool prefixes);

// The file form with extension documents supplied for items: each document goes into the
// extensions of the item of its key's name. The documents pass to the GPX document with the
// call, whatever happens afterwards: the caller neither uses nor releases them again, and
// those that no written item took are released with the GPX document.
void WriteDocument(const std::wstring& path, const gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                   const SuppliedWaypointDocuments_t& waypointDocuments,
                   const SuppliedRouteDocuments_t& routeDocuments, const SuppliedTrackDocuments_t& trackDocuments,
                   WriteExtensionMode_t mode, bool geocache, bool prefixes);

// The file form's steps: creates a temporary file beside the output, which throws
// win::FileError_t when it cannot be created; makes the document (`make` fills it);
// unless the cancel test fires meanwhile, writes it (a failed write throws
// win::FileError_t), runs the style sheets that are asked for over it
// (glo::XsltException_t when one fails) and only then renames it over the output (a failed
// rename throws win::FileError_t). A cancel or any failure leaves the output as it was
// (and makes none where there was none).
void WriteDocumentFile(const std::wstring& path, const std::function<glo::AutoPtr<Document11_t>()>& make,
                       const thr::CancelRequested_t& cancel, bool geocacheStyleSheet, bool prefixStyleSheet);

// Whether the database holds a waypoint whose key type is geocache (17).
bool HoldsGeocacheWaypoint(const gdb::Database_t& database);

}  // namespace gpxex

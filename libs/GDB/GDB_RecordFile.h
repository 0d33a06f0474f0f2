// Saving a whole geodata database to a record file and loading one back.
//
// A save replaces the file in one step: the header and body go to a temporary file beside
// it, which is flushed and renamed over the old file, so a save that fails or a process
// killed half-way leaves the previous file as it was. Track points changed since the last
// save go to new side files; the side files they replace are deleted only once the new
// record file is in place (one that cannot be deleted is logged and tried again at the
// next save), and never while a kept copy of the record file names them (see
// NamedSideFiles).
//
// A load checks the document type and the data version before reading, and either adds
// the whole body to the database or throws and leaves the database as it was.
#pragma once

#include <string>
#include <vector>

namespace doc {
class Info_t;
}

namespace gdb {

class Database_t;

// Writes the database under the header (DatabaseInfo() for the current record file,
// DocInfo() for the older layout that older programs and devices read) to the path; the
// side-file folders are made beside it. A failure throws
// base::file::Exception_t (the old file stays) or the error of the item that could not be
// written.
void SaveRecordFile(Database_t const& database, std::wstring const& path, doc::Info_t const& info);

// The two halves of SaveRecordFile, for a caller that replaces several files as one step.
// WriteRecordFileTemporary writes the whole file to `temporary` (in the folder of `path`,
// replacing what is there) and flushes it to disk; the new track side files go beside
// `path`. A failure removes the temporary and throws as SaveRecordFile does. Once the
// caller has renamed the temporary over `path`, ReleaseReplacedSideFiles lets the side
// files go that the new file replaced.
void WriteRecordFileTemporary(Database_t const& database, std::wstring const& path, std::wstring const& temporary,
                              doc::Info_t const& info);
void ReleaseReplacedSideFiles(Database_t const& database, std::wstring const& path);
// The same with `named`, what NamedSideFiles gives for the database as it was written
// (taken by a caller that reads it while the replacement is being made).
void ReleaseReplacedSideFiles(Database_t const& database, std::wstring const& path,
                              std::vector<std::wstring> const& named);

// The side files (track points, waypoint thumbnails, geocache logs) that the records of
// the database name, sorted and each once. A caller that keeps a copy of a record file
// (a backup) protects these names, as read from it, through the database's
// KeptSegmentFiles(), so that no later save or discarded undo record deletes them.
std::vector<std::wstring> NamedSideFiles(Database_t const& database);

// Reads the record file at the path into the database (which the caller empties first
// when it wants the file's contents alone). A missing or unreadable file or another
// document type throws base::file::Exception_t; a data version newer than this program's
// throws doc::InvalidVersionException_t; a damaged body throws BadStream_t.
void LoadRecordFile(Database_t& database, std::wstring const& path);

}  // namespace gdb

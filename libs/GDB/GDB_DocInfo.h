// The headers of the geodata documents and the helpers that judge a document's version.
//
// All four headers carry the document type "PvRc" and the running program's build record
// and name; they differ in data and header version:
//   DatabaseInfo  188, header 102: the current record file and every current-layout
//                 geodata document (side files, adventure databases);
//   DocInfo       109, header 102: interchange version 3;
//   PreviousInfo  108, header 102: interchange version 2;
//   PvnInfo       105, header 100: the legacy user-data file (no application name).
#pragma once

#include <cstdint>
#include <string>

#include "DOC_Info.h"

namespace gdb {

// "PvRc" as the u32 whose little-endian bytes are those letters.
inline constexpr uint32_t gcGdbDocumentType =
    uint32_t('P') | (uint32_t('v') << 8) | (uint32_t('R') << 16) | (uint32_t('c') << 24);

// The data version of every current item payload.
inline constexpr unsigned short gcCurrentDataVersion = 188;

// Each built on first use and kept for the life of the process.
doc::Info_t const& DocInfo();
doc::Info_t const& DatabaseInfo();
doc::Info_t const& PreviousInfo();
doc::Info_t const& PvnInfo();

// True when the file at the path can be opened and begins with the document type of
// DocInfo().
bool IsPvnOrGdbFile(std::wstring const& path);

// The user-facing version of an interchange header: data version 107 gives "1", 108 "2",
// 109 "3". Another document type or data version throws doc::InvalidVersionException_t
// (the header may have been read from a file).
std::wstring ExternalGdbVersion(doc::Info_t const& info);

// The localised text for a document of a previous version (looked up once).
std::wstring const& PreviousVersionMessage();
// The localised text for a document of a newer version, naming the current interchange
// version.
std::wstring FutureVersionMessage();

}  // namespace gdb

// Record-file bodies for the record-file tests: a header with a fixed build record, the
// body a database writes after it, and a body taken apart into its records and put
// together again, so that a test can change, drop or add single records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GdbTestStreams.h"

namespace gdbtest::record_bodies {

// A geodata header with a fixed build record, so that whole files have fixed bytes.
inline doc::Info_t FixedInfo(unsigned short dataVersion, unsigned short headerVersion = 102) {
  return doc::Info_t(gdb::gcGdbDocumentType, doc::ApplicationDataVersion_t(dataVersion),
                     doc::AppBuildInfo_t(doc::Version_t(305), L"u", L"d", L"t"),
                     glo::Optional_t<doc::AppName_t>(L"Test"), doc::Version_t(headerVersion));
}

// The body the database writes after a header of the versions, in memory and without a folder.
inline Bytes Body(gdb::Database_t const& db, unsigned short dataVersion = gdb::gcCurrentDataVersion,
                  unsigned short headerVersion = 102) {
  bin::stringstream stream;
  doc::Output_t out(stream, FixedInfo(dataVersion, headerVersion), L"");
  db.write(out);
  return stream.Buffer();
}

// Reads a body (no header) into the database at the data version.
inline void ReadBody(gdb::Database_t& db, Bytes const& body, unsigned short dataVersion = gdb::gcCurrentDataVersion,
                     std::wstring const& folder = L"") {
  bin::stringstream stream{Bytes(body)};
  doc::Input_t in(stream, FixedInfo(dataVersion), false, folder);
  db.read(in);
}

// One record of a body: its type letter and its payload.
struct Record_t {
  char type;
  Bytes payload;
};

// The records of a body, up to the first one that cannot be read whole.
inline std::vector<Record_t> Split(Bytes const& body) {
  bin::stringstream stream{Bytes(body)};
  std::vector<Record_t> records;
  for (;;) {
    bin::record_t record(0);
    stream >> record;
    if (!stream.good()) break;
    records.push_back({record.type(), record.Buffer()});
  }
  return records;
}

// The body of the records: each a 32-bit little-endian payload size, the type and the payload.
inline Bytes Join(std::vector<Record_t> const& records) {
  Bytes body;
  for (Record_t const& record : records) {
    uint32_t const n = static_cast<uint32_t>(record.payload.size());
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<unsigned char>(n >> (8 * i)));
    body.push_back(static_cast<unsigned char>(record.type));
    body.insert(body.end(), record.payload.begin(), record.payload.end());
  }
  return body;
}

// The end record that closes a body.
inline Record_t End(std::string const& text = "EndOfFile") { return {'X', Text(text)}; }

}  // namespace gdbtest::record_bodies

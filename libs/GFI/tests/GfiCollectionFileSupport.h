// Support for the collection-file tests and the fuzz seeds: a collection written to and
// read from bytes, a builder of records byte by byte, and one hand-built file for each
// data-version gate of the reader with what reading it must give.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Utf.h"
#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_DocInfo.h"
#include "GDB_OldWaypoint.h"
#include "GFI_CollectionFile.h"
#include "GFI_Database.h"
#include "GFI_DatabaseTables.h"
#include "GFI_ListCriteria.h"

namespace gfitest {

using Bytes = std::vector<unsigned char>;

// The header of a collection file of the data and header version.
inline doc::Info_t GfiInfo(unsigned short version, unsigned short headerVersion = 102) {
  doc::Info_t const& current = gfi::ListInfo();
  return doc::Info_t(gfi::gcGfiDocumentType, doc::ApplicationDataVersion_t(version), current.BuildInfo(),
                     current.AppName(), headerVersion);
}

inline Bytes Header(unsigned short version, unsigned short headerVersion = 102) {
  bin::stringstream s;
  s << GfiInfo(version, headerVersion);
  return s.Buffer();
}

inline Bytes WriteCollection(gfi::Database_t const& db) {
  bin::stringstream s;
  s << gfi::ListInfo();
  doc::Output_t out(s, gfi::ListInfo(), L"");
  db.WriteListTablesToStream(out);
  return s.Buffer();
}

// Reads the header and the records as the data store does.
inline void ReadCollection(gfi::Database_t& db, Bytes const& bytes) {
  bin::stringstream s(bytes);
  doc::Info_t info(0, doc::ApplicationDataVersion_t(), doc::AppBuildInfo_t(), glo::Optional_t<doc::AppName_t>(),
                   doc::Version_t(102));
  s >> info;
  doc::Input_t in(s, info, false, L"");
  db.ReadListTablesFromStream(in);
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (auto const& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes Frame(unsigned char type, Bytes const& payload) {
  auto const n = static_cast<std::uint32_t>(payload.size());
  // The payload's length (4 bytes), its type, then the payload.
  Bytes framed(5 + payload.size());
  for (int i = 0; i < 4; ++i) framed[i] = static_cast<unsigned char>(n >> (8 * i));
  framed[4] = type;
  std::copy(payload.begin(), payload.end(), framed.begin() + 5);
  return framed;
}

// Little-endian fields, byte by byte (gathered as text, handed out as bytes).
class Record {
 public:
  template <class T>
  Record& Put(T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    mBytes.append(raw, sizeof(T));
    return *this;
  }
  Record& I32(std::int32_t v) { return Put(v); }
  Record& U32(std::uint32_t v) { return Put(v); }
  Record& U16(std::uint16_t v) { return Put(v); }
  Record& U8(std::uint8_t v) { return Put(v); }
  Record& F32(float v) { return Put(v); }
  Record& F64(double v) { return Put(v); }
  // The bytes as given, then NUL.
  Record& Text(std::string const& bytes) {
    mBytes.append(bytes).append(1, '\0');
    return *this;
  }
  // A name form: UTF-8 from data version 109, Windows Latin 1 below.
  Record& Name(std::wstring const& text, unsigned short version) {
    if (version >= 109) return Text(base::string::ToUtf8(text));
    std::string latin;
    for (wchar_t c : text) latin.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    return Text(latin);
  }
  Record& Raw(Bytes const& bytes) {
    mBytes.append(bytes.begin(), bytes.end());
    return *this;
  }
  Bytes Done() const { return Bytes(mBytes.begin(), mBytes.end()); }

 private:
  std::string mBytes;
};

// A folder record of the version's form, open, modified at 1000000000, no trip data.
inline Bytes FolderRecord(unsigned short version, int id, std::wstring const& name, int parent,
                          std::vector<std::pair<int, int>> const& children, int type) {
  Record r;
  r.I32(id).Name(name, version).I32(parent).U32(static_cast<std::uint32_t>(children.size()));
  for (auto const& [kind, child] : children) r.I32(kind).I32(child);
  r.U8(1);
  if (version >= 162) r.I32(type);
  if (version >= 172) r.I32(1000000000).U8(0);
  return Frame('F', r.Done());
}

// A list record of the version's form: no position between 116 and 138, nothing before.
inline Bytes ListRecord(unsigned short version, int id, std::wstring const& name, int type, int parent = -1) {
  Record r;
  r.I32(id).Text(base::string::ToUtf8(name)).I32(type);
  if (version >= 139) {
    r.I32(parent);
  } else if (version >= 116) {
    r.U8(0);
  }
  return Frame('I', r.Done());
}

inline Bytes WptRecord(unsigned short version, int list, std::wstring const& name, int type = 0) {
  if (version >= 144) return Frame('W', Record().I32(list).Name(name, version).I32(type).Done());
  bin::record_t record('W');
  doc::Output_t out(record, GfiInfo(version), L"");
  record << static_cast<std::int32_t>(list);
  gdb::WaypointId100to143_t(gdb::Name_t(name)).Write(out);
  return Frame('W', record.Buffer());
}

// Every membership pair, by table and in the table's order: "W 0 name".
inline std::vector<std::string> Pairs(gfi::Database_t& db) {
  db.RebuildListKeyTablesIfNeeded();
  auto const& t = gfi::DatabaseAccess_t::Tables(db);
  std::vector<std::string> all;
  auto add = [&all](char const* kind, auto const& table) {
    table.ForEachListKey([&](int list, auto id) {
      all.push_back(std::string(kind) + " " + std::to_string(list) + " " +
                    base::string::ToUtf8(table.KeyOf(id).Name().Str()));
    });
  };
  add("R", t.rte);
  add("T", t.trk);
  add("W", t.wpt);
  add("K", t.kovl);
  add("J", t.jovl);
  return all;
}


inline std::vector<int> RootChildren(gfi::Database_t const& db) {
  std::vector<int> ids;
  for (auto const& child : db.GetFolder(-1).Children()) ids.push_back(child.Kind() * 100 + child.Id());
  return ids;
}

// A smart-list record of kind 3 with one older date rule (span, units) of data versions
// below 180, with or without the match-all flag.
inline Bytes OldSmartList(unsigned short version, int id, int type) {
  Record r;
  r.I32(id).Text("Smart").I32(type);
  if (version >= 139) {
    r.I32(-1);
  } else if (version >= 116) {
    r.U8(0);
  }
  if (version >= 149) r.U8(0);
  r.U32(1).I32(0).F64(86400.0 * 3).I32(0);
  return Frame('I', r.Done());
}

// One file per gate of the reader, named by the gate; read over a geodata database that
// holds the waypoint "Wé" and the KML overlay "Kml".
inline std::vector<std::pair<std::string, Bytes>> GateFiles() {
  std::vector<std::pair<std::string, Bytes>> files;
  auto folder = [](unsigned short v) { return FolderRecord(v, 1, L"Fé", -1, {}, 2); };
  auto root = [](unsigned short v, std::vector<std::pair<int, int>> children) {
    return FolderRecord(v, -1, L"My Collection", -1, children, 0);
  };
  // Below 109: name forms in Windows Latin 1, list names in UTF-8, older waypoint keys,
  // lists into My Collection by id.
  files.emplace_back("108", Cat({Header(108), root(108, {{1, 1}}), folder(108), ListRecord(108, 3, L"Zwei ö", 0),
                                 ListRecord(108, 1, L"Eins", 0), WptRecord(108, 3, L"Wé")}));
  files.emplace_back("115", Cat({Header(115), ListRecord(115, 2, L"B", 0), ListRecord(115, 0, L"A", 1)}));
  files.emplace_back("130", Cat({Header(130), ListRecord(130, 4, L"A", 0), ListRecord(130, 2, L"B", 0)}));
  // Below 124 a recent-downloads list has no rules stored.
  files.emplace_back("123", Cat({Header(123), ListRecord(123, 0, L"Downloads", 5)}));
  // Below 130 the KML pair holds an older overlay key.
  files.emplace_back("129", Cat({Header(129), ListRecord(129, 0, L"A", 0),
                                 Frame('K', Record().I32(0).Text("Kml").Done())}));
  files.emplace_back("143", Cat({Header(143), ListRecord(143, 0, L"A", 0), WptRecord(143, 0, L"Wé")}));
  files.emplace_back("148", Cat({Header(148), OldSmartList(148, 0, 3)}));
  // Below 158 the Unlisted Data list has no rules stored.
  files.emplace_back("157", Cat({Header(157), root(157, {{0, 0}}), ListRecord(157, 0, L"Unlisted Data", 8)}));
  // Below 162 no folder type and no day payload.
  files.emplace_back("161", Cat({Header(161), root(161, {{1, 1}}), folder(161), ListRecord(161, 0, L"Day", 9, 1)}));
  // Below 165 a track key has no type.
  files.emplace_back("164", Cat({Header(164), ListRecord(164, 0, L"A", 0),
                                 Frame('T', Record().I32(0).Text("Track").Done())}));
  // Below 172 the folder ends after its type and the day payload after the itinerary.
  files.emplace_back("171", Cat({Header(171), root(171, {{1, 1}}), folder(171),
                                 Frame('I', Record().I32(0).Text("Day").I32(9).I32(1).U8(0).Done())}));
  files.emplace_back("179", Cat({Header(179), OldSmartList(179, 0, 3)}));
  files.emplace_back("183", Cat({Header(183), Frame('I', Record()
                                                             .I32(0)
                                                             .Text("Smart")
                                                             .I32(3)
                                                             .I32(-1)
                                                             .U8(1)
                                                             .U32(1)
                                                             .I32(11)
                                                             .U32(1)
                                                             .U16(1)
                                                             .U16(2)
                                                             .U16(2003)
                                                             .F64(0)
                                                             .U32(0)
                                                             .Done())}));
  // Below 185 the day payload has no trip name.
  files.emplace_back("184", Cat({Header(184), Frame('I', Record()
                                                             .I32(0)
                                                             .Text("Day")
                                                             .I32(9)
                                                             .I32(-1)
                                                             .U8(0)
                                                             .U8(1)
                                                             .I32(1000000000)
                                                             .U32(2)
                                                             .I32(6)
                                                             .Done())}));
  return files;
}

}  // namespace gfitest

// The waypoint readers after a document header: a waypoint record (its key, then the
// waypoint, as the record file stores them) and a set of map ids.
//
// First byte: bit 0 the reader (0 waypoint record, 1 map ids), bit 3 a document with a
// side-file folder (the scratch folder). The rest is the document.
//
// Nothing here deletes or repairs files: the photo clean-up and repair act on the user's
// workspace, which a fuzz run must not touch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_MapIds.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WorkspaceFilePath.h"
#include "TLX_FuzzSupport.h"
#include "gdb_item_stream.h"
#include "WIN_Encoding.h"

namespace gdb_waypoint_fuzz {

using Bytes = std::vector<unsigned char>;
using tlx::fuzz::gdbitem::Written;
using tlx::fuzz::gdbitem::ReadBack;


bool HasPlaceholders(doc::Input_t const& in) { return in.Info().HeaderVersion().Value() <= 101; }

void Waypoint(doc::Input_t& in) {
  gdb::WaypointId_t key;
  key.Read(in);
  gdb::Waypoint_t waypoint;
  waypoint.MakeStackChild(3);
  const gdb::Waypoint_t before = waypoint;
  waypoint.Read(in);
  if (!in.Stream().good()) {
    tlx::fuzz::Check(waypoint.Equals(before) && waypoint.Description().empty(), "a failed read changes nothing");
    return;
  }
  tlx::fuzz::Check(waypoint.IsStackChild(), "reading keeps the target's stack placement");
  tlx::fuzz::Check(!gdb::HoldsParentReference(waypoint.PhotoPath()), "a photo path never climbs out");
  tlx::fuzz::Check(gdb::IsValidSymbol(waypoint.Symbol()), "only valid symbols are read");
  (void)key.String();
  std::wstring search;
  waypoint.SearchStr(search);
  (void)waypoint.FuzzyEquals(before);
  // The adventure-metadata marker of data versions 174 to 187 needs a header above 101.
  const unsigned short version = in.Info().DataVersion().Version().Value();
  if (HasPlaceholders(in) && version >= 174 && version <= 187) return;
  // What was read is written and reads back; the second writing gives the same bytes
  // (compared as bytes: a value that is not a number equals nothing). Placeholders of
  // absent times hold the current time, so only documents without them are compared.
  const Bytes bytes = Written(waypoint, in);
  gdb::Waypoint_t again;
  tlx::fuzz::Check(ReadBack(bytes, in, again), "a written waypoint reads back");
  if (in.Folder().empty() && !HasPlaceholders(in)) {
    tlx::fuzz::Check(Written(again, in) == bytes, "a waypoint survives writing and reading");
  }
}

void MapIds(doc::Input_t& in) {
  gdb::MapIds_t ids;
  ids.Read(in);
  if (!in.Stream().good()) return;
  const Bytes bytes = Written(ids, in);
  gdb::MapIds_t again;
  tlx::fuzz::Check(ReadBack(bytes, in, again), "written map ids read back");
  tlx::fuzz::Check(again.Equals(ids) || !ids.IsValid(), "valid map ids survive writing and reading");
  tlx::fuzz::Check(Written(again, in) == bytes, "map ids are written the same way twice");
}

}  // namespace gdb_waypoint_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  try {
    bin::stringstream stream(std::vector<unsigned char>(input.data, input.data + input.size));
    doc::Input_t header(stream, false);
    const std::wstring folder =
        (input.options & 8u) != 0 ? base::string::FromUtf8(scratch.Path().string()) + L"/" : std::wstring();
    doc::Input_t in(stream, header.Info(), false, folder);
    // The record file sets UTF-8 before the key.
    in.Stream().encodingg(win::Utf8Encoding());
    if (stream.good()) {
      if ((input.options & 1u) == 0) {
        gdb_waypoint_fuzz::Waypoint(in);
      } else {
        gdb_waypoint_fuzz::MapIds(in);
      }
    }
  } catch (base::except::Exception_t const&) {
  }
  scratch.Clear();
  return 0;
}

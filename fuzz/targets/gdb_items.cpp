// The smaller geodata item readers after a document header: geocache data (with its logs
// side file), geocache visits, maps, the volume label and workspace file paths.
//
// First byte: bits 0-2 the reader (0 geocache data, 1 visit, 2 map, 3 volume, 4 optional
// workspace path, 5 the logs side file "GeocacheLogs/<GUID>"), bit 3 a document with a
// side-file folder (the scratch folder). For reader 5 the rest is the side file, which a
// geocache stored in the scratch folder loads; for the others it is a document.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_DocInfo.h"
#include "GDB_GeocacheData.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_Map.h"
#include "GDB_Volume.h"
#include "GDB_WorkspaceFilePath.h"
#include "THR_Stack.h"
#include "TLX_FuzzSupport.h"
#include "WIN_Encoding.h"

namespace gdb_items {

using Bytes = std::vector<unsigned char>;

constexpr char kGuid[] = "0F0F0F0F-1111-2222-3333-444455556666";

// The inline form of the value in a document without folder.
template <class T>
Bytes Written(T const& value) {
  bin::stringstream stream;
  doc::Output_t out(stream, gdb::DatabaseInfo(), L"");
  out.Stream().encodingp(win::Utf8Encoding());
  value.Write(out);
  return stream.Buffer();
}

void Geocache(doc::Input_t& in) {
  gdb::GeocacheData_t data;
  data.Read(in);
  if (!in.Stream().good()) return;
  (void)data.Logs();
  (void)data.TravelBugs();
  // The thread form hands over everything the stream form holds.
  thr::Stack_t stack;
  data.Push(stack);
  gdb::GeocacheData_t popped;
  popped.Pop(stack);
  tlx::fuzz::Check(stack.empty(), "geocache Pop takes what Push put");
  tlx::fuzz::Check(Written(popped) == Written(data), "geocache survives Push and Pop");
}

void Visit(doc::Input_t& in) {
  gdb::GeocacheVisit_t visit;
  visit.Read(in);
  if (!in.Stream().good()) return;
  const Bytes bytes = Written(visit);
  bin::stringstream stream(bytes);
  doc::Input_t again(stream, gdb::DatabaseInfo(), false, L"");
  gdb::GeocacheVisit_t read;
  read.Read(again);
  // Compared as bytes: a value that is not a number equals nothing, itself included.
  tlx::fuzz::Check(stream.good() && Written(read) == bytes, "a visit read back is the visit written");
}

template <class T>
void ReadAndWriteBack(doc::Input_t& in) {
  T value;
  value.Read(in);
  if (in.Stream().good()) (void)Written(value);
}

void Path(doc::Input_t& in) {
  const glo::Optional_t<std::wstring> path = gdb::ReadOptionalWorkspaceFilePath(in);
  tlx::fuzz::Check(!path.IsKnown() || !gdb::HoldsParentReference(path.Value()), "a path never climbs out");
}

// A geocache stored in the folder whose logs lie in the side file of kGuid.
void SideFile(std::filesystem::path const& folder, uint8_t const* data, std::size_t size) {
  std::filesystem::create_directories(folder / "GeocacheLogs");
  tlx::fuzz::WriteFile(folder / "GeocacheLogs" / kGuid, data, size);
  const std::wstring folderText = base::string::FromUtf8(folder.string()) + L"/";
  // The record of an empty geocache in a folder document ends with its empty GUID and
  // its tag count; put the GUID in.
  Bytes record = [&] {
    bin::stringstream stream;
    doc::Output_t out(stream, gdb::DatabaseInfo(), folderText);
    out.Stream().encodingp(win::Utf8Encoding());
    gdb::GeocacheData_t().Write(out);
    return stream.Buffer();
  }();
  record.resize(record.size() - 5);
  record.insert(record.end(), kGuid, kGuid + sizeof kGuid);
  record.insert(record.end(), 4, 0);
  bin::stringstream stream(record);
  doc::Input_t in(stream, gdb::DatabaseInfo(), false, folderText);
  in.Stream().encodingg(win::Utf8Encoding());
  gdb::GeocacheData_t stored;
  stored.Read(in);
  tlx::fuzz::Check(stream.good() && !stored.LogsPath().empty(), "the made record names the side file");
  (void)stored.Logs();
  (void)stored.TravelBugs();
  gdb::GeocacheData_t copy(stored);
  copy.Duplicate();
  (void)Written(copy);
  stored.Cleanup();
}

}  // namespace gdb_items

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const unsigned reader = input.options & 7u;
  try {
    if (reader == 5) {
      gdb_items::SideFile(scratch.Path(), input.data, input.size);
    } else {
      bin::stringstream stream(std::vector<unsigned char>(input.data, input.data + input.size));
      doc::Input_t header(stream, false);
      const std::wstring folder =
          (input.options & 8u) != 0 ? base::string::FromUtf8(scratch.Path().string()) + L"/" : std::wstring();
      doc::Input_t in(stream, header.Info(), false, folder);
      // The owner of an item sets the text encoding before the item's fields.
      in.Stream().encodingg(win::Utf8Encoding());
      if (stream.good()) {
        switch (reader) {
          case 0: gdb_items::Geocache(in); break;
          case 1: gdb_items::Visit(in); break;
          case 2: gdb_items::ReadAndWriteBack<gdb::Map_t>(in); break;
          case 3: gdb_items::ReadAndWriteBack<gdb::Volume_t>(in); break;
          default: gdb_items::Path(in); break;
        }
      }
    }
  } catch (base::except::Exception_t const&) {
  }
  scratch.Clear();
  return 0;
}

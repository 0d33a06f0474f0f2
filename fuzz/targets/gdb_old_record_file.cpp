// A record-file body of the older layout (data versions 100 to 143) loaded from memory
// into an empty geodata database. Any outcome but a crash or a hang is fine; a refused
// body must leave the database empty.
//
// First byte: the data version, 100 + (byte mod 44). Second byte: bit 0 the header
// version (0: 101, with placeholders after absent optionals; 1: 102). The rest is the body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_Name.h"
#include "TLX_FuzzGdbProfiles.h"
#include "TLX_FuzzSupport.h"

namespace gdb_old_record_file_fuzz {

doc::Info_t Info(unsigned short dataVersion, unsigned short headerVersion) {
  doc::Info_t const& base = gdb::DatabaseInfo();
  return doc::Info_t(base.DocumentType(), doc::ApplicationDataVersion_t(dataVersion), base.BuildInfo(),
                     glo::Optional_t<doc::AppName_t>(L"Fuzz"), headerVersion);
}

// The database's body in the current layout, the measure of "empty".
std::vector<unsigned char> Body(gdb::Database_t const& db) {
  bin::stringstream stream;
  doc::Output_t out(stream, gdb::DatabaseInfo(), L"");
  db.write(out);
  return stream.Buffer();
}

}  // namespace gdb_old_record_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace gdb_old_record_file_fuzz;
  if (size < 2) return 0;
  tlx::fuzz::gdb_profiles::InstallProfiles();
  unsigned short const version = static_cast<unsigned short>(100 + data[0] % 44);
  unsigned short const header = (data[1] & 1u) != 0 ? 102 : 101;
  gdb::Database_t db(gdb::Name_t(L"Fuzz"), 10);
  std::vector<unsigned char> const empty = Body(db);
  bin::stringstream stream{std::vector<unsigned char>(data + 2, data + size)};
  doc::Input_t in(stream, Info(version, header), false, L"");
  try {
    db.read(in);
  } catch (base::except::Exception_t const&) {
    tlx::fuzz::Check(Body(db) == empty, "a refused body leaves the database empty");
    tlx::fuzz::Check(db.ChangedTables().none(), "a refused body marks no table");
  }
  return 0;
}

// Seeds of the record-file target (gdb_record_file): whole record files saved from the
// record-file tests' sample database, at the current data version and the one before the
// extension record, and the file of an empty database.
#include <fstream>
#include <iterator>
#include <string>

#include "BASE_Utf.h"
#include "DOC_Info.h"
#include "FUZZ_Seeds.h"
#include "GDB_DocInfo.h"
#include "GDB_RecordFile.h"
#include "GdbRecordFileSamples.h"
#include "TLX_FuzzSupport.h"

namespace seeds_gdb_record_file {

tlx::fuzz::SeedBytes_t Saved(gdb::Database_t const& db, doc::Info_t const& info) {
  std::string const path = (tlx::fuzz::Scratch_t::Get() / "seed.gdb").string();
  gdb::SaveRecordFile(db, base::string::FromUtf8(path), info);
  std::ifstream file(path, std::ios::binary);
  tlx::fuzz::SeedBytes_t bytes{std::istreambuf_iterator<char>(file), {}};
  tlx::fuzz::Scratch_t::Get().Clear();
  return bytes;
}

}  // namespace seeds_gdb_record_file

namespace tlx::fuzz {

Seeds_t GdbRecordFileSeeds() {
  using namespace seeds_gdb_record_file;
  Seeds_t seeds;
  gdb::Database_t empty(gdb::Name_t(L"Seed"), 10);
  seeds.emplace_back("empty", Saved(empty, gdb::DatabaseInfo()));
  gdb::Database_t full(gdb::Name_t(L"Seed"), 10);
  gdb_record_samples::FillEveryKind(full, 8);
  seeds.emplace_back("every-kind-v188", Saved(full, gdb::DatabaseInfo()));
  doc::Info_t const& current = gdb::DatabaseInfo();
  doc::Info_t const older(current.DocumentType(), doc::ApplicationDataVersion_t(187), current.BuildInfo(),
                          current.AppName(), current.HeaderVersion());
  seeds.emplace_back("every-kind-v187", Saved(full, older));
  return seeds;
}

}  // namespace tlx::fuzz

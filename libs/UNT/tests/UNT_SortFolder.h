// A sort file written by the test writer into a private folder and opened into a collation
// work area, as the tile and index openers leave it: the file's handle set, then a table
// chosen. Header-only support of the collation tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FIL_CachedReadFile.h"
#include "MDB_HostPort.h"
#include "MDB_SortFile.h"
#include "TLX_SortFile.h"
#include "TLX_TestFolder.h"

namespace unt_test {

class SortFolder_t : public tlx::test::TempFolder_t {
 public:
  SortFolder_t() : tlx::test::TempFolder_t("unt_srt_") {}
  ~SortFolder_t() { Close(); }
  SortFolder_t(SortFolder_t const&) = delete;
  SortFolder_t& operator=(SortFolder_t const&) = delete;

  // Writes the bytes and puts a reader of them into a cleared work area.
  MDB_srt_wa_tag_type& Place(std::vector<uint8_t> const& bytes) {
    Close();
    mBytes = bytes;
    MakeFile("TEST.SRT", tlx::test::Bytes(bytes.begin(), bytes.end()));
    MDB_init_srt_work_area(&mArea);
    mArea.file = new fil::CachedReadFile_t(PathOf("TEST.SRT"), fil::CachedReadFile_t::kDefaultPageCount);
    return mArea;
  }
  // Places the file and opens the table asked for: the status.
  unsigned Open(std::vector<uint8_t> const& bytes, uint16_t id, uint16_t version) {
    Place(bytes);
    return MDB_open_srt_work_area(&mArea, id, version);
  }
  unsigned Open(tlx::mapbuild::srt::Table_t const& table) {
    tlx::mapbuild::srt::File_t file;
    file.primary = {table};
    return Open(tlx::mapbuild::srt::Build(file), table.id, table.version);
  }
  // Table reads from a copy of the whole file, as the map factory sets it.
  void UseMemoryImage() {
    mArea.mem_image = mBytes.data();
    mArea.mem_image_sz = static_cast<uint32_t>(mBytes.size());
  }
  void Close() {
    if (mArea.file != nullptr) mdb_fclose(&mArea.file);
    MDB_init_srt_work_area(&mArea);
  }

  MDB_srt_wa_tag_type& Area() { return mArea; }
  std::vector<uint8_t> const& Bytes() const { return mBytes; }

 private:
  MDB_srt_wa_tag_type mArea{};
  std::vector<uint8_t> mBytes;
};

}  // namespace unt_test

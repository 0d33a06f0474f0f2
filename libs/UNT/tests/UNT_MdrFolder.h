// A search index written into a private folder and opened through the host handle of a
// bundle maps database of that folder, as the product layer opens it. Header-only support
// of the index tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_MdrFile.h"
#include "TLX_MapHost.h"
#include "TLX_TestFolder.h"

namespace unt_test {

class MdrFolder_t : public tlx::test::TempFolder_t {
 public:
  MdrFolder_t() : tlx::test::TempFolder_t("unt_mdr_") { MDB_init_mdr_work_area(&mArea); }
  ~MdrFolder_t() { MDB_mdr_close(&mArea); }
  MdrFolder_t(MdrFolder_t const&) = delete;
  MdrFolder_t& operator=(MdrFolder_t const&) = delete;

  // Writes "TEST.MDR" (and "TEST.SRT" when sort bytes are given) and opens the index, with
  // the sort file when asked: the status.
  unsigned Open(std::vector<uint8_t> const& index, std::vector<uint8_t> const& sort = {}, bool withSort = false) {
    MDB_mdr_close(&mArea);
    MakeFile("TEST.MDR", tlx::test::Bytes(index.begin(), index.end()));
    if (!sort.empty()) MakeFile("TEST.SRT", tlx::test::Bytes(sort.begin(), sort.end()));
    mHost = tlx::mapbuild::BundleHost(Path());
    return MDB_mdr_open(&mArea, "TEST", withSort ? "TEST" : nullptr, mHost.Get());
  }

  MDB_mdr_work_area_type& Area() { return mArea; }

 private:
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  MDB_mdr_work_area_type mArea;
};

}  // namespace unt_test

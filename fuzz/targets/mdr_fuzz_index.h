// The frame of the fuzz targets that read bytes as a product's search index: the bytes are
// written as "FUZZ.MDR" in the scratch folder and opened through the test map builder's
// bundle host. The target reads the open work area and closes it itself (its checks after
// the close differ).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_MdrFile.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"

namespace mdr_fuzz_index {

struct OpenedIndex_t {
  OpenedIndex_t(uint8_t const* data, std::size_t size) {
    auto& scratch = tlx::fuzz::Scratch_t::Get();
    scratch.Clear();
    tlx::fuzz::WriteFile(scratch / "FUZZ.MDR", data, size);
    host = tlx::mapbuild::BundleHost(scratch.Path());
    MDB_init_mdr_work_area(&wa);
    status = MDB_mdr_open(&wa, "FUZZ", nullptr, host.Get());
  }
  // Loads the index's Huffman table into a buffer of the largest size a table may have.
  unsigned InitHuffman() {
    huffman.assign(65536, 0);
    wa.huff_buf = huffman.data();
    return MDB_mdr_init_huff_tbl(&wa);
  }

  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_mdr_work_area_type wa;
  unsigned status = 0;
  std::vector<uint8_t> huffman;
};

}  // namespace mdr_fuzz_index

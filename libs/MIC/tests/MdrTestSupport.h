// Search indexes for the trimmer tests: built by the test map builder with record-number
// blocks, written into a private folder and opened by the map engine as the product layer
// opens them.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_MdrFile.h"
#include "TLX_MapHost.h"
#include "TLX_SearchIndex.h"
#include "TLX_TestFolder.h"

namespace mdr_test_support {

using Bytes = std::vector<uint8_t>;

class OpenMdr_t {
 public:
  explicit OpenMdr_t(Bytes const& index, std::string const& name = "SOURCE") : folder("mic_mdr_") {
    MDB_init_mdr_work_area(&wa);
    folder.MakeFile(name + ".MDR", tlx::test::Bytes(index.begin(), index.end()));
    host = tlx::mapbuild::BundleHost(folder.Path());
    status = MDB_mdr_open(&wa, name.c_str(), nullptr, host.Get());
  }
  ~OpenMdr_t() { MDB_mdr_close(&wa); }
  OpenMdr_t(OpenMdr_t const&) = delete;
  OpenMdr_t& operator=(OpenMdr_t const&) = delete;

  std::wstring PathOf(std::string const& name) const { return folder.PathOf(name); }
  // In one read: trimmed second-layout indexes hold megabytes of name filters.
  Bytes ReadFile(std::string const& name) const {
    std::ifstream in(folder.Path() / name, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
  }

  tlx::test::TempFolder_t folder;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_mdr_work_area_type wa;
  unsigned status = 1;
};

// Little-endian field of a byte string.
inline uint32_t Le(Bytes const& b, std::size_t at, unsigned width) {
  uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}

}  // namespace mdr_test_support

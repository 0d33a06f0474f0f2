// Bytes as a first-layout search index: opened by the engine (its Huffman table loaded), then
// its companion city index built into the scratch folder. A file or mdr::Exception_t may come
// out, and the map layer's error when a label names a map of a family that is not installed
// (the index builder's callers take it as any other failure); never a crash or a read outside
// the input. A built file's header length and table
// descriptors lie inside the file.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "BASE_Utf.h"
#include "MDR_Exception.h"
#include "MDR_Md2Builder.h"
#include "MPL_Exception.h"
#include "TLX_FuzzSupport.h"
#include "mdr_fuzz_index.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  mdr_fuzz_index::OpenedIndex_t index(data, size);
  if (index.status != 0) return 0;
  (void)index.InitHuffman();
  auto const out = tlx::fuzz::Scratch_t::Get() / "OUT.MD2";
  bool built = false;
  try {
    md2::builder_t builder(index.wa);
    builder.build(base::string::FromUtf8(out.string()), [](unsigned char percent, void*) {
      tlx::fuzz::Check(percent <= 100, "percent at most 100");
      return true;
    }, nullptr);
    built = true;
  } catch (mdr::Exception_t const&) {
  } catch (mpl::MapException_t const&) {
  }
  MDB_mdr_close(&index.wa);
  if (!built) return 0;
  std::ifstream in(out, std::ios::binary);
  std::vector<uint8_t> const b{std::istreambuf_iterator<char>(in), {}};
  tlx::fuzz::Check(b.size() >= md2::kHeaderLength && b[0] == md2::kHeaderLength && b[1] == 0, "a whole header");
  auto u32 = [&b](std::size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
  };
  for (std::size_t at : {11u, 39u, 51u, 63u, 75u, 108u, 124u, 140u, 156u, 172u, 188u, 220u}) {
    if (u32(at + 4) == 0) continue;
    tlx::fuzz::Check(uint64_t{u32(at)} + u32(at + 4) <= b.size(), "a table inside the file");
  }
  return 0;
}

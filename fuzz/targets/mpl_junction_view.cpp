// Bytes as the junction-view file of a product family in the product directory, opened by
// the family's id and read through the product file cache: whole in chunks, at offsets
// the bytes choose, through the buffer, from a clone, and past the end. Only file-position
// errors past the end; every read gives exactly the file's bytes; the family id is the
// upper half of the id asked for (seeds: the builder's junction-view files, whole and cut at
// and around its page boundaries).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FIL_Exception.h"
#include "FIL_FileIntf.h"
#include "GLO_AutoPtr.h"
#include "MPL_JunctionViewFile.h"
#include "MPL_ProductFileFactory.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "TLX_FuzzSupport.h"

namespace mpl_junction_view_fuzz {

// The reads of n bytes at offset agree with the input.
void CheckAt(fil::FileIntf_t& file, uint8_t const* data, std::size_t size, unsigned long offset, unsigned long n) {
  std::vector<uint8_t> got(n + 1);
  if (offset > size) {
    bool refused = false;
    try {
      file.ReadAt(offset, got.data(), n);
    } catch (fil::BadFilePosition_t const&) {
      refused = true;
    }
    tlx::fuzz::Check(refused, "a read past the end is refused");
    return;
  }
  unsigned long const count = file.ReadAt(offset, got.data(), n);
  unsigned long const left = static_cast<unsigned long>(size) - offset;
  tlx::fuzz::Check(count == (n < left ? n : left), "a read stops at the end only");
  tlx::fuzz::Check(count == 0 || std::memcmp(got.data(), data + offset, count) == 0, "the bytes at the offset");
}


}  // namespace mpl_junction_view_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mpl_junction_view_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  std::string const path = (scratch / "F.JCV").string();
  // Written before the family is made: a family keeps only a junction-view file that exists.
  tlx::fuzz::WriteFile(path, data, size);
  static std::once_flag once;
  std::call_once(once, [&path] {
    glo::AutoPtr<mpl::OpenProductFileStrategyIntf_t> strategy(new mpl::MassStorageOpenProductFileStrategy_t);
    mpl::ProductFileFactory().AddOpenProductFileStrategy(strategy);
    tdb::ProductDir_t::AllowNoMap(true);
    tdb::SetProductReader([] { return std::vector<tdb::Product_t>{}; });
    tdb::Family_t const family(0x0012, L"Fuzz", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {},
                               std::wstring(path.begin(), path.end()), {}, {}, {}, {});
    tdb::ProductDir().AddProduct(family, tdb::Product_t(0x00120001));
  });
  tlx::fuzz::Check(mpl::JunctionViewFile(0x00130012u).get() == nullptr, "no family 0x0013");
  glo::AutoPtr<fil::FileIntf_t> file = mpl::JunctionViewFile(0x00120034u);
  tlx::fuzz::Check(file.get() != nullptr, "the family's file opens");
  tlx::fuzz::Check(file->Size() == size, "the file's size");

  std::vector<uint8_t> whole;
  uint8_t chunk[1000];
  while (unsigned long const n = file->Read(chunk, sizeof chunk)) whole.insert(whole.end(), chunk, chunk + n);
  tlx::fuzz::Check(whole.size() == size && (size == 0 || std::memcmp(whole.data(), data, size) == 0),
                   "read whole, the file's bytes");
  tlx::fuzz::Check(file->CurrentPosition() == size, "the position at the end");

  // Offsets and lengths from the bytes, some past the end.
  for (std::size_t i = 0; i + 3 < size && i < 64; i += 4) {
    unsigned long const offset = (static_cast<unsigned long>(data[i]) << 8 | data[i + 1]) % (size + 9000);
    unsigned long const n = (static_cast<unsigned long>(data[i + 2]) << 8 | data[i + 3]) % 9000;
    CheckAt(*file, data, size, offset, n);
  }
  CheckAt(*file, data, size, static_cast<unsigned long>(size), 4);
  CheckAt(*file, data, size, static_cast<unsigned long>(size) + 1, 1);

  for (unsigned long const at : {0ul, static_cast<unsigned long>(size / 2)}) {
    if (at >= size) continue;
    file->AbsoluteSeek(at);
    unsigned char const* bytes = nullptr;
    unsigned const count = file->GetBuffer(&bytes, nullptr);
    tlx::fuzz::Check(count <= size - at, "the buffer inside the file");
    tlx::fuzz::Check(count == 0 || std::memcmp(bytes, data + at, count) == 0, "the buffer's bytes");
  }

  std::unique_ptr<fil::FileIntf_t> clone(file->CloneForRead());
  tlx::fuzz::Check(clone->Size() == size, "the clone's size");
  if (size > 0) CheckAt(*clone, data, size, static_cast<unsigned long>(size - 1), 2);
  return 0;
}

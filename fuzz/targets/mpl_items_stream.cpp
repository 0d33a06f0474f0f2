// Item ids of the category menus in their stream form, read from outside bytes as the map
// product information stores its sets of them: each read gives a value or, once the bytes
// run out, keeps the previous one; the values read write back to the bytes they came from.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BIN_StringStream.h"
#include "MPL_ItemComponent.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  bin::stringstream in(bytes);
  std::vector<mpl::Items_t> read;
  for (;;) {
    const mpl::Items_t previous = static_cast<mpl::Items_t>(0x5EED + static_cast<int32_t>(read.size()));
    mpl::Items_t item = previous;
    in >> item;
    if (!in.good()) {
      tlx::fuzz::Check(item == previous, "a failed read keeps the previous value");
      break;
    }
    read.push_back(item);
  }
  tlx::fuzz::Check(read.size() == size / 4, "every whole 4-byte id is read");
  bin::stringstream out;
  for (mpl::Items_t item : read) out << item;
  tlx::fuzz::Check(out.Buffer() == std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4 * read.size()),
                   "the ids write back to their bytes");
  return 0;
}

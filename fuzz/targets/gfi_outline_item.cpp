// The collection outline's items on the pasteboard, which any program may have put there:
// the bytes are read back into a list, a folder or My Collection. Nothing may throw or
// crash; an item that is made archives to the very bytes it came from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GFI_CocoaFolder.h"
#include "GFI_CocoaList.h"
#include "GFI_CocoaUtils.h"
#include "GFI_Identifiers.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<char const*>(data), size);
  const auto item = GFICocoaUtils::itemWithArchive(bytes);
  if (!item) return 0;
  std::string again;
  item->encodeWithCoder(again);
  tlx::fuzz::Check(again == bytes, "an item archives to the bytes it came from");
  if (const auto* list = dynamic_cast<const GFICocoaList*>(item.get())) {
    tlx::fuzz::Check(list->listType() <= 9, "a list of a known kind");
  }
  if (const auto* folder = dynamic_cast<const GFICocoaFolder*>(item.get())) {
    tlx::fuzz::Check(!folder->isOpen(), "a decoded folder is closed");
  }
  // A decoded My Collection has no database, so no children; folders would ask the data
  // store, which is not the pasteboard's business here.
  if (item->itemId().Id() == gfi::gcAllData && !dynamic_cast<const GFICocoaFolder*>(item.get()) &&
      !dynamic_cast<const GFICocoaList*>(item.get())) {
    tlx::fuzz::Check(item->count() == 0, "a decoded My Collection has no children");
  }
  return 0;
}

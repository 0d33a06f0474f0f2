// The gauge item of a drag, which may come from another program: the bytes are read into
// the file name and data kind that a drop hands the template. Nothing may throw; a taken
// item names a relative path of plain names and a real data kind, and writes back to an
// item that reads the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "BASE_Utf.h"
#include "CW_GaugeDragItem.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<char const*>(data), size);
  const std::optional<cw::GaugeDragItem_t> item = cw::ReadGaugeDragItem(bytes);
  if (!item) return 0;
  const std::string name = base::string::ToUtf8(item->fileName);
  tlx::fuzz::Check(!name.empty() && name.front() != '/', "a relative name");
  tlx::fuzz::Check(("/" + name + "/").find("/../") == std::string::npos, "no climbing component");
  const int kind = static_cast<int>(item->valueDataType);
  tlx::fuzz::Check(kind > 0 && kind <= static_cast<int>(hud::ValueDataType_t::currentLapNumberOverTotalLapCount),
                   "a real data kind");
  const std::optional<cw::GaugeDragItem_t> again = cw::ReadGaugeDragItem(cw::WriteGaugeDragItem(item->fileName, kind));
  tlx::fuzz::Check(again && again->fileName == item->fileName && again->valueDataType == item->valueDataType,
                   "a written item reads back the same");
  return 0;
}

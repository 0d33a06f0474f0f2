// The gauge item of a drag out of the overlay panel's gauge grids: a property list with the
// gauge's file name (relative to the gauge folders) and the number of its data kind. The
// catalogue writes it; the picture reads it on a drop. A drag may come from another
// program, so reading takes only a plain relative name that stays inside the gauge folders
// and a number that is a data kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "FND_PropertyList.h"
#include "HUD_ValueDataType.h"

namespace cw {

struct GaugeDragItem_t {
  std::wstring fileName;
  hud::ValueDataType_t valueDataType = hud::ValueDataType_t::none;
};

// The item's property list.
fnd::PlistValue_t WriteGaugeDragItem(const std::wstring& relativePath, int valueDataType);
// The item of a property list, or nothing when it is refused.
std::optional<GaugeDragItem_t> ReadGaugeDragItem(const fnd::PlistValue_t& list);
// The item of a serialised property list (as a drag carries it), or nothing.
std::optional<GaugeDragItem_t> ReadGaugeDragItem(std::string_view bytes);

}  // namespace cw

// Bytes as a product family's drawing-types file, opened as the map products' custom draw
// types and asked for the area stacking orders, the drawing records of a spread of area,
// line and point types, their descriptions, the patterns and the point icons in buffers of
// the icons' own sizes. Only answers or the map layer's exceptions may come out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "MPL_CustomDrawTypes.h"
#include "MPL_Exception.h"
#include "TLX_FuzzSupport.h"

namespace mpl_custom_types_fuzz {

void Describe(mpl::CustomDrawTypes_t const& types, int32_t position) {
  char text[16];
  try {
    if (types.GetDescription(static_cast<unsigned int>(position), text, sizeof text)) {
      tlx::fuzz::Check(std::string(text, sizeof text).find('\0') != std::string::npos, "description terminated");
    }
  } catch (mpl::MdbException_t const&) {
    // An unreadable description.
  }
}

void Ask(mpl::CustomDrawTypes_t const& types) {
  std::vector<mpl::Filter_t> order;
  types.GetAreaNearestZOrder(order);
  types.GetAreaRenderZOrder(order);
  (void)types.HasAreaZOrder();
  (void)types.CodePage();
  static unsigned int pattern[32 * 32];
  static unsigned int linePattern[32 * 32];
  for (uint16_t type : {0x01, 0x2F, 0x7F, 0x100, 0x17F}) {
    for (uint8_t subtype : {0, 1, 31}) {
      try {
        MDB_typ_carea_tag_type area;
        if (types.GetAreaInfo(type, subtype, area)) {
          (void)types.GetAreaPattern(area, pattern);
          Describe(types, area.label_position);
        }
        MDB_typ_cline_tag_type line;
        if (types.GetLineInfoEx(type, subtype, 1, 2, line)) {
          if (line.pattern_rows <= 32) (void)types.GetLinePattern(line, linePattern);
          Describe(types, line.label_position);
        }
        mpl::CustomDrawPoint_t point;
        types.GetPointInfo(type, subtype, point);
        if (point.IsCustomDrawn()) {
          unsigned int width = 0, height = 0;
          point.GetSize(width, height);
          std::vector<unsigned int> pixels(static_cast<std::size_t>(width) * height + 1);
          (void)types.GetPointSymbol(point, pixels.data());
          Describe(types, point.CustomImageInfo()->label_position);
        }
      } catch (mpl::MdbException_t const&) {
        // A record the engine refuses.
      }
    }
  }
}

}  // namespace mpl_custom_types_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  std::string const path = (scratch / "FAMILY.TYP").string();
  tlx::fuzz::WriteFile(path, data, size);
  mpl::CustomDrawTypes_t types;
  try {
    types.Open(std::wstring(path.begin(), path.end()));
  } catch (mpl::MdbException_t const&) {
    tlx::fuzz::Check(!types.HasTypeFile(), "a refused file leaves the types closed");
  }
  mpl_custom_types_fuzz::Ask(types);
  return 0;
}

// Seeds of the dragged gauge item: items written by the catalogue's own writer, in both
// property-list formats.
#include "CW_GaugeDragItem.h"
#include "FUZZ_Seeds.h"
#include "HUD_ValueDataType.h"

namespace tlx::fuzz {

// Each table row goes through the catalogue's writer once and the resulting list is serialized
// twice, so the two seeds of a row differ in encoding only. Three rows give six seeds, for example
// speed.xml and speed.bplist.
Seeds_t PasteboardGaugeItemSeeds() {
  struct Item_t {
    const char* seed;
    const wchar_t* name;
    hud::ValueDataType_t kind;
  };
  // The custom row is the one whose name has a directory part and spaces.
  const Item_t items[] = {{"speed", L"Speed.cwg", hud::ValueDataType_t::speed},
                          {"custom", L"My gauge-1234/My gauge.cwg", hud::ValueDataType_t::heartRate},
                          {"lap", L"Time.cwg", hud::ValueDataType_t::currentLapTime}};
  Seeds_t seeds;
  for (const Item_t& item : items) {
    const fnd::PlistValue_t list = cw::WriteGaugeDragItem(item.name, static_cast<int>(item.kind));
    seeds.emplace_back(std::string(item.seed) + ".xml",
                       BytesOf(fnd::SerializePropertyList(list, fnd::PlistFormat_t::kXml)));
    seeds.emplace_back(std::string(item.seed) + ".bplist",
                       BytesOf(fnd::SerializePropertyList(list, fnd::PlistFormat_t::kBinary)));
  }
  return seeds;
}

}  // namespace tlx::fuzz

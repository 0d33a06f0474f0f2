// Seeds of the property-list reader: one value with every type, nested, written by the
// property-list writer in both formats, and the empty dictionary.
#include "FND_PropertyList.h"
#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

// Builds one nested value and serializes it to XML and to binary, so both readers meet the same
// content, then adds a default-constructed value in binary. The inner dictionary is passed by
// name, not moved, because it goes in twice: inside the array and under Nested.
Seeds_t PlistSeeds() {
  using fnd::PlistValue_t;
  fnd::PlistDictionary_t inner;
  inner["Real"] = PlistValue_t::Real(-2.5e-3);
  inner["Date"] = PlistValue_t::Date(fnd::PlistDate_t{1600000000.5});
  inner["Data"] = PlistValue_t::Data(fnd::PlistData_t{0x00, 0xFF, 0x10, 0x80});
  fnd::PlistDictionary_t outer;
  outer["Bool"] = PlistValue_t::Boolean(true);
  // Needs more than 32 bits, so a reader that narrows integers loses it.
  outer["Integer"] = PlistValue_t::Integer(-1234567890123LL);
  // The key and text hold multi-byte UTF-8, and the XML form has to escape the markup characters.
  outer["String \xc3\xa9"] = PlistValue_t::String("text <&> \xe6\x9d\xb1");
  outer["Array"] = PlistValue_t::Array({PlistValue_t::Integer(1), PlistValue_t::String(""),
                                        PlistValue_t::Dictionary(inner), PlistValue_t::Array()});
  outer["Nested"] = PlistValue_t::Dictionary(inner);
  const PlistValue_t value = PlistValue_t::Dictionary(outer);
  Seeds_t seeds;
  seeds.emplace_back("all-types.xml.plist", BytesOf(fnd::SerializePropertyList(value, fnd::PlistFormat_t::kXml)));
  seeds.emplace_back("all-types.bplist", BytesOf(fnd::SerializePropertyList(value, fnd::PlistFormat_t::kBinary)));
  seeds.emplace_back("empty.bplist",
                     BytesOf(fnd::SerializePropertyList(PlistValue_t(), fnd::PlistFormat_t::kBinary)));
  return seeds;
}

}  // namespace tlx::fuzz

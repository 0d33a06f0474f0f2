// mpl::Map_t's labels and addresses: label texts through the engine's label reader with the
// map's label cache, the description of a failed lookup (map, record type, record bytes),
// copyright lines, house-number addresses in the tile's order and point information.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <sstream>
#include <string>

#include "GLO_HexValueDump.h"
#include "GLO_WString.h"
#include "MDB_Geometry.h"
#include "MDB_HouseNumbers.h"
#include "MDB_Labels.h"
#include "MDB_Lines.h"
#include "MDB_NearestAddress.h"
#include "MDB_NearestLines.h"
#include "MDB_PlaceRecords.h"
#include "MDB_PostalFinder.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_TitleCase.h"
#include "WIN_Encoding.h"

namespace mpl_map_labels {

// This layer consumes the flag itself: the record form of GetLabel strips it from what the engine
// is given and runs TitleCase over the finished text.
constexpr unsigned int kTitleCase = 0x800;
// Only the line-feature form of GetLabelAndId looks at this bit to skip the cache. In the other
// lookups it does no more than form part of the cache key and travel on to the engine.
constexpr unsigned int kNoCache = 0x8000;
// A record's label field with all bits set has not been looked up yet. CachedLabel has it resolved
// before using it as a cache key.
constexpr uint32_t kUnresolved = 0xFFFFFFFF;
// The label buffer's size as the engine sees it: 151 four-byte characters.
constexpr uint32_t kBufferBytes = 604;

std::wstring Num(uint64_t value) { return std::to_wstring(value); }

// Appends the text to an engine failure passing through and throws it on.
template <class F>
auto Annotated(std::wstring const& text, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (mpl::MdbException_t& e) {
    // The text is added to the caught object and the bare rethrow passes that same object on, so
    // nested lookups each add their own context. Exceptions of other types go through unchanged.
    e.AppendToWhat(text);
    throw;
  }
}

// Rewrites "number street[ unit]" into "street number[ unit]"; the text keeps its length.
template <class Char>
void NumberAfterStreet(Char* line, std::size_t room, std::size_t numLen, std::size_t streetLen, bool unit) {
  // For "12 Main St" numLen is 2 and streetLen is 7, so the total is 10 with the blank between
  // them. The result "Main St 12" has the same length.
  std::size_t const total = numLen + 1 + streetLen;
  // A line that would not fit is left in its old order rather than cut.
  if (total > room) return;
  // Both parts are copied out first, because the result is written over the same buffer.
  std::basic_string<Char> const number(line, numLen);
  std::basic_string<Char> const street(line + numLen + 1, streetLen);
  std::basic_string<Char> out = street;
  out += Char(' ');
  out += number;
  std::size_t length = total;
  // Whatever follows the street, including its leading blank, is kept behind the number: "12 Main
  // St Apt 4" becomes "Main St 12 Apt 4". The scan stops at the terminator or at the end of the
  // room.
  if (unit) {
    while (length < room && line[length] != 0) ++length;
    out.append(line + total, length - total);
  }
  // No terminator is written. The output is exactly as long as the text it replaces, so the old
  // one still stands in the right place.
  std::copy(out.begin(), out.end(), line);
}

// A failed label lookup: the map, the record type and the record's bytes.
[[noreturn]] void Failed(mpl::Map_t const& map, void const* record, unsigned long length, unsigned char type,
                         unsigned status, unsigned short line) {
  std::wostringstream text;
  text << L"Product id: " << map.ProductId() << L"\n"
       << L"Map id: " << map.Id() << L"\n"
       << L"Image: " << map.Database().Path() << L"\n"
       << L"Record type: " << static_cast<unsigned>(type) << L"\n"
       << L"Record:\n";
  // The dump shows the record as it is after the failed call, including anything the engine wrote
  // into it.
  auto const* bytes = static_cast<unsigned char const*>(record);
  glo::HexValueDump(bytes, bytes + length, text, true);
  // The line number is the caller's, so the exception points at the lookup that failed and not at
  // this helper.
  throw mpl::MdbException_t(__FILE__, line, static_cast<int>(status), text.str());
}

}  // namespace mpl_map_labels

namespace mpl {

std::wstring Map_t::GetLabel(void* record, unsigned long length, unsigned char type, unsigned int flags) const {
  using namespace mpl_map_labels;
  // The buffer is a member shared by every label read of this map, so it is emptied first;
  // otherwise a call that writes nothing would return the previous label. For the same reason two
  // reads on one map must not overlap.
  labelBuffer[0] = 0;
  unsigned const status = MDB_get_lbl_id_ex(&WorkArea(), record, type, labelBuffer.data(), kBufferBytes,
                                            flags & ~kTitleCase, nullptr);
  if (status != MDB_OK) Failed(*this, record, length, type, status, static_cast<unsigned short>(__LINE__));
  // The scan stops one character short of the buffer's end, so even an unterminated text is never
  // read past it.
  std::wstring text(labelBuffer.data(), wcsnlen(labelBuffer.data(), labelBuffer.size() - 1));
  if (flags & kTitleCase) TitleCase(text, Encoding());
  return text;
}

// Passes no text buffer, so the call serves only to have the engine fill in the label id inside
// the record. CachedLabel reads the id from there afterwards.
void Map_t::GetLabelId(void* record, unsigned long length, unsigned char type, unsigned int flags) const {
  unsigned const status = MDB_get_lbl_id_ex(&WorkArea(), record, type, nullptr, 0, flags, nullptr);
  if (status != MDB_OK) mpl_map_labels::Failed(*this, record, length, type, status, static_cast<unsigned short>(__LINE__));
}

// The label argument must refer to the field inside the record itself. GetLabelId changes the
// record, and only through that reference is the new id seen here; a copy would still hold the
// unresolved mark.
std::wstring Map_t::CachedLabel(void* record, unsigned long length, unsigned char type, uint32_t const& label,
                                unsigned int flags, bool cache) const {
  // A bare label id (type 5) is never resolved.
  if (type != 5 && label == mpl_map_labels::kUnresolved) GetLabelId(record, length, type, flags);
  uint32_t const id = label;
  // Id 0 does not identify a label, so caching it would let one record's text answer for every
  // other record with id 0.
  if (id == 0 || !cache) return GetLabel(record, length, type, flags);
  // The flags belong to the key because they change the text: the same id read with 0x80 and with
  // 0x800 gives two entries.
  CacheKey_t const key{id, flags};
  auto const found = labelCache->find(key);
  if (found != labelCache->end()) return found->second;
  // If this throws, nothing has been stored, and the next call asks the engine again.
  std::wstring text = GetLabel(record, length, type, flags);
  labelCache->emplace(key, text);
  return text;
}

std::wstring Map_t::GetLabel(unsigned int labelId, unsigned int flags) const {
  using namespace mpl_map_labels;
  return Annotated(L"Error while finding label " + Num(labelId) + L"\n", [&] {
    // The id is its own four-byte record here. It is copied into a variable because the engine
    // takes a pointer it may write through.
    uint32_t id = labelId;
    return CachedLabel(&id, sizeof id, 5, id, flags, true);
  });
}

std::wstring Map_t::GetLabel(mdb_ual_type_tag const& area, unsigned int flags) const {
  using namespace mpl_map_labels;
  // The record's label field is its own cache of the resolved id: it is written back.
  auto& record = const_cast<mdb_ual_type_tag&>(area);
  // A plain try block is used instead of Annotated, whose text is built before the lookup starts.
  // Built in the handler, the message shows the label id as the failed lookup left it.
  try {
    return CachedLabel(&record, sizeof record, 0, record.lbl, flags, true);
  } catch (MdbException_t& e) {
    e.AppendToWhat(L"Error while finding area label\n" + (L"Area id: " + Num(record.lctn) + L"\n") +
                   (L"Area lbl id: " + Num(record.lbl) + L"\n"));
    throw;
  }
}

std::wstring Map_t::GetLabel(MDB_nrst_linfo_type const& line, unsigned int flags) const {
  using namespace mpl_map_labels;
  // Resolved on a copy: a result without a label of its own takes its road link's.
  MDB_nrst_linfo_type copy = line;
  return Annotated(L"Error while finding line label\n" + (L"Line id: " + Num(copy.line_id) + L"\n") +
                       (L"Link id: " + Num(copy.lnk_ofs) + L"\n"),
                   [&] { return CachedLabel(&copy, sizeof copy, 3, copy.line_val, flags, true); });
}

std::pair<std::wstring, uint32_t> Map_t::GetLabelAndId(MDB_upnt_type const& point, unsigned int flags) const {
  using namespace mpl_map_labels;
  // The caller's point stays unchanged, so the resolved id can reach the caller only through the
  // returned pair.
  MDB_upnt_type copy = point;
  try {
    std::wstring text = CachedLabel(&copy, sizeof copy, 4, copy.lbl, flags, true);
    // The id is read after the lookup, when an unresolved field has been filled in.
    return {std::move(text), copy.lbl};
  } catch (MdbException_t& e) {
    e.AppendToWhat(L"mpl::Map_t::GetLabelAndId\n" + (L"Point id: " + Num(copy.lctn) + L"\n") +
                   (L"Point lbl id: " + Num(copy.lbl) + L"\n"));
    throw;
  }
}

std::wstring Map_t::GetLabel(MDB_upnt_type const& point, unsigned int flags) const {
  return GetLabelAndId(point, flags).first;
}

std::pair<std::wstring, uint32_t> Map_t::GetLabelAndId(MDB_uline_type const& line, unsigned int flags) const {
  using namespace mpl_map_labels;
  // The resolved id is written back into the caller's line, so the object behind this reference
  // must not be truly constant.
  auto& record = const_cast<MDB_uline_type&>(line);
  return Annotated(L"mpl::Map_t::GetLabelAndId\n" + (L"Line feature link id: " + Num(record.net_off) + L"\n"), [&] {
    // The text is fetched in its own statement so that the pair below is built with the id the
    // lookup has resolved.
    std::wstring text = CachedLabel(&record, sizeof record, 2, record.ual.lbl, flags, (flags & kNoCache) == 0);
    return std::pair<std::wstring, uint32_t>(std::move(text), record.ual.lbl);
  });
}

std::wstring Map_t::GetLabelAbbrOrText(unsigned int labelId) const {
  std::wstring text = GetLabel(labelId, 0x80);
  // An empty first result is cached like any other text, so asking again for a label without an
  // abbreviation costs no engine call.
  return text.empty() ? GetLabel(labelId, 0x800) : text;
}

std::wstring Map_t::MakeAddress(int number, unsigned char format, std::wstring const& street) const {
  char buffer[20] = {};
  MDB_bld_adr_nmbr_str(buffer, sizeof buffer, number, format);
  std::wstring const text = glo::wstring(buffer, Encoding(), true);
  // With number 12 and street "Main St" this gives "Main St 12" or "12 Main St". The blank is
  // added even when the street is empty.
  return AddrNumberIsAfterStreet() ? street + L" " + text : text + L" " + street;
}

std::wstring Map_t::PostalCode(unsigned int index) const {
  RequireOpen(__LINE__);
  uint32_t id = 0;
  int const status = static_cast<int>(mdb_pcode2lbl_id(&WorkArea(), index, &id));
  // A failed index lookup throws here without the postal code id; only the label lookup below adds
  // it to the message.
  MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, Id());
  return mpl_map_labels::Annotated(L"mpl::Map_t::PostalCode\nPostalCodeId: " + mpl_map_labels::Num(index) + L"\n",
                                   [&] { return GetLabel(id, 0); });
}

std::wstring Map_t::EuroPostalCode(unsigned int index, unsigned short kind) const {
  scposn_type position{};
  uint32_t value = 0;
  uint8_t flag = 0;
  wchar_t text[33] = {};
  // A failure gives an empty string, not an exception. The position, value and flag are required
  // by the call but dropped.
  if (MDB_get_pcode_fndr_info(&WorkArea(), index, kind, &position, &value, &flag, text, 32, 0, nullptr) != 0) {
    return std::wstring();
  }
  // The engine is offered 32 of the 33 characters, so the last one is free for the terminator.
  text[32] = L'\0';
  return std::wstring(text);
}

void Map_t::LocationInfo(MDB_upinfo_tag_type const& info, std::wstring& street, std::wstring& city,
                         std::wstring& state, std::wstring& postalCode, std::wstring& country,
                         std::wstring& phone) const {
  // For any other class the output strings keep what the caller had in them.
  if (info.poi_class != 0) return;
  // The information as ExtendedPoint reads it holds its texts as wide text.
  auto wide = [](char const* buffer, std::size_t bytes) {
    wchar_t const* text = reinterpret_cast<wchar_t const*>(buffer);
    return std::wstring(text, wcsnlen(text, bytes / sizeof(wchar_t)));
  };
  street = wide(info.street, sizeof info.street);
  TitleCase(street, win::SystemEncoding());
  phone = wide(info.phone, sizeof info.phone);
  PlaceNames(info.city_idx, info.zip_idx, city, state, postalCode, country);
}

void Map_t::LocationInfo(MDB_nrst_adr_tag_type const& address, std::wstring& city, std::wstring& state,
                         std::wstring& postalCode, std::wstring& country) const {
  // Only the first side of the address is used for the place names.
  PlaceNames(address.side[0].city, address.side[0].zip, city, state, postalCode, country);
}

void Map_t::PlaceNames(uint32_t cityIndex, uint32_t postalIndex, std::wstring& city, std::wstring& state,
                       std::wstring& postalCode, std::wstring& country) const {
  // An index with all bits set means there is none. Names that are not found leave their strings
  // untouched, so the caller has to clear them beforehand.
  if (cityIndex != 0xFFFFFFFF) {
    MDB_ucity_type record;
    GetCityInfo(cityIndex, record);
    // The engine marks a missing state or country label 0 as well as all ones.
    auto known = [](uint32_t id) { return id != 0xFFFFFFFF && id != 0; };
    if (record.lbl != 0xFFFFFFFF) city = GetLabel(record.lbl, 0x800);
    if (known(record.state_lbl)) state = GetLabelAbbrOrText(record.state_lbl);
    if (known(record.cntry_lbl)) country = GetLabelAbbrOrText(record.cntry_lbl);
  }
  // The postal code does not depend on the city and is filled in even when the city index is
  // missing.
  if (postalIndex != 0xFFFFFFFF) postalCode = PostalCode(postalIndex);
}

MDB_upinfo_tag_type Map_t::ExtendedPoint(MDB_upnt_type const& point, unsigned int options) const {
  using namespace mpl_map_labels;
  RequireOpen(__LINE__);
  MDB_upinfo_tag_type info;
  unsigned const status = MDB_get_pinfo_with_opts(&WorkArea(), &info, &point, options);
  if (status != MDB_OK) {
    throw MdbException_t(__FILE__, static_cast<unsigned short>(__LINE__), static_cast<int>(status),
                         L"Map: " + Num(Id()) + L"\n" + L"Error getting extended point info.\n" + L"Id: " +
                             Num(point.lctn) + L" LblId: " + Num(point.lbl) + L" ExtId: " + Num(point.pinfo) +
                             L" Opts: " + Num(options) + L"\n");
  }
  // Without both a number and a street there is nothing to swap, and the line stays as the engine
  // wrote it.
  if (info.num_len != 0 && info.street_len != 0 && AddrNumberIsAfterStreet()) {
    // The line is wide text unless the map's code page was asked for.
    if (options & MDB_LBL_MAP_CODE_PAGE) {
      // The room leaves out the last byte, which stays free for the terminator.
      NumberAfterStreet(info.street, sizeof info.street - 1, info.num_len, info.street_len, info.line_len != 0);
    } else {
      // The lengths count characters, so the byte buffer is copied into a real wide array,
      // reordered there and copied back.
      wchar_t line[sizeof info.street / sizeof(wchar_t)];
      std::memcpy(line, info.street, sizeof line);
      NumberAfterStreet(line, std::size(line) - 1, info.num_len, info.street_len, info.line_len != 0);
      std::memcpy(info.street, line, sizeof line);
    }
  }
  return info;
}

std::vector<std::wstring> Map_t::Copyrights() const {
  std::vector<std::wstring> lines;
  for (uint32_t const label : CopyrightLabels()) {
    std::wstring line = CopyrightLine(GetLabel(label, 0x800));
    // Labels that yield no line are dropped, so the result can be shorter than the label list; the
    // order is kept.
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace mpl

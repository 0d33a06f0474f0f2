// The fast name-lookup file (".fbn") beside a second-layout search index: the kept maps'
// feature tables, feature-type lists and feature name accelerators in the index's record
// formats, behind a 177-byte header of its own that is written first and again at the end.
#include <algorithm>
#include <cstring>

#include "BASE_Utf.h"
#include "MDR_Trimmer.h"

namespace mdr {

namespace MDR_TrimmerFbn {

void Put16(pckd_fbn_hdr_type& h, unsigned at, uint32_t v) {
  h.bytes[at] = static_cast<uint8_t>(v);
  h.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(pckd_fbn_hdr_type& h, unsigned at, uint32_t v) {
  for (unsigned i = 0; i < 4; ++i) h.bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace MDR_TrimmerFbn

void Trimmer_t::pack_fbn_file() {
  namespace fbn = MDR_TrimmerFbn;
  // The first ".mdr" (lower case only) of the index path becomes ".fbn".
  std::wstring path = mOutPath;
  auto const at = path.find(L".mdr");
  if (at == std::wstring::npos) MDR_THROW("");
  path.replace(at, 4, L".fbn");
  mFbnOut.open(base::string::ToUtf8(path), std::ios::binary | std::ios::out | std::ios::trunc);
  MDR_ASSERT(mFbnOut.is_open());
  mWritingFbn = true;

  pckd_fbn_hdr_type& h = mFbnHdr;
  std::memset(h.bytes, 0, sizeof h.bytes);
  fbn::Put16(h, 0, pckd_fbn_hdr_type::kSize);
  std::memcpy(h.bytes + 4, mNewHdr.bytes + 14, 7);  // year, month, day, hour, minute, second
  std::memcpy(h.bytes + 11, "000-00000-00", 12);
  fbn::Put16(h, 23, 2);
  fbn::Put16(h, 25, 0);
  std::memcpy(h.bytes + 37, mNewHdr.bytes + 39, 4);
  std::memcpy(h.bytes + 51, mNewHdr.bytes + 151, 4);
  std::memcpy(h.bytes + 63, mNewHdr.bytes + 163, 4);
  std::memcpy(h.bytes + 77, mNewHdr.bytes + 177, 4);
  std::memcpy(h.bytes + 91, mNewHdr.bytes + 508, 4);
  WriteFileBytes(0, h.bytes, pckd_fbn_hdr_type::kSize);

  uint32_t p = pckd_fbn_hdr_type::kSize;
  uint32_t const maps = pack_map_id_tbl(mMapIds, p, false);
  fbn::Put32(h, 27, p);
  fbn::Put32(h, 31, maps);
  p += maps;

  mFeatRnums = std::make_unique<std::vector<uint32_t>>();
  uint32_t const features = pack_feat_tbl(p);
  fbn::Put32(h, 67, p);
  fbn::Put32(h, 71, features);
  p += features;
  p += static_cast<uint32_t>(h.bytes[85]) | static_cast<uint32_t>(h.bytes[86]) << 8 |
       static_cast<uint32_t>(h.bytes[87]) << 16 | static_cast<uint32_t>(h.bytes[88]) << 24;

  uint32_t groups = 0, headers = 0;
  pack_feat_grp_and_hdr_tbls(p, groups, headers);
  fbn::Put32(h, 41, p);
  fbn::Put32(h, 45, headers);
  fbn::Put32(h, 55, p + headers);
  fbn::Put32(h, 59, groups);
  p += headers + groups;
  mFeatRnums.reset();

  // Feature-type lists of kinds 0, 4, 2, 3 and 5, record sizes from the source header.
  struct List_t { uint8_t kind; unsigned at; unsigned source; };
  for (List_t const l : {List_t{0, 95, 51}, List_t{4, 109, 65}, List_t{2, 123, 79}, List_t{3, 137, 478},
                         List_t{5, 151, 492}}) {
    fbn::Put16(h, l.at + 8, mOldHdr.u16(l.source));
  }
  for (List_t const l : {List_t{0, 95, 51}, List_t{4, 109, 65}, List_t{2, 123, 79}, List_t{3, 137, 478},
                         List_t{5, 151, 492}}) {
    uint32_t const size = pack_feat_list_tbl(p, l.kind);
    fbn::Put32(h, l.at, p);
    fbn::Put32(h, l.at + 4, size);
    p += size;
  }

  uint32_t const accel = pack_accel_tbls(p);
  fbn::Put32(h, 165, p);
  fbn::Put32(h, 169, accel);

  WriteFileBytes(0, h.bytes, pckd_fbn_hdr_type::kSize);
  mFbnOut.close();
  mWritingFbn = false;
}

}  // namespace mdr

#include "MDB_MdrBloom.h"

#include <cstdlib>

#include "MDB_HostPort.h"
#include "MDB_MdrFile.h"

namespace mdb_mdr_bloom {

enum : unsigned { kStates = 0, kTownships = 1, kRanges = 2, kSections = 3, kObjects = 4 };

uint32_t Mask(uint32_t parameter) {
  uint32_t const d = parameter & 0x1F;
  if (d == 0) return 0x7FFFFF;
  if (d == 31) return 0xFFFFFFFF;
  return (1u << (d + 1)) - 1;
}

// The bit length of a count, 1 for 0 and 1.
unsigned CountBits(uint32_t count) {
  unsigned n = 0;
  while (count != 0) ++n, count >>= 1;
  return n == 0 ? 1 : n;
}

// A reader of the fields of one bit record, least significant bit of each byte first.
class Bits_t {
 public:
  Bits_t(MDB_mdr_work_area_type* wa, mdb_mdr_tbl_type const& t, uint32_t n)
      : mWa(wa), mBase(t.ofs), mBit(uint64_t{n - 1} * t.rec_sz) {}
  // The next field of b bits (0 to 32).
  uint32_t Take(unsigned b) {
    if (mStatus != MDB_OK) return 0;
    uint64_t v = 0;
    mStatus = mdb_mdr_read_bits(mWa, mBase, mBit, b, &v);
    mBit += b;
    return static_cast<uint32_t>(v);
  }
  unsigned Status() const { return mStatus; }

 private:
  MDB_mdr_work_area_type* mWa;
  uint64_t mBase;
  uint64_t mBit;
  unsigned mStatus = MDB_OK;
};

bool InRange(mdb_mdr_tbl_type const& t, uint32_t n) { return n != 0 && n <= t.cnt; }

uint32_t K(MDB_mdr_work_area_type const* wa) { return (wa->lsurvey[kObjects].flags & 0xF) + 1; }

// The first child of record n of table kind.
unsigned FirstChild(MDB_mdr_work_area_type* wa, unsigned kind, uint32_t n, uint32_t* first) {
  switch (kind) {
    case kStates: {
      MDB_mdr_pls_ustate_type r;
      unsigned const s = MDB_mdr_get_pls_state(wa, n, &r);
      *first = r.first_township;
      return s;
    }
    case kTownships: {
      MDB_mdr_pls_utownship_type r;
      unsigned const s = MDB_mdr_get_pls_township(wa, n, &r);
      *first = r.first_range;
      return s;
    }
    case kRanges: {
      MDB_mdr_pls_urange_type r;
      unsigned const s = MDB_mdr_get_pls_range(wa, n, &r);
      *first = r.first_section;
      return s;
    }
    default: {
      MDB_mdr_pls_usection_type r;
      unsigned const s = MDB_mdr_get_pls_section(wa, n, &r);
      *first = r.first_object;
      return s;
    }
  }
}

unsigned ChildRange(MDB_mdr_work_area_type* wa, unsigned kind, uint32_t n, uint32_t* first, uint32_t* last) {
  if (wa == nullptr || first == nullptr || last == nullptr) return MDB_FAIL;
  *first = *last = 0;
  if (unsigned const s = FirstChild(wa, kind, n, first)) return s;
  if (n == wa->lsurvey[kind].cnt) {
    *last = wa->lsurvey[kind + 1].cnt;
    return MDB_OK;
  }
  uint32_t next = 0;
  if (unsigned const s = FirstChild(wa, kind, n + 1, &next)) return s;
  *last = next - 1;
  return MDB_OK;
}

}  // namespace mdb_mdr_bloom


unsigned MDB_blm_open_filter(MDB_mdr_work_area_type* wa, uint8_t kind) {
  using namespace mdb_mdr_bloom;
  if (wa == nullptr || kind > 2) return MDB_FAIL;
  if (wa->bloom_img[kind] != nullptr) return MDB_OK;
  mdb_mdr_tbl_type const& t = wa->bloom[kind];
  if (t.sz == 0) return MDB_NONE;
  // The filter must lie inside the file: its size is not taken on trust.
  uint32_t const file_size = mdb_fseek(wa->file, 0, 2);
  if (file_size == 0xFFFFFFFF || uint64_t{t.ofs} + t.sz > file_size) return MDB_FAIL;
  void* image = std::malloc(t.sz);
  if (image == nullptr) return MDB_NO_ROOM;
  if (unsigned const s = mdb_mdr_read(wa, t.ofs, image, t.sz)) {
    std::free(image);
    return s;
  }
  wa->bloom_img[kind] = image;
  return MDB_OK;
}

void MDB_blm_close_filter(MDB_mdr_work_area_type* wa, uint8_t kind) {
  using namespace mdb_mdr_bloom;
  if (wa == nullptr || kind > 2) return;
  std::free(wa->bloom_img[kind]);
  wa->bloom_img[kind] = nullptr;
}

uint32_t MDB_blm_get_hash_code(char const* text) {
  using namespace mdb_mdr_bloom;
  uint32_t h = 5381;
  for (auto const* p = reinterpret_cast<uint8_t const*>(text); *p != 0; ++p) h = h * 33 + *p;
  return h;
}

uint8_t MDB_blm_lookup_hash_code(MDB_mdr_work_area_type* wa, uint32_t hash, uint8_t kind) {
  using namespace mdb_mdr_bloom;
  if (wa == nullptr || kind > 2) return 0;
  mdb_mdr_tbl_type const& t = wa->bloom[kind];
  uint32_t const m = hash & Mask(t.extra[0]);
  uint32_t const position = m / 2;
  if (position >= t.sz) return 0;
  uint8_t byte = 0;
  if (wa->bloom_img[kind] != nullptr) {
    byte = static_cast<uint8_t const*>(wa->bloom_img[kind])[position];
  } else if (mdb_mdr_read(wa, uint64_t{t.ofs} + position, &byte, 1) != MDB_OK) {
    return 0;
  }
  return static_cast<uint8_t>((m % 2 == 0) ? byte >> 4 : byte);
}

unsigned MDB_mdr_get_pls_state(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_ustate_type* out) {
  using namespace mdb_mdr_bloom;
  *out = MDB_mdr_pls_ustate_type{};
  mdb_mdr_tbl_type const& t = wa->lsurvey[kStates];
  if (!InRange(t, n)) return MDB_FAIL;
  Bits_t b(wa, t, n);
  if (t.flags & 1) out->lbl = b.Take(8u * wa->lbl_sz);
  out->code = static_cast<uint8_t>(b.Take(7));
  out->map = b.Take(CountBits(wa->map.cnt));
  out->key = b.Take(K(wa));
  out->first_township = b.Take(CountBits(wa->lsurvey[kTownships].cnt));
  return b.Status();
}

unsigned MDB_mdr_get_pls_township(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_utownship_type* out) {
  using namespace mdb_mdr_bloom;
  *out = MDB_mdr_pls_utownship_type{};
  mdb_mdr_tbl_type const& t = wa->lsurvey[kTownships];
  if (!InRange(t, n)) return MDB_FAIL;
  Bits_t b(wa, t, n);
  out->v1 = static_cast<uint8_t>(b.Take(1));
  out->v2 = static_cast<uint8_t>(b.Take(2));
  out->number = static_cast<uint16_t>(b.Take(9));
  out->first_range = b.Take(CountBits(wa->lsurvey[kRanges].cnt));
  return b.Status();
}

unsigned MDB_mdr_get_pls_range(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_urange_type* out) {
  using namespace mdb_mdr_bloom;
  *out = MDB_mdr_pls_urange_type{};
  mdb_mdr_tbl_type const& t = wa->lsurvey[kRanges];
  if (!InRange(t, n)) return MDB_FAIL;
  Bits_t b(wa, t, n);
  out->v1 = static_cast<uint8_t>(b.Take(1));
  out->v2 = static_cast<uint8_t>(b.Take(2));
  out->v3 = static_cast<uint8_t>(b.Take(1));
  out->number = static_cast<uint16_t>(b.Take(9));
  out->first_section = b.Take(CountBits(wa->lsurvey[kSections].cnt));
  return b.Status();
}

unsigned MDB_mdr_get_pls_section(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_usection_type* out) {
  using namespace mdb_mdr_bloom;
  *out = MDB_mdr_pls_usection_type{};
  mdb_mdr_tbl_type const& t = wa->lsurvey[kSections];
  if (!InRange(t, n)) return MDB_FAIL;
  Bits_t b(wa, t, n);
  out->number = static_cast<uint16_t>(b.Take(10));
  out->first_object = b.Take(CountBits(wa->lsurvey[kObjects].cnt));
  return b.Status();
}

unsigned MDB_mdr_get_pls_obj(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_pls_uobj_type* out) {
  using namespace mdb_mdr_bloom;
  *out = MDB_mdr_pls_uobj_type{};
  mdb_mdr_tbl_type const& t = wa->lsurvey[kObjects];
  if (!InRange(t, n)) return MDB_FAIL;
  Bits_t b(wa, t, n);
  out->map = b.Take(CountBits(wa->map.cnt));
  // The first two coordinates read are the output's third and fourth.
  for (int i : {2, 3, 0, 1}) out->coords[i] = static_cast<int32_t>(b.Take(24) << 8);
  out->key = b.Take(K(wa));
  return b.Status();
}

unsigned MDB_mdr_get_pls_state_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_bloom;
  return ChildRange(wa, kStates, n, first, last);
}
unsigned MDB_mdr_get_pls_township_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_bloom;
  return ChildRange(wa, kTownships, n, first, last);
}
unsigned MDB_mdr_get_pls_range_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_bloom;
  return ChildRange(wa, kRanges, n, first, last);
}
unsigned MDB_mdr_get_pls_section_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_bloom;
  return ChildRange(wa, kSections, n, first, last);
}

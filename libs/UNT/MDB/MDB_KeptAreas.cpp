#include "MDB_KeptAreas.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The common step's wide form (AVX-512 moves and comparisons, chosen once when the program
// loads, on processors that have them): x86-64 with GCC's function attributes and ifuncs.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__) && !defined(__clang__)
#define MDB_KEPT_WIDE 1
#define MDB_KEPT_WIDE_ISA "avx2,avx512f,avx512bw,avx512vl,bmi,bmi2"
// Whether the processor has those instructions (after __builtin_cpu_init): one test for the
// load-time choice, which may call nothing instrumented, and the per-thread one.
#define MDB_KEPT_WIDE_CPU()                                                                \
  (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&                 \
   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&            \
   __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2"))
#include <immintrin.h>
#endif

#include "MDB_Areas.h"
#include "MDB_Fields.h"
#include "MDB_Frame.h"
#include "MDB_Geometry.h"
#include "MDB_SearchBoxes.h"
#include "MPL_Filter.h"

namespace mdb_kept_areas {
// File-local, so that the served read inlines them and reaches the thread's store without a
// call (the position-independent build does not inline what another library could interpose).
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// No request: a request is 16 bits.
constexpr uint32_t kNoRequest = 0xFFFFFFFFu;
// About 40,000 areas of five vertices.
constexpr std::size_t kDefaultBudget = std::size_t{8} << 20;
// Tiles kept at once; a further one forgets them all.
constexpr std::size_t kMaxOwners = 8;

// A record's bytes from its label to its vertices (label, box, local fields, zone reference,
// point data): the image that a served record receives in one copy.
static_assert(std::is_standard_layout_v<mdb_ual_type_tag>);
constexpr std::size_t kImageAt = offsetof(mdb_ual_type_tag, lbl);
constexpr std::size_t kImageSize = offsetof(mdb_ual_type_tag, pnts) - kImageAt;
static_assert(offsetof(mdb_ual_type_tag, bbox) == kImageAt + 4 && offsetof(mdb_ual_type_tag, pnt_data) < kImageAt + kImageSize,
              "the image runs from the label over the box to the point data");

// A kept record's image of the caller's record, in the pieces a served record receives in
// few 16-byte copies: the record's first 48 bytes (type, subtype, a placeholder for the
// location, label, box and the first five local fields, the zone field among them), its last
// 16 before the vertices (the last two local fields, zone reference, point data), and the 32
// between them (the middle eight local fields) only when they are not the area defaults (the
// short form, nearly every area's): the served record takes them from the blank image then.
constexpr std::size_t kRecordBytes = offsetof(mdb_ual_type_tag, pnts);
constexpr std::size_t kFrontBytes = 48, kMidAt = 48, kMidBytes = 32, kBackAt = 80, kBackBytes = 16;
constexpr std::size_t kFieldsAt = offsetof(mdb_ual_type_tag, lcl_flds);
static_assert(kRecordBytes == kBackAt + kBackBytes && kMidAt + kMidBytes == kBackAt && kFrontBytes == kMidAt &&
              kImageAt + kImageSize == kRecordBytes && offsetof(mdb_ual_type_tag, lctn) + 4 <= kFrontBytes &&
              kFieldsAt + offsetof(MDB_lcl_field_type, pos_e) == kMidAt &&
              kFieldsAt + offsetof(MDB_lcl_field_type, pos_j) == kBackAt &&
              offsetof(mdb_ual_type_tag, tz_ref) >= kBackAt,
              "the middle piece is the local fields from pos_e to pos_i");
constexpr std::size_t kFrontWords = kFrontBytes / 8, kMidWords = kMidBytes / 8, kBackWords = kBackBytes / 8;
constexpr std::size_t kShortWords = kFrontWords + kBackWords, kImageWords = kShortWords + kMidWords;

// The header of a kept record, then its image (the front and back pieces, then the middle
// one in the whole form), then its vertices, each padded to whole words. The header starts
// with the walk image after the record: the extended-area section's cursor (start, position,
// length, next item) and the walk's location as the walk over the span leaves them when it
// reaches the record from the one before (the location its subdivision's and item's, or
// only its kind bits at the section's end), laid out as the work area holds them side by
// side; the common step writes them in one copy.
struct Head_t {
  uint32_t section_start, section_cur;
  uint16_t section_len, section_ndx;
  uint32_t walk_lctn;
  uint32_t refinement_cur;  // the refinement cursor after it
  uint16_t type;
  uint8_t subtype;
  uint8_t flags;   // kWhole, kLast
  uint16_t count;  // vertices
  uint16_t words;  // the record's words, header included
  uint32_t pad;
};
constexpr std::size_t kHeadWords = (sizeof(Head_t) + 7) / 8;
static_assert(sizeof(Head_t) == 8 * kHeadWords);
// Flags: the middle piece follows the back one (the whole form; else the short one); the
// common step goes no further than this record (the section's end, the span's last record or
// the last item number a location can name).
constexpr uint8_t kWhole = 1, kLast = 2;

[[gnu::always_inline]] inline Head_t HeadAt(uint64_t const* record) {
  Head_t h;
  std::memcpy(&h, record, sizeof h);
  return h;
}
constexpr std::size_t kImageBytes = 16;
static_assert(offsetof(Head_t, walk_lctn) + 4 == kImageBytes && sizeof(MDB_finfo_type) == 12 &&
                  offsetof(MDB_finfo_type, cur) == 4 && offsetof(MDB_finfo_type, len) == 8 &&
                  offsetof(MDB_finfo_type, ndx) == 10,
              "the walk image is the section's cursor and the location");

// The image the reader leaves in a record the filter refused (mdb_init_ual's, with label 0);
// a short record's middle local fields are this one's. A constant, so that the thread's store needs no constructor of its own (its
// accesses then stay a test of the thread's guard, not a call).
struct Blank_t {
  uint32_t lbl = 0;
  MDB_bbox_type bbox{static_cast<int32_t>(0xBFFFFFFFu), 0, static_cast<int32_t>(0xBFFFFFFFu), 0};
  MDB_lcl_field_type fields;
  uint32_t tz_ref = kNone;
  uint8_t pnt_data = 0;
};
constexpr Blank_t MakeBlank() {
  Blank_t b;
  b.fields.mode = 0;
  b.fields.pos_g = 0;  // an area's field 13 is a value, 0 when absent (mdb_init_lcl_flds)
  return b;
}
alignas(16) constexpr Blank_t kBlank = MakeBlank();
static_assert(offsetof(Blank_t, bbox) == offsetof(mdb_ual_type_tag, bbox) - kImageAt &&
              offsetof(Blank_t, fields) == offsetof(mdb_ual_type_tag, lcl_flds) - kImageAt &&
              offsetof(Blank_t, tz_ref) == offsetof(mdb_ual_type_tag, tz_ref) - kImageAt &&
              offsetof(Blank_t, pnt_data) == offsetof(mdb_ual_type_tag, pnt_data) - kImageAt &&
              sizeof(Blank_t) >= kImageSize, "the blank image has the record's layout");

// The blank image's address, hidden from the optimiser: knowing its bytes, it would store
// them as constants, and the stores of the 88 bytes become one string move, whose start-up
// costs more than six vector moves.
[[gnu::always_inline]] inline void const* BlankImage() {
  void const* p = &kBlank;
  asm("" : "+r"(p));
  return p;
}

enum State_t : uint8_t { kUnread, kKept, kRefused };

// A copy of a size known here, in 16-byte pieces (or 32-byte ones first, P = 32, for code
// built for processors with 32-byte moves): a few vector moves (a library call, or the
// string move the compiler makes of a large assignment, costs more than the bytes do).
template <std::size_t N, std::size_t P = 16>
[[gnu::always_inline]] inline void CopyFixed(void* to, void const* from) {
  static_assert(P == 16 || P == 32);
  auto* const t = static_cast<unsigned char*>(to);
  auto const* const f = static_cast<unsigned char const*>(from);
  std::size_t i = 0;
  if constexpr (P == 32) {
#pragma GCC unroll 16
    for (; i + 32 <= N; i += 32) {
      uint64_t piece[4];
      std::memcpy(piece, f + i, 32);
      std::memcpy(t + i, piece, 32);
    }
  }
#pragma GCC unroll 16
  for (; i + 16 <= N; i += 16) {
    uint64_t piece[2];
    std::memcpy(piece, f + i, 16);
    std::memcpy(t + i, piece, 16);
  }
  for (; i + 8 <= N; i += 8) {
    uint64_t piece;
    std::memcpy(&piece, f + i, 8);
    std::memcpy(t + i, &piece, 8);
  }
  for (; i + 4 <= N; i += 4) {
    uint32_t piece;
    std::memcpy(&piece, f + i, 4);
    std::memcpy(t + i, &piece, 4);
  }
  for (; i < N; ++i) t[i] = f[i];
}

// Whether n bytes known here are equal, eight at a time (a library call costs more than the
// bytes do).
template <std::size_t N>
[[gnu::always_inline]] inline bool SameFixed(void const* a, void const* b) {
  auto const* const x = static_cast<unsigned char const*>(a);
  auto const* const y = static_cast<unsigned char const*>(b);
  uint64_t diff = 0;
  std::size_t i = 0;
#pragma GCC unroll 64
  for (; i + 8 <= N; i += 8) {
    uint64_t u, v;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    diff |= u ^ v;
  }
  for (; i + 4 <= N; i += 4) {
    uint32_t u, v;
    std::memcpy(&u, x + i, 4);
    std::memcpy(&v, y + i, 4);
    diff |= u ^ v;
  }
  for (; i < N; ++i) diff |= uint64_t{x[i]} ^ y[i];
  return diff == 0;
}

// A subdivision's records.
struct Span_t {
  uint32_t first = 0;
  uint16_t count = 0;
  State_t state = kUnread;
  uint32_t memo = kNone;  // its step memo (Memo_t), made when it is kept
};

// The work area's current-subdivision fields as the walk's step leaves them when it enters a
// subdivision and is about to read its first extended area: the subdivision record, the
// section table and cursors, the location record and the RGN size. Every one of them is
// written by the loads of a subdivision not loaded before. The subdivision's number, the
// subdivision of the section table and the location record's flag stand beside the boxes.
constexpr std::size_t kBlockAt = offsetof(MDB_work_area_tag_type, rgn_lvl);
constexpr std::size_t kBlockSize = offsetof(MDB_work_area_tag_type, pnt_refn) + sizeof(MDB_finfo_type) - kBlockAt;
struct Entry_t {
  unsigned char block[kBlockSize];
  mdb_xloc_type xloc;
  uint32_t rgn_file_sz;
  uint16_t rgn_num, sect_rgn;
  uint8_t xloc_loaded;
};

void TakeEntry(Entry_t* e, MDB_work_area_tag_type const* area) {
  CopyFixed<kBlockSize>(e->block, reinterpret_cast<unsigned char const*>(area) + kBlockAt);
  e->xloc = area->xloc;
  e->rgn_file_sz = area->rgn_file_sz;
  e->rgn_num = area->rgn_num;
  e->sect_rgn = area->sect_rgn;
  e->xloc_loaded = area->xloc_loaded;
}

template <std::size_t P = 16>
[[gnu::always_inline]] inline void PutEntry(Entry_t const& e, MDB_work_area_tag_type* area) {
  CopyFixed<kBlockSize, P>(reinterpret_cast<unsigned char*>(area) + kBlockAt, e.block);
  CopyFixed<sizeof e.xloc, P>(&area->xloc, &e.xloc);
  area->rgn_file_sz = e.rgn_file_sz;
  area->rgn_num = e.rgn_num;
  area->sect_rgn = e.sect_rgn;
  area->xloc_loaded = e.xloc_loaded;
}

// A field of the work area as an entry holds it.
template <typename T>
[[gnu::always_inline]] inline T EntryField(Entry_t const& e, std::size_t at) {
  T v;
  std::memcpy(&v, e.block + (at - kBlockAt), sizeof v);
  return v;
}

// Whether the walk's step from the end of the subdivision entered as e would read the work
// area as it did then. Of the subdivision it leaves, the step reads only its number, its
// last-sibling flag and child link (the level walk goes on from them), the subdivision of the
// loaded sections and the RGN size; every other field of the entry it writes afresh when it
// loads the next subdivision.
[[gnu::always_inline]] inline bool StepReads(Entry_t const& e, MDB_work_area_tag_type const* area) {
  return area->rgn_num == e.rgn_num && area->rgn_last == EntryField<uint8_t>(e, offsetof(MDB_work_area_tag_type, rgn_last)) &&
         area->rgn_child == EntryField<uint16_t>(e, offsetof(MDB_work_area_tag_type, rgn_child)) &&
         area->sect_rgn == e.sect_rgn && area->rgn_file_sz == e.rgn_file_sz;
}

// The search and exclusion boxes, side by side in the work area.
constexpr std::size_t kBoxesAt = offsetof(MDB_work_area_tag_type, srch_bbox);
static_assert(offsetof(MDB_work_area_tag_type, excl_bbox) == kBoxesAt + sizeof(MDB_bbox_type) &&
              2 * sizeof(MDB_bbox_type) == 4 * sizeof(uint64_t));

[[gnu::always_inline]] inline void const* BoxesOf(MDB_work_area_tag_type const* area) {
  return reinterpret_cast<unsigned char const*>(area) + kBoxesAt;
}

// Everything else the walk's step from a subdivision's end reads of the work area (beside
// the tile's own fields, which key the owner): the level walk's state, the walk's location,
// the level, the boxes and the region filter.
struct StepKey_t {
  uint32_t lvl_rgn[9];
  uint32_t area_lctn;
  uint32_t rgn_fltr_mask;
  MDB_bbox_type srch, excl;  // side by side, as in the work area
  uint8_t cur_lvl, max_lvl;
  uint8_t pad[2];
};
static_assert(sizeof(StepKey_t) == 9 * 4 + 4 + 4 + 32 + 4, "no padding the comparison would read");

void TakeKey(StepKey_t* k, MDB_work_area_tag_type const* area) {
  std::memcpy(k->lvl_rgn, area->lvl_rgn, sizeof k->lvl_rgn);
  k->area_lctn = area->area_lctn;
  k->rgn_fltr_mask = area->rgn_fltr_mask;
  k->srch = area->srch_bbox;
  k->excl = area->excl_bbox;
  k->cur_lvl = area->cur_lvl;
  k->max_lvl = area->max_lvl;
  k->pad[0] = k->pad[1] = 0;
}

[[gnu::always_inline]] inline bool SameKey(StepKey_t const& k, MDB_work_area_tag_type const* area) {
  return SameFixed<sizeof k.lvl_rgn>(k.lvl_rgn, area->lvl_rgn) && k.area_lctn == area->area_lctn &&
         k.rgn_fltr_mask == area->rgn_fltr_mask && SameFixed<2 * sizeof(MDB_bbox_type)>(&k.srch, BoxesOf(area)) &&
         k.cur_lvl == area->cur_lvl && k.max_lvl == area->max_lvl;
}

// A kept subdivision's step memo: the work area as the walk's step left it on entering the
// subdivision, and the step from its end to the next kept subdivision (what it read, and the
// level walk's state and location it left), so that a walk that ends the subdivision with
// the work area in the same state moves to the next one without the reader's path.
struct Memo_t {
  Entry_t entry;
  StepKey_t key;
  uint32_t lvl_rgn[9];
  uint32_t lctn;
  uint16_t next;
  // The next subdivision's records as they were when the step was kept: while the span
  // served last is this one, nothing kept has been forgotten since it was kept (forgetting
  // forgets the span served last), so they still are.
  Span_t nextSpan;
  bool entered = false, stepped = false;
  // The search and exclusion boxes of the last walk that entered the subdivision; when a walk
  // enters it again with the same boxes, whether every record passes them (then tested once).
  alignas(16) uint64_t boxes[4];
  bool boxesSeen = false, passTested = false, allPass = false;
  // The step's key as the work area holds it beside its boxes (MakePlace): the key's search
  // and exclusion boxes, then the walk fields the step reads (the subdivision loaded and that
  // of its section table, as the entry holds them; no building-height filter), so that the
  // step's test of them is a few wide comparisons.
  alignas(16) uint64_t place[6] = {};
};

// The memo's place from its key and entry; made again whenever either is taken.
void MakePlace(Memo_t* m) {
  unsigned char w[48] = {};
  std::memcpy(w, &m->key.srch, sizeof m->key.srch);
  std::memcpy(w + 16, &m->key.excl, sizeof m->key.excl);
  std::memcpy(w + 32 + 8, &m->entry.rgn_num, sizeof m->entry.rgn_num);
  std::memcpy(w + 32 + 10, &m->entry.sect_rgn, sizeof m->entry.sect_rgn);
  std::memcpy(m->place, w, sizeof w);
}

// Whether the walk's step from the end of the memo's subdivision reads the work area as it
// did when the step was kept: the key (SameKey) and what the step reads of the subdivision it
// leaves (StepReads). The work area's key stands in its walk fields too, but the callers test
// it against the span's own; the location record's flag is not read by the step.
[[gnu::always_inline]] inline bool SameStep(Memo_t const& m, MDB_work_area_tag_type const* area) {
#if defined(__SSE2__)
  auto const* const a = static_cast<unsigned char const*>(BoxesOf(area));
  auto const* const p = reinterpret_cast<__m128i const*>(m.place);
  // The walk fields' bytes the step does not compare: the key (tested by the callers), the
  // location record's flag and the padding.
  __m128i const skip = _mm_set_epi8(-1, -1, 0, -1, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1);
  __m128i const b0 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(a)), _mm_load_si128(p));
  __m128i const b1 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(a + 16)), _mm_load_si128(p + 1));
  __m128i const wf = _mm_or_si128(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(a + 32)), _mm_load_si128(p + 2)), skip);
  // The level walk's state, 36 bytes in three overlapping pieces.
  auto const* const l = reinterpret_cast<unsigned char const*>(area->lvl_rgn);
  auto const* const k = reinterpret_cast<unsigned char const*>(m.key.lvl_rgn);
  static_assert(sizeof m.key.lvl_rgn == 36 && sizeof area->lvl_rgn == 36);
  __m128i const l0 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(l)),
                                    _mm_loadu_si128(reinterpret_cast<__m128i const*>(k)));
  __m128i const l1 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(l + 16)),
                                    _mm_loadu_si128(reinterpret_cast<__m128i const*>(k + 16)));
  __m128i const l2 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(l + 20)),
                                    _mm_loadu_si128(reinterpret_cast<__m128i const*>(k + 20)));
  __m128i const all = _mm_and_si128(_mm_and_si128(_mm_and_si128(b0, b1), _mm_and_si128(wf, l0)), _mm_and_si128(l1, l2));
  if (_mm_movemask_epi8(all) != 0xFFFF) return false;
  return m.key.area_lctn == area->area_lctn && m.key.rgn_fltr_mask == area->rgn_fltr_mask &&
         m.key.cur_lvl == area->cur_lvl && m.key.max_lvl == area->max_lvl &&
         area->rgn_last == EntryField<uint8_t>(m.entry, offsetof(MDB_work_area_tag_type, rgn_last)) &&
         area->rgn_child == EntryField<uint16_t>(m.entry, offsetof(MDB_work_area_tag_type, rgn_child)) &&
         area->rgn_file_sz == m.entry.rgn_file_sz;
#else
  return SameKey(m.key, area) && StepReads(m.entry, area);
#endif
}


// The tile fields the records were decoded under: when one differs, the tile's records are
// forgotten (a work area's tile fields change only by opening, but nothing stale is served
// if they are set by hand).
struct Print_t {
  mdb_file_type tre, rgn;
  uint32_t subdiv_ofs, rgn_data_ofs, ext_ofs_ofs, ext_ofs_flags, rgn_flags;
  uint32_t ext_area_blk[7];
  uint32_t lbl[4];
  uint16_t subdiv_cnt, ext_ofs_rec_sz, ext_ofs_last, ext_ofs_first_subdiv;
  uint16_t lvl_first_subdiv[9];
  uint8_t lvl_bits[9];
  uint8_t min_lvl;
  uint8_t rgn_ext[16];
};

void Take(Print_t* p, MDB_work_area_tag_type const* area) {
  std::memset(p, 0, sizeof *p);
  p->tre = area->tre_file;
  p->rgn = area->rgn_file;
  p->subdiv_ofs = area->subdiv_ofs;
  p->rgn_data_ofs = area->rgn_data_ofs;
  p->ext_ofs_ofs = area->ext_ofs_ofs;
  p->ext_ofs_flags = area->ext_ofs_flags;
  p->rgn_flags = area->rgn_flags;
  std::memcpy(p->ext_area_blk, area->ext_area_blk, sizeof p->ext_area_blk);
  // The label-table counts the class and local fields read.
  p->lbl[0] = area->lbl_recs[0].cnt;
  p->lbl[1] = area->lbl_recs[1].cnt;
  p->lbl[2] = area->lbl_recs[26].cnt;
  p->lbl[3] = area->lbl_recs[30].flags;
  p->subdiv_cnt = area->subdiv_cnt;
  p->ext_ofs_rec_sz = area->ext_ofs_rec_sz;
  p->ext_ofs_last = area->ext_ofs_last;
  p->ext_ofs_first_subdiv = area->ext_ofs_first_subdiv;
  std::memcpy(p->lvl_first_subdiv, area->lvl_first_subdiv, sizeof p->lvl_first_subdiv);
  std::memcpy(p->lvl_bits, area->lvl_bits, sizeof p->lvl_bits);
  p->min_lvl = area->min_lvl;
  std::memcpy(p->rgn_ext, area->rgn_ext.b2, sizeof p->rgn_ext);
}

// What a thread keeps of one opened tile.
struct Owner_t {
  uint64_t id = 0;
  uint16_t request = 0;
  Print_t print{};
  std::vector<Span_t> spans;      // per subdivision number
  std::vector<uint16_t> numbers;  // those not unread

  void Forget() {
    for (uint16_t const n : numbers) spans[n] = Span_t{};
    numbers.clear();
  }
};

struct Cache_t {
  std::size_t budget = kDefaultBudget;
  std::size_t bytes = 0;
  std::vector<Owner_t> owners;
  std::size_t last = 0;  // the owner used last
  // The kept records, span after span, and by area index (a span's first plus its item
  // number less one) each one's first word and class fields.
  std::vector<uint64_t> store;
  std::vector<uint32_t> at;
  std::vector<MDB_aux_info_tag_type> auxes;
  std::vector<Memo_t> memos;
  // A subdivision being decoded.
  std::vector<uint64_t> newStore;
  std::vector<uint32_t> newAt;
  std::vector<MDB_aux_info_tag_type> newAuxes;
  mdb_ual_type_tag scratch;
  // The span served last, for the records after it: its work area's key, subdivision,
  // request and records (key 0: none).
  uint64_t curId = 0;
  uint16_t curS = 0, curRequest = 0;
  Span_t cur;
  // Where the kept walk stopped last in that span, for its next call: the walk's location as
  // it left it (0: none) and the record after the one it stopped at. Valid while the span
  // served last and the store stay as they are; NewCurrent forgets it. While the common
  // step's image stands for the place (fastImage below), walkLctn is 0 and the image holds
  // the location instead (AtWalk), so that the common step stores the image alone.
  uint32_t walkLctn = 0;
  uint64_t const* walkNext = nullptr;
  // Every record of the span served last passes the boxes passBoxes (search, then
  // exclusion box): a call that finds the work area's boxes the same takes no box test. While
  // it holds, the 16 bytes after the boxes are the walk fields beside the work area's boxes as
  // the common step requires them (the work area's key, the span's subdivision loaded with
  // its section table and location record, no building-height filter), so that the step
  // compares 48 bytes for all of them.
  bool allPass = false;
  alignas(16) uint64_t passBoxes[6];
  // The common step's place: the walk image (section cursor and location) the kept walk left
  // in the work area where it stopped last, right after passBoxes, and the request, kept only
  // while every record of the span passes passBoxes and the walk can go on from the record
  // it stopped at (kNoRequest otherwise), so that one comparison of the image stands for the
  // place, the cursor the record after it is read from, the boxes' pass and the item number.
  alignas(16) uint32_t fastImage[4] = {};
  uint32_t fastRequest = kNoRequest;
  // The walk's step through the reader under way (armed): the work area's key, the
  // subdivision and section table loaded when it started, and the kept subdivision whose end
  // it starts from with its key (0: the step is not kept, only the entry of the next).
  bool armed = false;
  // The kept step in its wide form (KeptStepWide; on processors that have it, unless a test
  // asks for the plain one).
  bool wideStep = false;
  uint64_t stepId = 0;
  uint16_t stepRgn = 0, stepSect = 0, stepFrom = 0;
  StepKey_t stepKey;

  // A new span served last, of the work area keyed id; its callers set the span, and the
  // walk's place in it is set before it is next read.
  void NewCurrent(uint64_t id) {
    curId = id;
    walkLctn = 0;
    allPass = false;
    fastRequest = kNoRequest;
  }
  // No span served last: nothing of the one before (its records, where the kept walk stopped
  // in it) stays at hand, so that a span forgotten, or the store cleared under it, is never
  // read again through them.
  void NoCurrent() {
    NewCurrent(0);
    curS = 0;
    cur = Span_t{};
    walkNext = nullptr;
  }
  void Clear() {
    NoCurrent();
    for (Owner_t& o : owners) o.Forget();
    store.clear();
    at.clear();
    auxes.clear();
    memos.clear();
    bytes = 0;
  }
};

// The thread's store, reached through a pointer that needs no guard: the store itself has
// a destructor, so each access to it as a thread-local would first test that it is made.
// Initial-exec: the position-independent code otherwise reaches a thread-local through a
// call (which the linker relaxes to a load only in the program), and the compiler keeps
// every argument of the area walk's common step in saved registers around it. The
// libraries are linked into the programs, so the pointer always has a place in the
// thread's static block.
[[gnu::tls_model("initial-exec")]] thread_local Cache_t* tCachePtr = nullptr;

#if MDB_KEPT_WIDE
// Whether the processor has the wide form's moves, as the common step's choice finds it.
bool KeptWide() {
  static bool const wide = [] {
    __builtin_cpu_init();
    return MDB_KEPT_WIDE_CPU();
  }();
  return wide;
}
#else
bool KeptWide() { return false; }
#endif

[[gnu::noinline]] Cache_t& MakeCache() {
  thread_local Cache_t cache;
  cache.wideStep = KeptWide();
  tCachePtr = &cache;
  return cache;
}

[[gnu::always_inline]] inline Cache_t& TheCache() {
  Cache_t* const c = tCachePtr;
  if (c != nullptr) [[likely]] return *c;
  return MakeCache();
}

uint64_t NewId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The work area's owner, made when the thread keeps nothing of the tile yet.
Owner_t& OwnerOf(Cache_t& c, MDB_work_area_tag_type* area) {
  if (area->kept_areas_id == 0) area->kept_areas_id = NewId();
  for (std::size_t k = 0; k < c.owners.size(); ++k) {
    if (c.owners[k].id == area->kept_areas_id) {
      c.last = k;
      return c.owners[k];
    }
  }
  if (c.owners.size() >= kMaxOwners) {
    c.Clear();
    c.owners.clear();
  }
  c.owners.emplace_back();
  Owner_t& o = c.owners.back();
  o.id = area->kept_areas_id;
  Take(&o.print, area);
  o.spans.assign(std::size_t{area->subdiv_cnt} + 1, Span_t{});
  c.last = c.owners.size() - 1;
  return o;
}

// Whether the record's middle local fields (pos_e to pos_i) are the area defaults, as the
// blank image holds them: it is then kept in the short form.
bool IsShort(mdb_ual_type_tag const& r) {
  MDB_lcl_field_type const& f = r.lcl_flds;
  MDB_lcl_field_type d;
  mdb_init_lcl_flds(&d, 0);
  MDB_lcl_field_type const& b = kBlank.fields;
  return f.pos_e == d.pos_e && f.pos_f == d.pos_f && f.pos_g == d.pos_g && f.alias_pos == d.alias_pos &&
         f.clear_pos == d.clear_pos && f.pos_h == d.pos_h && f.type_override == d.type_override && f.pos_i == d.pos_i &&
         b.pos_e == d.pos_e && b.pos_f == d.pos_f && b.pos_g == d.pos_g && b.alias_pos == d.alias_pos &&
         b.clear_pos == d.clear_pos && b.pos_h == d.pos_h && b.type_override == d.type_override && b.pos_i == d.pos_i;
}

// Appends the record and the cursors after it to the new records; false when it does not
// fit a kept record's header.
bool Append(Cache_t& c, mdb_ual_type_tag const& r, MDB_work_area_tag_type const* area, uint16_t s, uint32_t item) {
  static_assert(sizeof(scposn_type) == 8);
  bool const whole = !IsShort(r);
  std::size_t const words = kHeadWords + (whole ? kImageWords : kShortWords) + r.pnts.size();
  if (words > 0xFFFF) return false;
  Head_t h{};
  // The walk image as the walk over the span leaves it at this record (PlaceCursors, and the
  // location as the walk's step sets it).
  MDB_finfo_type const& section = area->xarea_sect;
  h.section_start = section.start;
  h.section_cur = section.cur;
  h.section_len = section.len;
  h.section_ndx = static_cast<uint16_t>(item + 1);
  uint32_t const location = (uint32_t{s} << 16) | kMdbLctnExt | item;
  bool const done = section.cur >= uint32_t{section.start} + section.len;
  h.walk_lctn = done ? (location & 0x7000u) : location;
  h.refinement_cur = area->xarea_refn.cur;
  h.type = r.type;
  h.subtype = r.subtype;
  h.flags = static_cast<uint8_t>((whole ? kWhole : 0) | (done || item + 1 >= kMdbLctnItem ? kLast : 0));
  h.count = static_cast<uint16_t>(r.pnts.size());
  h.words = static_cast<uint16_t>(words);
  std::size_t const first = c.newStore.size();
  c.newAt.push_back(static_cast<uint32_t>(first));
  c.newStore.resize(first + words, 0);
  auto* const to = reinterpret_cast<unsigned char*>(c.newStore.data() + first);
  std::memcpy(to, &h, sizeof h);
  unsigned char* const body = to + 8 * kHeadWords;
  // The front piece, the place of its location holding the vertices' bytes (the walk's own
  // location is written after the copy), the back piece, and the middle one for the whole
  // form.
  auto const* const from = reinterpret_cast<unsigned char const*>(&r);
  std::memcpy(body, from, kFrontBytes);
  auto const bytes = static_cast<uint32_t>(r.pnts.size() * sizeof(scposn_type));
  std::memcpy(body + offsetof(mdb_ual_type_tag, lctn), &bytes, sizeof bytes);
  std::memcpy(body + kFrontBytes, from + kBackAt, kBackBytes);
  if (whole) std::memcpy(body + 8 * kShortWords, from + kMidAt, kMidBytes);
  if (!r.pnts.empty())
    std::memcpy(body + 8 * (whole ? kImageWords : kShortWords), r.pnts.data(), r.pnts.size() * sizeof(scposn_type));
  return true;
}

// Decodes every extended area of the loaded subdivision s as the reader gives it, without a
// filter, into the new records; false when one does not read.
bool Decode(Cache_t& c, MDB_work_area_tag_type* area, uint16_t s, uint16_t request) {
  c.newStore.clear();
  c.newAt.clear();
  c.newAuxes.clear();
  mpl::Filter_t const* const filter = area->active_filter;
  area->active_filter = nullptr;
  bool ok = true;
  mdb_ual_type_tag& r = c.scratch;
  for (uint32_t item = 1; ok; ++item) {
    if (item > kMdbLctnItem) {
      ok = false;
      break;
    }
    uint32_t const location = (uint32_t{s} << 16) | kMdbLctnExt | item;
    mdb_init_ual(&r, location, 0);
    MDB_aux_info_tag_type aux{};
    unsigned const status = mdb_aux_get_common(area, &area->xarea_sect, &r, request, &aux, &area->xarea_refn, 1);
    if (status != MDB_OK || r.pnts.size() > kMdbMaxAreaVertices || area->sect_rgn != s || !Append(c, r, area, s, item)) {
      ok = false;
      break;
    }
    c.newAuxes.push_back(aux);
    MDB_finfo_type const& cursor = area->xarea_sect;
    if (cursor.cur >= uint32_t{cursor.start} + cursor.len) break;
  }
  area->active_filter = filter;
  return ok;
}

// Keeps the new records as subdivision s's; false when they alone pass the bound.
bool Keep(Cache_t& c, Owner_t& o, uint16_t s) {
  std::size_t const bytes = c.newStore.size() * sizeof(uint64_t) +
                            c.newAt.size() * (sizeof(uint32_t) + sizeof(MDB_aux_info_tag_type)) + sizeof(Memo_t);
  if (bytes > c.budget) return false;
  if (c.bytes + bytes > c.budget) c.Clear();
  Span_t& span = o.spans[s];
  span.first = static_cast<uint32_t>(c.at.size());
  span.count = static_cast<uint16_t>(c.newAt.size());
  span.state = kKept;
  span.memo = static_cast<uint32_t>(c.memos.size());
  c.memos.emplace_back();
  o.numbers.push_back(s);
  auto const base = static_cast<uint32_t>(c.store.size());
  for (uint32_t const w : c.newAt) c.at.push_back(base + w);
  c.store.insert(c.store.end(), c.newStore.begin(), c.newStore.end());
  c.auxes.insert(c.auxes.end(), c.newAuxes.begin(), c.newAuxes.end());
  c.bytes += bytes;
  return true;
}

void Refuse(Owner_t& o, uint16_t s) {
  o.spans[s].state = kRefused;
  o.numbers.push_back(s);
}

// The walk image in the work area: the extended-area section's cursor and the walk's location.
constexpr std::size_t kWalkImageAt = offsetof(MDB_work_area_tag_type, xarea_sect);
static_assert(offsetof(MDB_work_area_tag_type, area_lctn) == kWalkImageAt + 12, "the location follows the cursor");

[[gnu::always_inline]] inline unsigned char* WalkImageOf(MDB_work_area_tag_type* area) {
  return reinterpret_cast<unsigned char*>(area) + kWalkImageAt;
}
[[gnu::always_inline]] inline unsigned char const* WalkImageOf(MDB_work_area_tag_type const* area) {
  return reinterpret_cast<unsigned char const*>(area) + kWalkImageAt;
}

// The common step's place after the kept walk left the walk at `location` (0: not where the
// next record is at hand) on the kept record `kept` of the span served last, when the walk
// can go on from the record and the location is the one its walk image holds: the record's
// walk image. The common step goes on from it only while the work area's walk image is that
// one (a cursor placed otherwise, as after a record read out of order, is not).
[[gnu::always_inline]] inline void SetFast(Cache_t& c, uint64_t const* kept, uint32_t location) {
  Head_t const h = HeadAt(kept);
  bool const fast = location != 0 && c.allPass && (h.flags & kLast) == 0 && location == h.walk_lctn;
  if (fast) {
    CopyFixed<kImageBytes>(c.fastImage, kept);
    c.fastRequest = c.curRequest;
  } else {
    c.fastRequest = kNoRequest;
  }
  c.walkLctn = fast ? 0 : location;
}

// Whether the walk at `from` with `request` stands where the kept walk stopped last, in the
// span served last. A walkLctn of 0 is no place: a query's start (location 0) is never where
// the kept walk stopped, whatever the work area holds.
[[gnu::always_inline]] inline bool AtWalk(Cache_t const& c, uint32_t from, uint16_t request) {
  return c.curId != 0 && ((request == c.fastRequest && from == c.fastImage[3]) ||
                          (c.fastRequest == kNoRequest && c.walkLctn != 0 && from == c.walkLctn &&
                           c.curRequest == request));
}

// The walk fields beside the boxes, as the work area holds them.
constexpr std::size_t kWalkAt = offsetof(MDB_work_area_tag_type, kept_areas_id);
static_assert(kWalkAt == kBoxesAt + 32 && offsetof(MDB_work_area_tag_type, rgn_num) == kWalkAt + 8 &&
                  offsetof(MDB_work_area_tag_type, sect_rgn) == kWalkAt + 10 &&
                  offsetof(MDB_work_area_tag_type, xloc_loaded) == kWalkAt + 12 &&
                  offsetof(MDB_work_area_tag_type, bldg_fltr_on) == kWalkAt + 13 &&
                  offsetof(MDB_work_area_tag_type, walk_pad) == kWalkAt + 14 &&
                  sizeof(MDB_work_area_tag_type::walk_pad) == 2,
              "the walk fields are 16 bytes after the boxes");

// The walk fields of the span served last as the common step requires them: the work
// area's key, its subdivision loaded with its section table and location record (the flag as
// the loads set it), no building-height filter.
void SetWalkFields(Cache_t& c) {
  c.passBoxes[4] = c.curId;
  if constexpr (std::endian::native == std::endian::little) {
    // The subdivision twice and the flag, as one word.
    c.passBoxes[5] = uint64_t{c.curS} | uint64_t{c.curS} << 16 | uint64_t{1} << 32;
  } else {
    unsigned char w[8] = {};
    std::memcpy(w, &c.curS, sizeof c.curS);
    std::memcpy(w + 2, &c.curS, sizeof c.curS);
    w[4] = 1;
    std::memcpy(&c.passBoxes[5], w, sizeof w);
  }
}

// Whether the work area's boxes are the 32 bytes at `kept` (16-byte aligned).
[[gnu::always_inline]] inline bool SameBoxes(uint64_t const* kept, MDB_work_area_tag_type const* area) {
#if defined(__SSE2__)
  auto const* const a = static_cast<unsigned char const*>(BoxesOf(area));
  __m128i const lo = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(a)),
                                    _mm_load_si128(reinterpret_cast<__m128i const*>(kept)));
  __m128i const hi = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(a + 16)),
                                    _mm_load_si128(reinterpret_cast<__m128i const*>(kept + 2)));
  return _mm_movemask_epi8(_mm_and_si128(lo, hi)) == 0xFFFF;
#else
  return SameFixed<4 * sizeof(uint64_t)>(kept, BoxesOf(area));
#endif
}

// The record's box, at the same place in either image.
MDB_bbox_type BoxAt(uint64_t const* record) {
  MDB_bbox_type box;
  std::memcpy(&box, reinterpret_cast<unsigned char const*>(record + kHeadWords) + offsetof(mdb_ual_type_tag, bbox), sizeof box);
  return box;
}

// The section cursors as the reader leaves them after item `item`, read from item `first`
// on (the records between them read in order).
[[gnu::always_inline]] inline void PlaceCursors(MDB_work_area_tag_type* area, uint32_t first, uint32_t item, Head_t const& h) {
  MDB_finfo_type* const section = &area->xarea_sect;
  MDB_finfo_type* const refinement = &area->xarea_refn;
  if (first != section->ndx) {
    section->cur = section->start;
    section->ndx = 1;
    refinement->cur = refinement->start;
    refinement->ndx = 1;
  }
  section->cur = h.section_cur;
  section->ndx = static_cast<uint16_t>(item + 1);
  if (area->refn_bits != 0) {
    refinement->cur = h.refinement_cur;
    refinement->ndx = static_cast<uint16_t>(item + 1);
  }
}

// What the reader leaves of a record the filter refused, but for its type. Out of line, as
// the filter's test, so that the walk's step stays small.
[[gnu::noinline]] void FillRefused(mdb_ual_type_tag* record, MDB_aux_info_tag_type* aux) {
  CopyFixed<kImageSize>(reinterpret_cast<unsigned char*>(record) + kImageAt, BlankImage());
  record->pnts.clear();
  if (aux != nullptr) {
    aux->aux_class = 0;
    std::memset(aux->data.raw, 0, sizeof aux->data.raw);
  }
}

[[gnu::noinline]] bool Passes(mpl::Filter_t const* filter, uint16_t type, uint8_t subtype) {
  return filter->has(type, subtype);
}

// The passed record's fields from the kept record, its location `location`; returns where
// its vertices are. Six 16-byte copies: the front and back pieces, the middle one from the
// kept record or the blank image.
[[gnu::always_inline]] inline uint64_t const* FillImage(mdb_ual_type_tag* record, uint64_t const* kept, uint8_t flags,
                                                        uint32_t location) {
  auto* const r = reinterpret_cast<unsigned char*>(record);
  auto const* const body = reinterpret_cast<unsigned char const*>(kept + kHeadWords);
  bool const whole = (flags & kWhole) != 0;
  auto const* const mid =
      whole ? body + 8 * kShortWords : static_cast<unsigned char const*>(BlankImage()) + (kMidAt - kImageAt);
  CopyFixed<kFrontBytes>(r, body);
  record->lctn = location;
  CopyFixed<kBackBytes>(r + kBackAt, body + kFrontBytes);
  CopyFixed<kMidBytes>(r + kMidAt, mid);
  return kept + kHeadWords + (whole ? kImageWords : kShortWords);
}

// The few vertices of an area into a vector of their number: four to eight in four 16-byte
// copies, two from each end, which overlap in the middle; two or three in two (a call to the
// library's copy, or the compiler's vector loop with its overlap tests, costs more than they
// do). The test of the count is one range test each.
[[gnu::always_inline]] inline void CopyVertices(scposn_type* points, uint32_t n, uint64_t const* vertices) {
  auto* const to = reinterpret_cast<uint64_t*>(points);
  if (n - 4 <= 4) [[likely]] {
    CopyFixed<32>(to, vertices);
    CopyFixed<32>(to + n - 4, vertices + n - 4);
  } else if (n - 2 <= 1) {
    CopyFixed<16>(to, vertices);
    CopyFixed<16>(to + n - 2, vertices + n - 2);
  } else {
    for (uint32_t i = 0; i < n; ++i) CopyFixed<8>(to + i, vertices + i);
  }
}

// The vertices into a vector of another size: out of line, and last, so that the common step
// makes no call of its own.
[[gnu::noinline]] unsigned ResizeAndCopy(std::vector<scposn_type>* points, uint32_t n, uint64_t const* vertices) {
  points->resize(n);
  CopyVertices(points->data(), n, vertices);
  return MDB_OK;
}

// The record (area index k) as the reader gives it, or as it leaves one the filter refused.
[[gnu::always_inline]] inline void Fill(Cache_t const& c, mdb_ual_type_tag* record, MDB_aux_info_tag_type* aux,
                                        uint64_t const* kept, Head_t const& h, uint32_t k, bool passed) {
  if (!passed) {
    record->type = h.type;
    record->subtype = h.subtype;
    FillRefused(record, aux);
    return;
  }
  uint64_t const* const vertices = FillImage(record, kept, h.flags, record->lctn);
  std::vector<scposn_type>& pnts = record->pnts;
  uint32_t const n = h.count;
  if (pnts.size() != n) pnts.resize(n);
  CopyVertices(pnts.data(), n, vertices);
  if (aux != nullptr) CopyFixed<sizeof(MDB_aux_info_tag_type)>(aux, &c.auxes[k]);
}

// Serves item `item` of a kept span of the loaded subdivision.
[[gnu::always_inline]] inline unsigned Serve(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                             MDB_aux_info_tag_type* aux, Span_t span, uint32_t item, bool* served) {
  if (item > span.count) return MDB_FAIL;
  uint32_t const k = span.first + item - 1;
  uint64_t const* const kept = c.store.data() + c.at[k];
  Head_t const h = HeadAt(kept);
  PlaceCursors(area, item, item, h);
  *served = true;
  // A walk that goes on from this record (the walk's own step leaves its location here) finds
  // the next one at hand.
  SetFast(c, kept, item < span.count ? record->lctn : 0);
  c.walkNext = kept + h.words;
  mpl::Filter_t const* const filter = area->active_filter;
  bool const passed = filter == nullptr || filter->empty() || filter->has(h.type, h.subtype);
  Fill(c, record, aux, kept, h, k, passed);
  return passed ? MDB_OK : MDB_NONE;
}

// The span just made the one served last: whether every record passes the work area's
// boxes, tested when a walk enters it with the boxes the walk before it had.
[[gnu::noinline]] void SpanPass(Cache_t& c, MDB_work_area_tag_type const* area, Span_t span) {
  c.allPass = false;
  c.fastRequest = kNoRequest;
  if (span.memo == kNone) return;
  Memo_t& m = c.memos[span.memo];
  if (!m.boxesSeen || !SameFixed<sizeof m.boxes>(m.boxes, BoxesOf(area))) {
    std::memcpy(m.boxes, BoxesOf(area), sizeof m.boxes);
    m.boxesSeen = true;
    m.passTested = false;
    return;
  }
  if (!m.passTested) {
    bool all = true;
    for (uint32_t k = 0; k < span.count && all; ++k) {
      MDB_bbox_type const box = BoxAt(c.store.data() + c.at[span.first + k]);
      all = mdb_boxes::InSearch(&box, &area->srch_bbox, &area->excl_bbox);
    }
    m.allPass = all;
    m.passTested = true;
  }
  // A span of more records than the next item number of its last but one can name is left
  // to the box-tested step, so that the common step's key needs no test of the item number.
  if (!m.allPass || span.count >= kMdbLctnItem - 1) return;
  c.allPass = true;
  std::memcpy(c.passBoxes, m.boxes, sizeof m.boxes);
  SetWalkFields(c);
}

// The walk's step through the reader (armed) reads the first record of kept subdivision s,
// which its loads have just entered: keeps the work area's state as the entry of s and, when
// the step started from the end of a kept subdivision at its entry, the step itself.
[[gnu::noinline]] void Entered(Cache_t& c, Owner_t& o, MDB_work_area_tag_type const* area, Span_t span, uint16_t s,
                               uint32_t item) {
  c.armed = false;
  // A subdivision loaded, or whose sections were loaded, when the step started may not have
  // been loaded afresh.
  if (item != 1 || span.count == 0 || span.memo == kNone || o.id != c.stepId || s == c.stepRgn || s == c.stepSect)
    return;
  Memo_t& m = c.memos[span.memo];
  TakeEntry(&m.entry, area);
  MakePlace(&m);
  m.entered = true;
  if (c.stepFrom == 0 || c.stepFrom >= o.spans.size()) return;
  Span_t const from = o.spans[c.stepFrom];
  if (from.state != kKept || from.memo == kNone) return;
  Memo_t& f = c.memos[from.memo];
  f.key = c.stepKey;
  MakePlace(&f);
  std::memcpy(f.lvl_rgn, area->lvl_rgn, sizeof f.lvl_rgn);
  f.lctn = area->area_lctn;
  f.next = s;
  f.nextSpan = span;
  f.stepped = true;
}

// A record of a span not served last: the loads the reader makes first, then the span,
// decoded first when nothing is kept of it. Out of line, so that the served read of the next
// record stays small.
[[gnu::noinline]] unsigned ReadSpan(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                    uint16_t request, MDB_aux_info_tag_type* aux, uint16_t s, uint32_t item,
                                    bool* served) {
  // The store may grow below: the kept walk's next record is looked up again.
  c.walkLctn = 0;
  c.walkNext = nullptr;
  c.fastRequest = kNoRequest;
  // The loads the reader makes first, with the same effect on the work area.
  if (area->rgn_num != s) {
    if (mdb_get_rlrec(area, s, 1) != MDB_OK) return MDB_FAIL;
  } else if (!area->xloc_loaded) {
    if (mdb_get_aux_lctn_rec(area, s) != MDB_OK) return MDB_FAIL;
  }
  if (area->sect_rgn != area->rgn_num && mdb_get_rrec(area) != MDB_OK) return MDB_FAIL;
  if (area->xarea_sect.len == 0) return MDB_FAIL;

  Owner_t* o = c.last < c.owners.size() ? &c.owners[c.last] : nullptr;
  if (o == nullptr || o->id != area->kept_areas_id || area->kept_areas_id == 0) o = &OwnerOf(c, area);
  if (o->request != request) {
    c.NoCurrent();
    o->Forget();
    o->request = request;
  }
  if (s >= o->spans.size()) return MDB_FAIL;
  if (o->spans[s].state == kUnread) {
    // Decoding moves the cursors: the entry is kept on a later walk.
    c.armed = false;
    if (!Decode(c, area, s, request) || !Keep(c, *o, s)) Refuse(*o, s);
  }
  Span_t const span = o->spans[s];
  if (span.state != kKept) return MDB_FAIL;
  if (c.armed) Entered(c, *o, area, span, s, item);
  c.NewCurrent(o->id);
  c.curS = s;
  c.curRequest = request;
  c.cur = span;
  SpanPass(c, area, span);
  return Serve(c, area, record, aux, span, item, served);
}

}  // namespace
}  // namespace mdb_kept_areas

unsigned mdb_kept_area_read(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                            MDB_aux_info_tag_type* aux, bool* served) {
  using namespace mdb_kept_areas;
  *served = false;
  Cache_t& c = TheCache();
  if (c.budget == 0 || area->bldg_fltr_on) return MDB_FAIL;
  uint32_t const location = record->lctn;
  auto const s = static_cast<uint16_t>(location >> 16);
  uint32_t const item = location & kMdbLctnItem;
  if ((location & kMdbLctnExt) == 0 || s == 0 || item == 0) return MDB_FAIL;
  // The next record of the span served last, its subdivision still loaded as the reader
  // leaves it.
  if (c.curId == area->kept_areas_id && c.curId != 0 && c.curS == s && c.curRequest == request &&
      area->rgn_num == s && area->xloc_loaded && area->sect_rgn == s) [[likely]] {
    // A step that reads a record of a subdivision it did not enter afresh is not kept.
    c.armed = false;
    return Serve(c, area, record, aux, c.cur, item, served);
  }
  return ReadSpan(c, area, record, request, aux, s, item, served);
}

namespace mdb_kept_areas {
namespace {

// The records of the span served last from the one after item `before` (kept) on, as the
// walk reads them: each puts the cursors after it, is refused by the filter or tested against
// the boxes, and the walk stops at one that passes both, at the section's end and past the
// item numbers. Only the record it stops at is filled in. Nothing is stored on the way, so
// the filter, the boxes and the section's end are read once. MDB_NONE: the span ended
// without an area, the last record read left in the record; the walk's step goes on.
[[gnu::always_inline]] inline unsigned WalkRecords(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                                   MDB_aux_info_tag_type* aux, mpl::Filter_t const* filter,
                                                   uint64_t const* kept, uint32_t from, uint32_t before) {
  bool const all = filter == nullptr || filter->empty();
  uint32_t const end = uint32_t{area->xarea_sect.start} + area->xarea_sect.len;
  uint32_t item = before + 1;
  uint32_t const last = c.cur.count;
  Head_t h;
  bool passed, done;
  unsigned answer;
  for (;; ++item) {
    h = HeadAt(kept);
    passed = true;
    if (!all) passed = Passes(filter, h.type, h.subtype);
    done = h.section_cur >= end;
    if (!done && item == kMdbLctnItem) {
      answer = MDB_FAIL;
      break;
    }
    if (passed) {
      MDB_bbox_type const box = BoxAt(kept);
      if (mdb_boxes::InSearch(&box, &area->srch_bbox, &area->excl_bbox)) {
        answer = MDB_OK;
        break;
      }
    }
    // A span whose last record does not end the section (its table changed by hand) ends
    // there all the same.
    if (done || item == last) {
      answer = MDB_NONE;
      break;
    }
    kept += h.words;
  }
  // The records after it, which the next calls read: a few cache lines ahead (a prefetch
  // past the store's end is harmless).
  __builtin_prefetch(kept + 32);
  PlaceCursors(area, before + 1, item, h);
  uint32_t const location = (from & ~kMdbLctnItem) | item;
  record->lctn = location;
  area->area_lctn = done ? (location & 0x7000u) : location;
  // A next call that finds the walk where this one leaves it starts from the next record.
  bool const more = answer == MDB_OK && !done && item < last;
  SetFast(c, kept, more ? location : 0);
  c.walkNext = kept + h.words;
  Fill(c, record, aux, kept, h, c.cur.first + item - 1, passed);
  return answer;
}

// The walk's step through the reader (mdb_next_area_read). From a subdivision's end (or the
// query's start) it is armed: the reader's first record of the next kept subdivision keeps
// the subdivision's entry and, from the end of a kept subdivision at its entry, the step.
[[gnu::noinline]] unsigned ReadStep(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                    uint16_t request, MDB_aux_info_tag_type* aux) {
  if ((area->area_lctn >> 16) == 0 && c.budget != 0 && area->kept_areas_id != 0) {
    c.armed = true;
    c.stepId = area->kept_areas_id;
    c.stepRgn = area->rgn_num;
    c.stepSect = area->sect_rgn;
    c.stepFrom = 0;
    Owner_t const* const o = c.last < c.owners.size() ? &c.owners[c.last] : nullptr;
    uint16_t const s = area->rgn_num;
    if (o != nullptr && o->id == area->kept_areas_id && o->request == request && s != 0 && s < o->spans.size()) {
      Span_t const span = o->spans[s];
      if (span.state == kKept && span.memo != kNone && c.memos[span.memo].entered &&
          StepReads(c.memos[span.memo].entry, area)) {
        c.stepFrom = s;
        TakeKey(&c.stepKey, area);
      }
    }
  }
  unsigned const status = mdb_next_area_read(area, record, request, aux);
  c.armed = false;
  return status;
}

// The kept step from the end of the loaded subdivision to the next kept one, when the work
// area is as the step left it on entering the subdivision (but for the cursors the walk
// moved) and everything else the step reads is as it was: the next subdivision's entry is
// put back, with the level walk's state and the location. Returns its first kept record, or
// null when the reader's step must be taken.
template <std::size_t P>
[[gnu::always_inline]] inline uint64_t const* KeptStepOf(Cache_t& c, MDB_work_area_tag_type* area,
                                                         mdb_ual_type_tag* record, uint16_t request) {
  if ((area->area_lctn >> 16) != 0 || c.budget == 0 || area->bldg_fltr_on || area->kept_areas_id == 0) return nullptr;
  // From the end of the span served last (as at every subdivision's end of a walk over kept
  // subdivisions): its memo and the next span at hand, without the owner's tables.
  if (c.curId == area->kept_areas_id && c.curS == area->rgn_num && c.curRequest == request && c.cur.memo != kNone)
      [[likely]] {
    Memo_t const& m = c.memos[c.cur.memo];
    if (!m.stepped || !m.entered || !SameStep(m, area)) return nullptr;
    Span_t const to = m.nextSpan;
    if (to.state != kKept || to.memo == kNone || to.count == 0) return nullptr;
    Memo_t const& t = c.memos[to.memo];
    if (!t.entered) return nullptr;
    PutEntry<P>(t.entry, area);
    CopyFixed<sizeof m.lvl_rgn, P>(area->lvl_rgn, m.lvl_rgn);
    area->area_lctn = m.lctn;
    record->lctn = m.lctn;
    c.NewCurrent(c.curId);
    c.curS = m.next;
    c.cur = to;
    // The boxes' pass of the next span as SpanPass finds it when it has tested it under
    // these boxes.
    if (t.boxesSeen && t.passTested && SameBoxes(t.boxes, area)) {
      if (t.allPass && to.count < kMdbLctnItem - 1) {
        c.allPass = true;
        CopyFixed<sizeof t.boxes>(c.passBoxes, t.boxes);
        SetWalkFields(c);
      }
    } else {
      SpanPass(c, area, to);
    }
    return c.store.data() + c.at[to.first];
  }
  if (c.last >= c.owners.size()) return nullptr;
  Owner_t const& o = c.owners[c.last];
  uint16_t const s = area->rgn_num;
  if (o.id != area->kept_areas_id || o.request != request || s == 0 || s >= o.spans.size()) return nullptr;
  Span_t const from = o.spans[s];
  if (from.state != kKept || from.memo == kNone) return nullptr;
  Memo_t const& m = c.memos[from.memo];
  if (!m.stepped || !m.entered || m.next >= o.spans.size()) return nullptr;
  if (!SameStep(m, area)) return nullptr;
  Span_t const to = o.spans[m.next];
  if (to.state != kKept || to.memo == kNone || to.count == 0 || !c.memos[to.memo].entered) return nullptr;
  PutEntry<P>(c.memos[to.memo].entry, area);
  // In vector moves: the library's copy of these 36 bytes is a string move, whose start-up
  // costs more than they do.
  CopyFixed<sizeof m.lvl_rgn>(area->lvl_rgn, m.lvl_rgn);
  area->area_lctn = m.lctn;
  record->lctn = m.lctn;
  c.NewCurrent(o.id);
  c.curS = m.next;
  c.curRequest = request;
  c.cur = to;
  SpanPass(c, area, to);
  return c.store.data() + c.at[to.first];
}

[[gnu::noinline]] uint64_t const* KeptStep(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                           uint16_t request) {
  return KeptStepOf<16>(c, area, record, request);
}

#if MDB_KEPT_WIDE
// The kept step in 32-byte moves, on processors that have the common step's wide form.
[[gnu::noinline, gnu::target(MDB_KEPT_WIDE_ISA)]] uint64_t const* KeptStepWide(Cache_t& c, MDB_work_area_tag_type* area,
                                                                               mdb_ual_type_tag* record,
                                                                               uint16_t request) {
  return KeptStepOf<32>(c, area, record, request);
}
#endif

// Whether the kept record passes the work area's boxes: without a test when every record of
// the span served last passes them.
[[gnu::always_inline]] inline bool PassesBoxes(Cache_t const& c, MDB_work_area_tag_type const* area, uint64_t const* kept) {
  if (c.allPass && SameBoxes(c.passBoxes, area)) return true;
  MDB_bbox_type const box = BoxAt(kept);
  return mdb_boxes::InSearch(&box, &area->srch_bbox, &area->excl_bbox);
}

// The common step's record: item `item` of the span served last, the walk standing at
// `from` (the item before it), which passes the filter and the boxes.
[[gnu::always_inline]] inline unsigned ServeNext(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                                 MDB_aux_info_tag_type* aux, uint64_t const* kept, uint32_t from,
                                                 uint32_t item) {
  Head_t const h = HeadAt(kept);
  __builtin_prefetch(kept + 32);
  bool const done = h.section_cur >= uint32_t{area->xarea_sect.start} + area->xarea_sect.len;
  PlaceCursors(area, item, item, h);
  uint32_t const location = (from & ~kMdbLctnItem) | item;
  area->area_lctn = done ? (location & 0x7000u) : location;
  SetFast(c, kept, !done && item < c.cur.count ? location : 0);
  c.walkNext = kept + h.words;
  uint64_t const* const vertices = FillImage(record, kept, h.flags, location);
  if (aux != nullptr) CopyFixed<sizeof(MDB_aux_info_tag_type)>(aux, &c.auxes[c.cur.first + item - 1]);
  std::vector<scposn_type>& pnts = record->pnts;
  uint32_t const n = h.count;
  if (pnts.size() != n) [[unlikely]] return ResizeAndCopy(&pnts, n, vertices);
  CopyVertices(pnts.data(), n, vertices);
  return MDB_OK;
}

// The walk's step from the end of a span: kept steps while they apply, each followed by the
// walk over the subdivision's records, then the reader's step.
[[gnu::noinline]] unsigned StepOn(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                  uint16_t request, MDB_aux_info_tag_type* aux, mpl::Filter_t const* filter) {
  for (;;) {
#if MDB_KEPT_WIDE
    uint64_t const* const kept = c.wideStep ? KeptStepWide(c, area, record, request) : KeptStep(c, area, record, request);
#else
    uint64_t const* const kept = KeptStep(c, area, record, request);
#endif
    if (kept == nullptr) return ReadStep(c, area, record, request, aux);
    // The subdivision's first record as the common step serves it, when it applies.
    if (filter->empty() && PassesBoxes(c, area, kept))
      return ServeNext(c, area, record, aux, kept, area->area_lctn & ~kMdbLctnItem, 1);
    unsigned const answer = WalkRecords(c, area, record, aux, filter, kept, area->area_lctn, 0);
    if (answer != MDB_NONE) return answer;
  }
}

// Whether the walk at `from`, not where the kept walk stopped last, has no record after it in
// the span served last (at a section's end, past the span's last record, another span or a
// subdivision not loaded as the reader leaves it): the walk's step goes on then.
[[gnu::always_inline]] inline bool SpanEnded(Cache_t const& c, MDB_work_area_tag_type const* area, uint32_t from,
                                             uint16_t request) {
  auto const s = static_cast<uint16_t>(from >> 16);
  uint32_t const before = from & kMdbLctnItem;
  return (from & kMdbLctnExt) == 0 || before == 0 || c.curId != area->kept_areas_id || c.curId == 0 || c.curS != s ||
         c.curRequest != request || area->rgn_num != s || area->sect_rgn != s || !area->xloc_loaded ||
         area->bldg_fltr_on || before >= c.cur.count;
}

// The kept walk's loop (mdb_kept_area_walk) from any record of the span served last.
[[gnu::noinline]] unsigned WalkSpan(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                    uint16_t request, MDB_aux_info_tag_type* aux, mpl::Filter_t const* filter) {
  uint32_t const from = area->area_lctn;
  auto const s = static_cast<uint16_t>(from >> 16);
  uint32_t const before = from & kMdbLctnItem;  // the item read last
  // The span served last is the walk's (no span is served last when nothing is kept, and
  // never one of subdivision 0), its subdivision still loaded as the reader leaves it. Where
  // the kept walk itself stopped last, the location it left names the span's subdivision and
  // the item, and the record after it is at hand.
  uint64_t const* kept;
  if (AtWalk(c, from, request) && c.curId == area->kept_areas_id && area->rgn_num == s &&
      area->sect_rgn == s && area->xloc_loaded && !area->bldg_fltr_on) [[likely]] {
    kept = c.walkNext;
  } else {
    if (SpanEnded(c, area, from, request)) return StepOn(c, area, record, request, aux, filter);
    kept = c.store.data() + c.at[c.cur.first + before];
  }
  unsigned const answer = WalkRecords(c, area, record, aux, filter, kept, from, before);
  // The walk's step from the next subdivision.
  if (answer == MDB_NONE) return StepOn(c, area, record, request, aux, filter);
  return answer;
}

// Every call the common step does not take: the thread's store made, the common step with
// the box test, and the kept walk's loop for the rest. Entered by a tail call, so that the
// common step saves no registers.
[[gnu::noinline]] unsigned NextOtherRest(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                                         MDB_aux_info_tag_type* aux) {
  if (area == nullptr || record == nullptr) return MDB_FAIL;
  mpl::Filter_t const* const filter = &area->area_filter;
  Cache_t* const store = tCachePtr;
  if (store == nullptr) return WalkSpan(MakeCache(), area, record, request, aux, filter);
  Cache_t& c = *store;
  // The common step as below when the boxes must be tested: the walk stands where the kept
  // walk left it, no filter, and the next record passes the boxes. It is the first round of
  // WalkSpan's loop, which takes every other case.
  uint32_t const from = area->area_lctn;
  auto const s = static_cast<uint16_t>(from >> 16);
  // Where the kept walk stopped last, its span's subdivision loaded as the reader leaves it.
  bool const here = AtWalk(c, from, request) && c.curId == area->kept_areas_id &&
                    area->rgn_num == s && area->sect_rgn == s && area->xloc_loaded && !area->bldg_fltr_on;
  if (here && filter->empty()) {
    uint64_t const* const kept = c.walkNext;
    uint32_t const item = (from & kMdbLctnItem) + 1;
    if (item < kMdbLctnItem && PassesBoxes(c, area, kept)) return ServeNext(c, area, record, aux, kept, from, item);
  }
  // Elsewhere at its span's end (as at every subdivision's end): the step on, which WalkSpan
  // would take at once.
  if (!here && SpanEnded(c, area, from, request)) return StepOn(c, area, record, request, aux, filter);
  return WalkSpan(c, area, record, request, aux, filter);
}

// NextOther's first test: the walk at its span's end elsewhere than where the kept walk
// stopped (as at every subdivision's end) goes to the step on at once, by a tail call from a
// function that saves no registers; every other call to NextOtherRest, which tests it again.
[[gnu::noinline]] unsigned NextOther(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                                     MDB_aux_info_tag_type* aux) {
  Cache_t* const store = tCachePtr;
  if (area != nullptr && record != nullptr && store != nullptr) {
    Cache_t& c = *store;
    uint32_t const from = area->area_lctn;
    auto const s = static_cast<uint16_t>(from >> 16);
    bool const here = AtWalk(c, from, request) && c.curId == area->kept_areas_id && area->rgn_num == s &&
                      area->sect_rgn == s && area->xloc_loaded && !area->bldg_fltr_on;
    if (!here && SpanEnded(c, area, from, request)) return StepOn(c, area, record, request, aux, &area->area_filter);
  }
  return NextOtherRest(area, record, request, aux);
}

// A field of a kept record's header, loaded on its own where the common step needs it (a
// copy of the whole header goes through the stack, and fields loaded ahead hold registers).
template <typename T>
[[gnu::always_inline]] inline T HeadField(uint64_t const* kept, std::size_t at) {
  T v;
  std::memcpy(&v, reinterpret_cast<unsigned char const*>(kept) + at, sizeof v);
  return v;
}

// The walk image of a kept record, loaded once for its two stores (the work area's and the
// common step's place).
#if defined(__SSE2__)
using WalkImage_t = __m128i;
[[gnu::always_inline]] inline WalkImage_t LoadImage(void const* from) {
  return _mm_loadu_si128(static_cast<__m128i const*>(from));
}
[[gnu::always_inline]] inline void StoreImage(void* to, WalkImage_t image) { _mm_storeu_si128(static_cast<__m128i*>(to), image); }
#else
struct WalkImage_t {
  uint64_t w[2];
};
[[gnu::always_inline]] inline WalkImage_t LoadImage(void const* from) {
  WalkImage_t v;
  std::memcpy(&v, from, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void StoreImage(void* to, WalkImage_t image) { std::memcpy(to, &image, sizeof image); }
#endif

// The common step's place (MDB_get_nxt_area, either form): the walk stands at the record
// before `kept` with the work area's walk image the one the kept walk left there (the record
// before's), so that the cursors and the location the walk over the span leaves after `kept`
// are its own walk image, written in one copy; the image and the request stay the common
// step's place unless the walk cannot go on from it (kLast). The location of the record is
// the walk's + 1 (the item numbers need no test: the record before is not the last one a
// location can name). Returns the record's location.
[[gnu::always_inline]] inline uint32_t PlaceLeaf(Cache_t& c, MDB_work_area_tag_type* area, MDB_aux_info_tag_type* aux,
                                                 uint64_t const* kept, uint8_t flags) {
  uint32_t const location = area->area_lctn + 1;
  // The class fields first, so that the pointer to them is free for the rest.
  if (aux != nullptr)
    CopyFixed<sizeof(MDB_aux_info_tag_type)>(
        aux, &c.auxes[c.cur.first + HeadField<uint16_t>(kept, offsetof(Head_t, section_ndx)) - 2]);
  c.walkNext = kept + HeadField<uint16_t>(kept, offsetof(Head_t, words));
  __builtin_prefetch(kept + 32);
  WalkImage_t const image = LoadImage(kept);
  StoreImage(WalkImageOf(area), image);
  if ((flags & kLast) != 0) [[unlikely]]
    c.fastRequest = kNoRequest;
  else
    StoreImage(c.fastImage, image);
  // The refinement cursor as PlaceCursors moves it (the section's cursor stood on this record:
  // no rewind).
  if (area->refn_bits != 0) {
    area->xarea_refn.cur = HeadField<uint32_t>(kept, offsetof(Head_t, refinement_cur));
    area->xarea_refn.ndx = HeadField<uint16_t>(kept, offsetof(Head_t, section_ndx));
  }
  return location;
}

// The common step's record: the record after the walk's place, `kept`, which passes the
// boxes and whose vertex count is the size of the record's vertex vector; as ServeNext.
[[gnu::always_inline]] inline unsigned ServeLeaf(Cache_t& c, MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                                 MDB_aux_info_tag_type* aux, uint64_t const* kept) {
  uint8_t const flags = HeadField<uint8_t>(kept, offsetof(Head_t, flags));
  uint32_t const location = PlaceLeaf(c, area, aux, kept, flags);
  uint64_t const* const vertices = FillImage(record, kept, flags, location);
  CopyVertices(record->pnts.data(), HeadField<uint16_t>(kept, offsetof(Head_t, count)), vertices);
  return MDB_OK;
}

// Whether the work area's walk image is the 16 bytes at `image` and its boxes and walk fields
// the 48 bytes at `kept` (both 16-byte aligned).
[[gnu::always_inline]] inline bool SamePlace(uint32_t const* image, uint64_t const* kept,
                                             MDB_work_area_tag_type const* area) {
#if defined(__SSE2__)
  auto const* const a = static_cast<unsigned char const*>(BoxesOf(area));
  __m128i const x = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(a)),
                                   _mm_load_si128(reinterpret_cast<__m128i const*>(kept)));
  __m128i const y = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(a + 16)),
                                   _mm_load_si128(reinterpret_cast<__m128i const*>(kept + 2)));
  __m128i const z = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(a + 32)),
                                   _mm_load_si128(reinterpret_cast<__m128i const*>(kept + 4)));
  __m128i const w = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(WalkImageOf(area))),
                                   _mm_load_si128(reinterpret_cast<__m128i const*>(image)));
  return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(x, y), _mm_and_si128(z, w))) == 0xFFFF;
#else
  return SameFixed<6 * sizeof(uint64_t)>(kept, BoxesOf(area)) && SameFixed<kImageBytes>(image, WalkImageOf(area));
#endif
}

// The vertices' bytes of a kept record, where its front piece has the record's location, and
// those of the record's vertex vector.
[[gnu::always_inline]] inline uint32_t KeptVertexBytes(uint64_t const* kept) {
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<unsigned char const*>(kept + kHeadWords) + offsetof(mdb_ual_type_tag, lctn),
              sizeof bytes);
  return bytes;
}
[[gnu::always_inline]] inline std::size_t HeldVertexBytes(mdb_ual_type_tag const* record) {
  std::vector<scposn_type> const& pnts = record->pnts;
  return static_cast<std::size_t>(reinterpret_cast<unsigned char const*>(pnts.data() + pnts.size()) -
                                  reinterpret_cast<unsigned char const*>(pnts.data()));
}

}  // namespace
}  // namespace mdb_kept_areas

unsigned mdb_kept_areas_plain_next(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                                   MDB_aux_info_tag_type* aux) {
  using namespace mdb_kept_areas;
  // The common step, a leaf that saves few registers: the walk stands where the kept walk
  // left it with the same request (the work area's walk image, its section cursor and
  // location, the one the kept walk left), in a span whose every record passes the work
  // area's boxes, the span's subdivision still loaded as the reader leaves it (one
  // comparison of 64 bytes for the image, the boxes and walk fields), no filter, a vertex
  // vector of the record's size. Every other call goes to NextOther by a tail call, with the
  // arguments as they came.
  Cache_t* const c = tCachePtr;
  if (c == nullptr) [[unlikely]] return NextOther(area, record, request, aux);
  if (area == nullptr) [[unlikely]] return NextOther(area, record, request, aux);
  if (record == nullptr) [[unlikely]] return NextOther(area, record, request, aux);
  if (request == c->fastRequest && area->area_filter.empty() && SamePlace(c->fastImage, c->passBoxes, area))
      [[likely]] {
    uint64_t const* const kept = c->walkNext;
    if (HeldVertexBytes(record) == KeptVertexBytes(kept)) [[likely]] return ServeLeaf(*c, area, record, aux, kept);
  }
  return NextOther(area, record, request, aux);
}

#if MDB_KEPT_WIDE
namespace mdb_kept_areas {
namespace {

// The common step's wide form: the same bytes tested and moved as the plain form's, in fewer
// and wider pieces (AVX-512 with its masks): the 48 bytes of boxes and walk fields in one
// 32-byte and one 16-byte comparison, the record's 96 bytes from three 32-byte loads in four
// stores, and up to eight vertices in one masked load and store, without the
// range tests of their count.
// FillImage's bytes: the kept front and back pieces lie side by side, 64 bytes, which two
// loads take; the middle piece from the kept record or the blank image. Returns where the
// vertices are.
[[gnu::target(MDB_KEPT_WIDE_ISA), gnu::always_inline]] inline uint64_t const* FillImageWide(mdb_ual_type_tag* record,
                                                                                            uint64_t const* kept,
                                                                                            uint8_t flags,
                                                                                            uint32_t location) {
  auto* const r = reinterpret_cast<unsigned char*>(record);
  auto const* const body = reinterpret_cast<unsigned char const*>(kept + kHeadWords);
  static_assert(kFrontBytes + kBackBytes == 64 && kMidBytes == 32 && kFrontBytes == 48);
  __m256i const front = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(body));
  __m256i const rest = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(body + 32));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(r), front);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r + 32), _mm256_castsi256_si128(rest));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(r + kBackAt), _mm256_extracti128_si256(rest, 1));
  record->lctn = location;
  if ((flags & kWhole) != 0) [[unlikely]] {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + kMidAt),
                        _mm256_loadu_si256(reinterpret_cast<__m256i const*>(body + 8 * kShortWords)));
    return kept + kHeadWords + kImageWords;
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + kMidAt),
                      _mm256_loadu_si256(reinterpret_cast<__m256i const*>(
                          static_cast<unsigned char const*>(BlankImage()) + (kMidAt - kImageAt))));
  return kept + kHeadWords + kShortWords;
}

// More than eight vertices, out of line (the common step keeps no frame for them).
[[gnu::noinline]] unsigned CopyManyVertices(scposn_type* points, uint32_t n, uint64_t const* vertices) {
  CopyVertices(points, n, vertices);
  return MDB_OK;
}

// ServeLeaf with the wide moves.
[[gnu::target(MDB_KEPT_WIDE_ISA), gnu::always_inline]] inline unsigned ServeLeafWide(Cache_t& c,
                                                                                     MDB_work_area_tag_type* area,
                                                                                     mdb_ual_type_tag* record,
                                                                                     MDB_aux_info_tag_type* aux,
                                                                                     uint64_t const* kept) {
  uint8_t const flags = HeadField<uint8_t>(kept, offsetof(Head_t, flags));
  uint32_t const location = PlaceLeaf(c, area, aux, kept, flags);
  uint64_t const* const vertices = FillImageWide(record, kept, flags, location);
  // Up to eight vertices (of eight bytes) in one masked load and store, which touch no byte
  // past the count.
  static_assert(sizeof(scposn_type) == 8);
  uint32_t const n = HeadField<uint16_t>(kept, offsetof(Head_t, count));
  if (n > 8) [[unlikely]] return CopyManyVertices(record->pnts.data(), n, vertices);
  auto const mask = static_cast<__mmask8>(_bzhi_u32(0xFFu, n));
  _mm512_mask_storeu_epi64(record->pnts.data(), mask, _mm512_maskz_loadu_epi64(mask, vertices));
  return MDB_OK;
}

// SamePlace in one 32-byte and two 16-byte comparisons.
[[gnu::target(MDB_KEPT_WIDE_ISA), gnu::always_inline]] inline bool SamePlaceWide(uint32_t const* image,
                                                                                 uint64_t const* kept,
                                                                                 MDB_work_area_tag_type const* area) {
  auto const* const a = static_cast<unsigned char const*>(BoxesOf(area));
  __mmask32 const boxes = _mm256_cmpneq_epi8_mask(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(a)),
                                                  _mm256_loadu_si256(reinterpret_cast<__m256i const*>(kept)));
  __mmask16 const walk = _mm_cmpneq_epi8_mask(_mm_loadu_si128(reinterpret_cast<__m128i const*>(a + 32)),
                                              _mm_load_si128(reinterpret_cast<__m128i const*>(kept + 4)));
  __mmask16 const place = _mm_cmpneq_epi8_mask(_mm_loadu_si128(reinterpret_cast<__m128i const*>(WalkImageOf(area))),
                                               _mm_load_si128(reinterpret_cast<__m128i const*>(image)));
  return (boxes | walk | place) == 0;
}

// The common step (mdb_kept_areas_plain_next) with the wide moves; every other call goes to
// NextOther as from the plain form.
[[gnu::target(MDB_KEPT_WIDE_ISA)]] unsigned WideNext(MDB_work_area_tag_type* area, mdb_ual_type_tag* record,
                                                     uint16_t request, MDB_aux_info_tag_type* aux) {
  Cache_t* const c = tCachePtr;
  if (c == nullptr) [[unlikely]] return NextOther(area, record, request, aux);
  if (area == nullptr) [[unlikely]] return NextOther(area, record, request, aux);
  if (record == nullptr) [[unlikely]] return NextOther(area, record, request, aux);
  if (request == c->fastRequest && area->area_filter.empty() && SamePlaceWide(c->fastImage, c->passBoxes, area))
      [[likely]] {
    uint64_t const* const kept = c->walkNext;
    if (HeldVertexBytes(record) == KeptVertexBytes(kept)) [[likely]] return ServeLeafWide(*c, area, record, aux, kept);
  }
  return NextOther(area, record, request, aux);
}

}  // namespace
}  // namespace mdb_kept_areas

// Chooses the common step's form once, when the program loads (an ifunc: the call goes
// straight to the chosen one). It runs while the loader relocates the program, before any
// sanitizer's run time is ready: nothing in it is instrumented.
extern "C" {
using MdbKeptNext_t = unsigned (*)(MDB_work_area_tag_type*, mdb_ual_type_tag*, uint16_t, MDB_aux_info_tag_type*);
[[gnu::used, gnu::no_sanitize_address, gnu::no_sanitize_thread, gnu::no_sanitize_undefined, gnu::no_stack_protector,
  gnu::no_instrument_function]] MdbKeptNext_t mdb_kept_areas_choose_next() {
  __builtin_cpu_init();
  bool const wide = MDB_KEPT_WIDE_CPU();
  return wide ? &mdb_kept_areas::WideNext : &mdb_kept_areas_plain_next;
}
}

unsigned MDB_get_nxt_area(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                          MDB_aux_info_tag_type* aux) __attribute__((ifunc("mdb_kept_areas_choose_next")));
#else
unsigned MDB_get_nxt_area(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                          MDB_aux_info_tag_type* aux) {
  return mdb_kept_areas_plain_next(area, record, request, aux);
}
#endif

void mdb_kept_areas_unkept_read() {
  using namespace mdb_kept_areas;
  if (tCachePtr != nullptr) tCachePtr->armed = false;
}

void mdb_kept_areas_check(MDB_work_area_tag_type* area) {
  using namespace mdb_kept_areas;
  if (area == nullptr || area->kept_areas_id == 0) return;
  Cache_t& c = TheCache();
  for (Owner_t& o : c.owners) {
    if (o.id != area->kept_areas_id) continue;
    Print_t now;
    Take(&now, area);
    if (std::memcmp(&now, &o.print, sizeof now) != 0) {
      c.NoCurrent();
      o.Forget();
      o.print = now;
      o.spans.assign(std::size_t{area->subdiv_cnt} + 1, Span_t{});
    }
    return;
  }
}

void mdb_kept_areas_drop(MDB_work_area_tag_type* area) {
  using namespace mdb_kept_areas;
  if (area == nullptr || area->kept_areas_id == 0) return;
  Cache_t& c = TheCache();
  for (std::size_t k = 0; k < c.owners.size(); ++k) {
    if (c.owners[k].id != area->kept_areas_id) continue;
    c.owners.erase(c.owners.begin() + static_cast<std::ptrdiff_t>(k));
    c.NoCurrent();
    c.last = 0;
    break;
  }
  if (c.owners.empty()) c.Clear();
  area->kept_areas_id = 0;
}

bool mdb_kept_areas_wide_step(bool wide) {
  using namespace mdb_kept_areas;
  Cache_t& c = TheCache();
  bool const previous = c.wideStep;
  c.wideStep = wide && KeptWide();
  return previous;
}

std::size_t mdb_kept_areas_budget(std::size_t bytes) {
  using namespace mdb_kept_areas;
  Cache_t& c = TheCache();
  std::size_t const previous = c.budget;
  if (bytes < previous) c.Clear();
  c.budget = bytes;
  return previous;
}

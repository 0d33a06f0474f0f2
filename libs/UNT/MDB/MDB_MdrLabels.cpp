#include "MDB_MdrLabels.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_Huffman.h"
#include "MDB_Labels.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrRecordLayout.h"
#include "MDB_MdrRecords.h"
#include "MDB_PlaceRecords.h"
#include "MDB_Search.h"
#include "MDB_Text.h"

namespace mdb_mdr_labels {

// A Huffman-coded label never takes more than this many bytes of the label area.
constexpr uint32_t kMaxCoded = 151;

// A text's length and whether it holds no byte below 32 and no 127 (nothing for the
// control clean-up and the label options' markers) and only ASCII.
struct TextScan_t {
  uint32_t len = 0;
  bool plain = true;
  bool ascii = true;
};

TextScan_t Scan(char const* text) {
  TextScan_t t;
  t.len = static_cast<uint32_t>(std::strlen(text));
  auto const* p = reinterpret_cast<uint8_t const*>(text);
  // Eight bytes at a time: a byte of the word below 0x20 or equal to 0x7F, or with its top
  // bit set, leaves its top bit in the masks (exact for whether any byte does).
  constexpr uint64_t kOnes = 0x0101010101010101u, kTops = 0x8080808080808080u;
  uint64_t control = 0, high = 0;
  uint32_t i = 0;
  for (; i + 8 <= t.len; i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, p + i, sizeof w);
    uint64_t const del = w ^ (kOnes * 0x7F);
    control |= ((w - kOnes * 0x20) & ~w) | ((del - kOnes) & ~del);
    high |= w;
  }
  uint8_t tail = 0, tailHigh = 0;
  for (; i < t.len; ++i) {
    tail |= static_cast<uint8_t>((p[i] < 0x20) | (p[i] == 0x7F));
    tailHigh |= p[i];
  }
  t.plain = (control & kTops) == 0 && tail == 0;
  t.ascii = (high & kTops) == 0 && tailHigh < 0x80;
  return t;
}

// Bytes 8 to 26 and 127 of a name become spaces; characters of more than one byte (in a
// double-byte or UTF-8 sort order) are left as they are.
void CleanControls(MDB_srt_wa_tag_type* sort, char* text) {
  char* p = text;
  while (*p != 0) {
    char* next = sort->file != nullptr ? const_cast<char*>(mdb_skip_chars(sort, p, 1)) : p + 1;
    if (next == p) break;
    auto const b = static_cast<uint8_t>(*p);
    if (next == p + 1 && ((b >= 8 && b <= 26) || b == 127)) *p = ' ';
    p = next;
  }
}

unsigned ReadPlain(MDB_mdr_work_area_type* wa, uint32_t offset, char* text, uint32_t size) {
  if (offset >= wa->lbl.sz) return MDB_FAIL;
  uint32_t const n = wa->lbl.sz - offset < size ? wa->lbl.sz - offset : size;
  if (unsigned const s = mdb_mdr_read_text(wa, uint64_t{wa->lbl.ofs} + offset, text, n)) return s;
  text[n - 1] = 0;
  return MDB_OK;
}

unsigned ReadCoded(MDB_mdr_work_area_type* wa, uint32_t offset, char* text, uint32_t size) {
  if (offset >= wa->lbl.sz || wa->huff_buf == nullptr || wa->huff.cnt == 0) return MDB_FAIL;
  MDB_huffman_tbl_type table;
  uint64_t const bytes = uint64_t{wa->huff.cnt} * wa->huff.rec_sz;
  if (bytes >= 65536 || mdb_huffman_tbl_from_record(wa->huff_buf, static_cast<uint32_t>(bytes), &table) != MDB_OK) {
    return MDB_FAIL;
  }
  uint32_t n = wa->lbl.sz - offset;
  if (size < n) n = size;
  if (kMaxCoded < n) n = kMaxCoded;
  uint8_t coded[kMaxCoded + 1] = {};
  if (unsigned const s = mdb_mdr_read(wa, uint64_t{wa->lbl.ofs} + offset, coded, n)) return s;
  std::memset(text, 0, size);
  int32_t const got = mdb_unpack_huffman(reinterpret_cast<uint8_t*>(text), -static_cast<int32_t>(size), &table, coded,
                                         n, nullptr, nullptr, nullptr);
  if (got < 0) return MDB_FAIL;
  text[size - 1] = 0;
  return MDB_OK;
}

// The text of an index label in the index's code page, cleaned, with the base-character
// option applied.
// *scan (when given) the scan of the text returned, for a caller that does not change it.
unsigned IndexText(MDB_mdr_work_area_type* wa, uint32_t offset, char* text, uint32_t size, uint32_t options,
                   TextScan_t* scan = nullptr) {
  if (text == nullptr || size == 0) return MDB_FAIL;
  text[0] = 0;
  if (offset == kMdbMdrNoLabel) return MDB_NONE;
  unsigned status = MDB_FAIL;
  switch (wa->lbl.extra[0]) {
    case 0: status = ReadPlain(wa, offset, text, size); break;
    case 1: status = ReadCoded(wa, offset, text, size); break;
    default: return MDB_FAIL;
  }
  if (status != MDB_OK) {
    text[0] = 0;
    return status;
  }
  // Most names hold no control byte at all: then the clean-up has nothing to do.
  TextScan_t t = Scan(text);
  if (!t.plain) CleanControls(&wa->srt, text);
  if ((options & MDB_MDR_LBL_BASE_CHARS) && wa->srt.file != nullptr && (wa->srt.tbl_flags & 0x1C) == 0) {
    for (char* p = text; *p != 0; ++p) *p = static_cast<char>(MDB_chr_get_base_char(&wa->srt, static_cast<uint8_t>(*p)));
    t.plain = false;  // scanned again when needed
  }
  if (scan != nullptr) *scan = t;
  return MDB_OK;
}

// ASCII text of a code page whose first 128 characters are ASCII widened in place, as
// mdb_cnvt_str_to_sys_frmt widens it: the characters that fit before a wide terminator,
// the rest of the buffer zeroed.
void WidenAscii(char* text, uint32_t size, uint32_t len) {
  uint32_t const room = size / sizeof(wchar_t);
  uint32_t const n = room == 0 ? 0 : (len < room - 1 ? len : room - 1);
  auto* bytes = reinterpret_cast<uint8_t*>(text);
  constexpr uint32_t kShort = 64;
  if (n <= kShort) {
    if (size <= kShort * sizeof(wchar_t)) {
      // The whole buffer at once, zeros included.
      wchar_t wide[kShort] = {};
      for (uint32_t i = 0; i < n; ++i) wide[i] = bytes[i];
      std::memcpy(bytes, wide, size);
      return;
    }
    wchar_t wide[kShort];
    for (uint32_t i = 0; i < n; ++i) wide[i] = bytes[i];
    std::memcpy(bytes, wide, n * sizeof(wchar_t));
  } else {
    // From the end: wide character i covers bytes 4i to 4i + 3, never a byte before i.
    for (uint32_t i = n; i-- > 0;) {
      wchar_t const c = bytes[i];
      std::memcpy(bytes + i * sizeof(wchar_t), &c, sizeof(wchar_t));
    }
  }
  std::memset(bytes + n * sizeof(wchar_t), 0, size - n * sizeof(wchar_t));
}

// Whether the label options change a text without codes (no byte below 32): only these of
// mdb_lbl_apply_options's steps act on such a text (the separator, shield and short-form
// steps find nothing in it).
bool OptionsChangePlainText(uint32_t flags) {
  if ((flags & MDB_LBL_BOTH_PARTS) == 0 && (flags & MDB_LBL_SECOND_ONLY)) return true;
  if (flags & (MDB_LBL_ELEVATION | MDB_LBL_DEPTH)) return true;
  return (flags & MDB_LBL_SHORT) == 0 && (flags & MDB_LBL_AFTER_SHORT);
}

// The label options, then (unless the caller keeps the code page) the wide form. A text free
// of control bytes is what most options would leave.
// known: the scan of the text as it stands, when the caller has one whose text is plain.
void Finish(MDB_mdr_work_area_type* wa, char* text, uint32_t size, uint32_t options,
            TextScan_t const* known = nullptr) {
  uint32_t const flags = options & ~(MDB_MDR_LBL_BASE_CHARS | MDB_MDR_LBL_NO_CONVERSION);
  text[size - 1] = 0;
  TextScan_t t = known != nullptr && known->plain ? *known : Scan(text);
  if (!t.plain || OptionsChangePlainText(flags)) {
    mdb_lbl_apply_options(&wa->srt, text, size, flags);
    t = Scan(text);
  }
  if ((options & MDB_MDR_LBL_NO_CONVERSION) != 0) return;
  if (t.ascii && (wa->code_page == 1252 || wa->code_page == 65001)) {
    WidenAscii(text, size, t.len);
  } else {
    mdb_cnvt_str_to_sys_frmt(text, size, wa->code_page);
  }
}

// Only the wide form (unless the caller keeps the code page) of a text whose label options
// were applied already.
void ConvertOnly(MDB_mdr_work_area_type* wa, char* text, uint32_t size, uint32_t options) {
  text[size - 1] = 0;
  if ((options & MDB_MDR_LBL_NO_CONVERSION) != 0) return;
  TextScan_t const t = Scan(text);
  if (t.ascii && (wa->code_page == 1252 || wa->code_page == 65001)) {
    WidenAscii(text, size, t.len);
  } else {
    mdb_cnvt_str_to_sys_frmt(text, size, wa->code_page);
  }
}

// Whether a byte is printable ASCII (32 to 126): nothing for the control clean-up, the label
// options or the conversion beyond its widening.
inline bool PrintableAscii(uint8_t b) { return static_cast<uint8_t>(b - 0x20) < 0x5F; }

// Whether names read under the options may be widened straight from the read block: a plain
// label area, a code page whose first 128 characters are ASCII, neither the base-character
// nor the no-conversion option and no label option that acts on a text without codes. These
// checks do not depend on the name: decided once and kept in the work area under the values
// they depend on, so that a name read compares its key and tests one flag.
// Under the no-conversion option (the product's map directory reads names so, converting
// them itself) a printable name is copied as it lies, in any code page: kept as mode 2.
constexpr uint8_t kNameWide = 1, kNameBytes = 2;
[[gnu::noinline]] uint8_t NamePathDecide(MDB_mdr_work_area_type* wa, uint32_t options);
[[gnu::always_inline]] inline uint8_t NamePathFast(MDB_mdr_work_area_type* wa, uint32_t options) {
  mdb_mdr_name_path_type const& np = wa->name_path;
  if (np.ready && np.options == options && np.coding == wa->lbl.extra[0] && np.code_page == wa->code_page) {
    return np.fast;
  }
  return NamePathDecide(wa, options);
}

// The decision of NamePathFast made again and kept under its key.
uint8_t NamePathDecide(MDB_mdr_work_area_type* wa, uint32_t options) {
  mdb_mdr_name_path_type& np = wa->name_path;
  np.options = options, np.coding = wa->lbl.extra[0], np.code_page = wa->code_page, np.ready = 1;
  uint32_t const flags = options & ~MDB_MDR_LBL_NO_CONVERSION;
  bool const plain = wa->lbl.extra[0] == 0 && (options & MDB_MDR_LBL_BASE_CHARS) == 0 && !OptionsChangePlainText(flags);
  np.fast = !plain                                      ? 0
            : (options & MDB_MDR_LBL_NO_CONVERSION) != 0 ? kNameBytes
            : wa->code_page == 1252 || wa->code_page == 65001 ? kNameWide
                                                              : 0;
  return np.fast;
}

// The block and the position in it of bytes mdb_mdr_peek handed out, when they lie in the work
// area's blocks; false for bytes of a region held in memory, which lie elsewhere.
inline bool NameInBlocks(mdb_mdr_read_buf_type const& b, uint8_t const* q, uint32_t& k, uint32_t& pos) {
  auto const first = reinterpret_cast<std::uintptr_t>(&b.data[0][0]);
  auto const from = reinterpret_cast<std::uintptr_t>(q) - first;
  if (from >= sizeof b.data) return false;
  k = static_cast<uint32_t>(from / mdb_mdr_read_buf_type::kBlockSize);
  pos = static_cast<uint32_t>(from % mdb_mdr_read_buf_type::kBlockSize);
  return true;
}

// How far the widening of a name got in one window of the file's bytes.
enum class NameStep_t {
  kDone,     // the name ended: written (the chunks: the whole buffer, the bytes: up to its length)
  kGeneral,  // a byte outside the printable range: the general path decides
  kOn,       // the bytes held ran out (or the chunks stopped) before the name's end
};

// The name's bytes from byte o on (the bytes before it printable and widened as far as they
// fit), from p (the byte at o; avail bytes of the file held from there), byte by byte: *o
// advanced over the bytes taken (to the name's length when kDone).
inline NameStep_t NamePiece(uint8_t const* p, uint32_t avail, char* text, uint32_t limit, uint32_t fit, uint32_t* o) {
  uint32_t const at = *o;
  uint32_t const held = avail < limit + 1 - at ? avail : limit + 1 - at;
  uint32_t const bound = held < limit - at ? held : limit - at;
  uint32_t len = 0;
  for (; len < bound && p[len] != 0; ++len) {
    if (!PrintableAscii(p[len])) return NameStep_t::kGeneral;
  }
  uint32_t const n = at + len < fit ? len : (fit > at ? fit - at : 0);
  for (uint32_t c = 0; c < n; ++c) {
    wchar_t const w = p[c];
    std::memcpy(text + (at + c) * sizeof(wchar_t), &w, sizeof w);
  }
  *o = at + len;
  // The piece ended at the window's end before the name did (or at the byte the cut
  // replaces, which the general read reads all the same, failing past the file's end).
  return len == held ? NameStep_t::kOn : NameStep_t::kDone;
}

// The rest of the caller's buffer zeroed after the characters of a name of length o (without
// zero, only the wide terminator written: the reads of a record with its name leave the rest).
inline void ZeroAfterName(char* text, uint32_t size, uint32_t o, uint32_t fit, bool zero = true) {
  uint32_t const n = o < fit ? o : fit;
  if (!zero) {
    wchar_t const end = 0;
    std::memcpy(text + n * sizeof(wchar_t), &end, sizeof end);
    return;
  }
  std::memset(text + n * sizeof(wchar_t), 0, size - n * sizeof(wchar_t));
}

// The part of FastIndexName after its first chunks: the name from byte o on, in the block k
// from its byte pos on, byte by byte to the block's end and on in the blocks that hold the
// next bytes. The same result.
[[gnu::noinline]] bool FastIndexNameRest(MDB_mdr_work_area_type* wa, uint32_t at, uint32_t o, uint32_t k,
                                         uint32_t pos, char* text, uint32_t size, uint32_t limit, uint32_t fit,
                                         bool zero) {
  using Buffer_t = mdb_mdr_read_buf_type;
  Buffer_t& b = wa->read_buf;
  for (;;) {
    NameStep_t const step = NamePiece(b.data[k] + pos, b.count[k] - pos, text, limit, fit, &o);
    if (step == NameStep_t::kGeneral) return false;
    if (step == NameStep_t::kDone) break;
    // The next block's bytes.
    uint8_t const* q = nullptr;
    if (mdb_mdr_peek(wa, uint64_t{at} + o, 1, &q) == 0 || !NameInBlocks(b, q, k, pos)) return false;
    wa->name_path.block = k;
  }
  ZeroAfterName(text, size, o, fit, zero);
  b.stream_next = at + o + 1;
  return true;
}

// The name's first bytes from p (its start; avail bytes of the file held there, room bytes of
// storage readable from p), sixteen at a time while the storage holds them and their wide
// characters lie before the terminator's place: the lanes that are printable (b - 32 at most
// 94) and before the bound (the bytes held, the limit) in a mask; a whole chunk is widened and
// stored; the first lane that is not ends the name when it is the terminator or the bound,
// and the chunk is stored with the lanes from there on zero, the rest of the buffer zeroed
// (kDone, *o the name's length). kOn: *o the bytes taken, the rest to go byte by byte.
// Without zeroRest only the name and its wide terminator are written: the lanes of the chunk
// after it hold what lies there, the rest of the buffer is left.
[[gnu::always_inline]] inline NameStep_t NameChunks(uint8_t const* p, uint32_t avail, uint32_t room, char* text,
                                                    uint32_t size, uint32_t limit, uint32_t fit, uint32_t* o,
                                                    bool zeroRest = true) {
  uint32_t i = 0;
#if defined(__SSE2__)
  if constexpr (sizeof(wchar_t) == 4) {
    uint32_t const held = avail < limit + 1 ? avail : limit + 1;
    uint32_t const bound = held < limit ? held : limit;
    __m128i const low = _mm_set1_epi8(0x20), top = _mm_set1_epi8(0x5E), zero = _mm_setzero_si128();
    __m128i const lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    auto store = [&](__m128i x, uint32_t at) __attribute__((always_inline)) {
      __m128i const lo = _mm_unpacklo_epi8(x, zero), hi = _mm_unpackhi_epi8(x, zero);
      char* w = text + at * sizeof(wchar_t);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi16(lo, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 16), _mm_unpackhi_epi16(lo, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 32), _mm_unpacklo_epi16(hi, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 48), _mm_unpackhi_epi16(hi, zero));
    };
    auto finish = [&](uint32_t len, uint32_t stored) __attribute__((always_inline)) {
      *o = len;
      // The bytes held ended before the name did, or at the byte the cut replaces.
      if (len == held) return NameStep_t::kOn;
      if (!zeroRest) {
        // The lanes after the name were stored as they lie: the wide terminator over them.
        wchar_t const end = 0;
        std::memcpy(text + len * sizeof(wchar_t), &end, sizeof end);
        return NameStep_t::kDone;
      }
      // The lanes from len on are zero already: the rest of the buffer after them, 64
      // bytes at a time, then what is left.
      uint32_t z = stored * sizeof(wchar_t);
      for (; z + 64 <= size; z += 64) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + z), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + z + 16), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + z + 32), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + z + 48), zero);
      }
      if (z < size) std::memset(text + z, 0, size - z);
      return NameStep_t::kDone;
    };
    // Most names end within their first 32 bytes: those in one step, both halves' lanes in
    // one mask.
    if (32 <= room && 32 <= fit) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
      __m128i y = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + 16));
      __m128i const t = _mm_sub_epi8(x, low), u = _mm_sub_epi8(y, low);
      uint32_t ok = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, top), t))) |
                    (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(u, top), u))) << 16);
      if (bound < 32) ok &= (1u << bound) - 1;
      if (ok != 0xFFFFFFFFu) {
        uint32_t const j = static_cast<uint32_t>(__builtin_ctz(~ok));
        if (j < bound && p[j] != 0) return NameStep_t::kGeneral;
        if (zeroRest) {
          x = _mm_and_si128(x, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(j)), lanes));
          y = _mm_and_si128(y, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(static_cast<int>(j) - 16)), lanes));
        }
        store(x, 0);
        store(y, 16);
        return finish(j, 32);
      }
      store(x, 0);
      store(y, 16);
      i = 32;
    }
    while (i + 16 <= room && i + 16 <= fit) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + i));
      __m128i const t = _mm_sub_epi8(x, low);
      auto ok = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, top), t)));
      uint32_t const end = bound - i;
      if (end < 16) ok &= (1u << end) - 1;
      uint32_t j = 16;
      if (ok != 0xFFFFu) {
        j = static_cast<uint32_t>(__builtin_ctz(~ok));
        if (i + j < bound && p[i + j] != 0) return NameStep_t::kGeneral;
        if (zeroRest) x = _mm_and_si128(x, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(j)), lanes));
      }
      store(x, i);
      if (j < 16) return finish(i + j, i + 16);
      i += 16;
    }
  }
#else
  (void)p, (void)avail, (void)room, (void)text, (void)size, (void)limit, (void)fit, (void)zeroRest;
#endif
  *o = i;
  return NameStep_t::kOn;
}

// A printable name copied as it lies from p (its start; avail bytes of the file held there,
// room bytes of storage readable from p), as ReadPlain and Finish leave it under the
// no-conversion option: its bytes and terminator (the bytes after them left as they are), the
// buffer's byte limit and last byte zero. kOn when the bytes held end before the name does.
[[gnu::always_inline]] inline NameStep_t NameBytes(uint8_t const* p, uint32_t avail, uint32_t room, char* text,
                                                   uint32_t size, uint32_t limit) {
  uint32_t const held = avail < limit + 1 ? avail : limit + 1;
  uint32_t const bound = held < limit ? held : limit;
  uint32_t len = 0;
#if defined(__SSE2__)
  __m128i const low = _mm_set1_epi8(0x20), top = _mm_set1_epi8(0x5E);
  for (; len + 16 <= room && len < bound; len += 16) {
    __m128i const t = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p + len)), low);
    auto ok = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, top), t)));
    if (bound - len < 16) ok &= (1u << (bound - len)) - 1;
    if (ok != 0xFFFFu) {
      len += static_cast<uint32_t>(__builtin_ctz(~ok));
      break;
    }
  }
  if (len > bound) len = bound;
#else
  (void)room;
#endif
  for (; len < bound && p[len] != 0; ++len) {
    if (!PrintableAscii(p[len])) return NameStep_t::kGeneral;
  }
  if (len < bound && p[len] != 0) return NameStep_t::kGeneral;
  if (len == held) return NameStep_t::kOn;
  std::memcpy(text, p, len);
  text[len] = 0;
  text[limit] = 0;
  text[size - 1] = 0;
  return NameStep_t::kDone;
}

// The name from the work area's name window, for names read in the order they lie: a name
// starting where the last one ended fills the window from it on when it lies outside. false
// when the window does not serve the name whole (the blocks' path then reads it afresh).
[[gnu::always_inline]] inline bool StreamName(MDB_mdr_work_area_type* wa, uint32_t at, char* text, uint32_t size,
                                              uint32_t limit, uint32_t fit, bool bytes, bool* general,
                                              bool zero = true) {
  using Buffer_t = mdb_mdr_read_buf_type;
  Buffer_t& b = wa->read_buf;
  uint32_t pos = at - b.stream_start;
  if (pos >= b.stream_count) {
    if (at != b.stream_next || mdb_mdr_stream_fill(wa, at) == 0) return false;
    pos = 0;
  }
  for (;;) {
    uint8_t const* p = b.stream + pos;
    uint32_t const avail = b.stream_count - pos;
    uint32_t o = 0;
    NameStep_t step = NameStep_t::kOn;
    if (bytes) {
      step = NameBytes(p, avail, Buffer_t::kStreamSize - pos, text, size, limit);
      if (step == NameStep_t::kDone) o = static_cast<uint32_t>(strnlen(text, limit));
    } else {
      step = NameChunks(p, avail, Buffer_t::kStreamSize - pos, text, size, limit, fit, &o, zero);
    }
    if (step == NameStep_t::kOn && !bytes) {
      step = NamePiece(p + o, avail - o, text, limit, fit, &o);
      if (step == NameStep_t::kDone) ZeroAfterName(text, size, o, fit, zero);
    }
    if (step == NameStep_t::kDone) {
      b.stream_next = at + o + 1;
      return true;
    }
    if (step == NameStep_t::kGeneral) {
      *general = true;
      return false;
    }
    // The window ended inside the name: once more from the name's start, unless the window
    // started there already or reaches the file's end (the blocks' path knows how such a
    // name ends).
    if (pos == 0 || b.stream_start + b.stream_count >= b.size || mdb_mdr_stream_fill(wa, at) == 0) return false;
    pos = 0;
  }
}

// The wide name of a plain index label straight from the work area's blocks (or its name
// window) into the caller's buffer: the same bytes as IndexText and Finish give (the
// characters that fit before a wide terminator, the rest of the buffer zeroed), for the case
// where those do nothing but copy and widen (NamePathFast) and a name of printable ASCII up
// to its end (its terminator, or the last byte the buffer or the label area takes). A name
// that runs on past a block's end goes on in the block that holds the next bytes. false when
// the case does not apply: the general path then writes the buffer again (bytes of it may
// have been written). Without zero, a wide name's buffer after its terminator is left as it
// was (the lanes of the chunk that holds the terminator after it hold other bytes).
[[gnu::always_inline]] inline bool FastIndexName(MDB_mdr_work_area_type* wa, uint32_t offset, char* text,
                                                 uint32_t size, uint32_t options, bool zero = true) {
  using Buffer_t = mdb_mdr_read_buf_type;
  uint8_t const mode = NamePathFast(wa, options);
  if (mode == 0) return false;
  if (offset == kMdbMdrNoLabel || offset >= wa->lbl.sz || size < sizeof(wchar_t)) return false;
  Buffer_t& b = wa->read_buf;
  if (b.file == nullptr || b.file != wa->file) return false;
  uint64_t const at64 = uint64_t{wa->lbl.ofs} + offset;
  if (at64 > 0x7FFFFFFFu || at64 >= b.size) return false;
  auto const at = static_cast<uint32_t>(at64);
  // The text is at most limit bytes: ReadPlain cuts it there.
  uint32_t const limit = (wa->lbl.sz - offset < size ? wa->lbl.sz - offset : size) - 1;
  uint32_t const fit = size / sizeof(wchar_t) - 1;  // characters before the wide terminator
  bool general = false;
  if (StreamName(wa, at, text, size, limit, fit, mode == kNameBytes, &general, zero)) return true;
  if (general) return false;
  // The block the last name came from, tested in line; else the general lookup.
  uint32_t k = wa->name_path.block;
  uint32_t pos = at - b.start[k];
  if (pos < b.count[k]) {
    b.used[k] = ++b.clock;
  } else {
    // A name in a region held in memory (mdb_mdr_pin) is not in a block: the general path
    // reads it from there.
    uint8_t const* q = nullptr;
    if (mdb_mdr_peek(wa, at, 1, &q) == 0 || !NameInBlocks(b, q, k, pos)) return false;
    wa->name_path.block = k;
  }
  if (mode == kNameBytes) {
    // A name across the block's end takes the general path.
    if (NameBytes(b.data[k] + pos, b.count[k] - pos, Buffer_t::kBlockSize - pos, text, size, limit) !=
        NameStep_t::kDone) {
      return false;
    }
    b.stream_next = at + static_cast<uint32_t>(strnlen(text, limit)) + 1;
    return true;
  }
  uint32_t o = 0;
  NameStep_t const step =
      NameChunks(b.data[k] + pos, b.count[k] - pos, Buffer_t::kBlockSize - pos, text, size, limit, fit, &o, zero);
  if (step == NameStep_t::kGeneral) return false;
  if (step == NameStep_t::kDone) {
    b.stream_next = at + o + 1;
    return true;
  }
  return FastIndexNameRest(wa, at, o, k, pos + o, text, size, limit, fit, zero);
}

// An index label by the general steps: read, cleaned, the options, the wide form.
unsigned GeneralIndexName(MDB_mdr_work_area_type* wa, uint32_t offset, char* text, uint32_t size, uint32_t options) {
  TextScan_t scan;
  unsigned const s = IndexText(wa, offset, text, size, options, &scan);
  if (s == MDB_OK) Finish(wa, text, size, options, &scan);
  return s;
}

// Releases the index's current tile when the read of a map label ends, also by an
// exception out of the tile.
struct TileLoan_t {
  MDB_mdr_work_area_type* wa;
  uint32_t map;
  ~TileLoan_t() { MDB_mdr_rel_usr_data(wa, map); }
};

// The name of a map label: the tile of the map number is loaded into the work area, its
// label read (a label reference: kind 5; a postal code number within the map: kind 6) with
// the label options, and the tile released.
unsigned MapLabel(MDB_mdr_work_area_type* wa, uint32_t map, uint8_t kind, uint32_t value, char* text, uint32_t size,
                  uint32_t options) {
  text[0] = 0;
  if (unsigned const s = MDB_mdr_load_usr_data(wa, map, 0)) return s;
  TileLoan_t const loan{wa, map};
  auto* tile = static_cast<MDB_work_area_tag_type*>(wa->cur_map);
  if (tile == nullptr) return MDB_FAIL;
  unsigned const status = MDB_get_lbl_id_ex(tile, &value, kind, text, size, options, nullptr);
  if (status != MDB_OK) text[0] = 0;
  return status;
}

// A map label reference: bit 31 marks a label offset (the rest of the value), else the low
// 22 bits are the label number.
unsigned MapLabel(MDB_mdr_work_area_type* wa, MDB_mdr_tmap_lbl_info_type const& ref, char* text, uint32_t size,
                  uint32_t options) {
  uint32_t const reference = (ref.lbl & 0x80000000u) ? (ref.lbl & 0x7FFFFFFFu) : (ref.lbl & 0x3FFFFFu);
  return MapLabel(wa, ref.map, 5, reference, text, size, options);
}

// The labels of a map's region or country number (bit 0x4000: a country) from the tile's
// own state and country records.
unsigned TileRegion(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t reference, uint32_t* region_lbl,
                    uint32_t* country_lbl) {
  if (unsigned const s = MDB_mdr_load_usr_data(wa, map, 0)) return s;
  TileLoan_t const loan{wa, map};
  auto* tile = static_cast<MDB_work_area_tag_type*>(wa->cur_map);
  if (tile == nullptr) return MDB_FAIL;
  uint32_t region = 0, country = 0;
  unsigned const status = mdb_get_st_cntry(tile, reference, &country, &region);
  if (status != MDB_OK) return status;
  if (region_lbl != nullptr) *region_lbl = region;
  if (country_lbl != nullptr) *country_lbl = country;
  return MDB_OK;
}

// The labels of the city of a tile's city number, its region and its country, from the
// tile's city information.
unsigned TileCity(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t number, uint32_t* city_lbl, uint32_t* state_lbl,
                  uint32_t* country_lbl) {
  if (unsigned const s = MDB_mdr_load_usr_data(wa, map, 0)) return s;
  TileLoan_t const loan{wa, map};
  auto* tile = static_cast<MDB_work_area_tag_type*>(wa->cur_map);
  if (tile == nullptr) return MDB_FAIL;
  MDB_ucity_type city;
  city.city = number;
  if (unsigned const s = MDB_get_city_info(tile, &city, false)) return s;
  *city_lbl = city.lbl;
  *state_lbl = city.state_lbl;
  *country_lbl = city.cntry_lbl;
  return MDB_OK;
}

// *scan (when given) the scan of the text returned, or a scan that is not plain when the
// text was not scanned as it stands.
// *from_tile (when given) whether the name came from the map tile, which applied the label
// options to it already.
unsigned Street(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type const* street, bool prefixed, char* text,
                uint32_t size, uint32_t options, TextScan_t* scan = nullptr, bool* from_tile = nullptr) {
  unsigned status = MDB_OK;
  TextScan_t unknown;
  unknown.plain = false;
  if (scan == nullptr) scan = &unknown;
  *scan = unknown;
  if (wa->street.flags & 1) {
    status = IndexText(wa, street->lbl, text, size, options, scan);
  } else {
    // The label field's bits 22 and 23 are flags (bit 23: a run of one name starts here),
    // not part of the map label offset.
    status = MapLabel(wa, {street->map, (street->map_lbl & 0x3FFFFFu) | 0x80000000u}, text, size, options);
    if (from_tile != nullptr) *from_tile = true;
  }
  if (status != MDB_OK) return status;
  uint32_t const p = street->byte;
  if (prefixed && (options & MDB_MDR_LBL_DROP_PREFIX)) {
    if (p > size) return MDB_FAIL;
    if (p != 0) {
      *scan = unknown;
      uint32_t const len = static_cast<uint32_t>(strnlen(text, size));
      uint32_t const cut = p < len ? p : len;
      std::memmove(text, text + cut, len - cut + 1);
    }
  } else if (options & MDB_MDR_LBL_BEFORE_MARKER) {
    *scan = unknown;
    if (prefixed && p > size) return MDB_FAIL;
    uint32_t end = 0;
    uint32_t const len = static_cast<uint32_t>(strnlen(text, size));
    for (uint32_t i = 0; i < len; ++i) {
      if (text[i] == 0x1E) {
        text[i] = ' ';
        end = i + 1;
        break;
      }
      if (text[i] == 0x1B) {
        std::memmove(text + i, text + i + 1, len - i);
        end = i;
        break;
      }
    }
    if (prefixed) {
      if (end + p >= size) return MDB_FAIL;
      end += p;
    }
    if (end < size) text[end] = 0;
  }
  return MDB_OK;
}

struct TableSearch_t {
  MDB_mdr_work_area_type* wa;
  bool state;
  uint32_t map, number;
  unsigned status;
  uint32_t lbl, country;
};

mdb_bscf_rslt_type TableCompare(void* context, int32_t index) {
  auto* t = static_cast<TableSearch_t*>(context);
  uint32_t map = 0, number = 0;
  if (t->state) {
    MDB_mdr_ustate_type r;
    t->status = MDB_mdr_get_state(t->wa, &r, static_cast<uint32_t>(index) + 1);
    map = r.map, number = r.number, t->lbl = r.lbl, t->country = r.country;
  } else {
    MDB_mdr_ucountry_type r;
    t->status = MDB_mdr_get_country(t->wa, &r, static_cast<uint32_t>(index) + 1);
    map = r.map, number = r.number, t->lbl = r.lbl;
  }
  if (t->status != MDB_OK) return MDB_BSCF_FAIL;
  if (t->map != map) return t->map < map ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
  if (t->number != number) return t->number < number ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
  return MDB_BSCF_MATCH;
}

unsigned FindInTable(MDB_mdr_work_area_type* wa, bool state, uint32_t map, uint32_t number, TableSearch_t* t) {
  mdb_mdr_tbl_type const& table = state ? wa->state : wa->cntry;
  if (wa->lbl.sz == 0 || table.cnt == 0) return MDB_FAIL;
  if (table.cnt > 0x7FFFFFFFu) return MDB_FAIL;
  *t = TableSearch_t{wa, state, map, number, MDB_OK, 0, 0};
  int32_t index = 0;
  int32_t const matches = mdb_binary_search(&TableCompare, t, 0, static_cast<int32_t>(table.cnt) - 1, &index);
  if (t->status != MDB_OK) return t->status;
  if (matches <= 0) return MDB_NONE;
  // Read the match again: the last probe need not have been it.
  t->status = MDB_OK;
  TableCompare(t, index);
  return t->status;
}

}  // namespace mdb_mdr_labels


unsigned get_mdr_lbl(MDB_mdr_work_area_type* wa, uint32_t offset, char* text, uint32_t size, uint32_t options) {
  using namespace mdb_mdr_labels;
  if (wa == nullptr) return MDB_FAIL;
  if (text != nullptr && FastIndexName(wa, offset, text, size, options)) return MDB_OK;
  return GeneralIndexName(wa, offset, text, size, options);
}

namespace mdb_mdr_labels {

// The name of a record of the kind by the general steps (for cities and streets the fast
// path has been tried where it can apply).
[[gnu::noinline]] unsigned LabelOfKind(MDB_mdr_work_area_type* wa, void const* record, uint8_t kind, char* text,
                                       uint32_t size, uint32_t options) {
  text[0] = 0;
  uint32_t const raw = options & ~(MDB_MDR_LBL_DROP_PREFIX | MDB_MDR_LBL_BEFORE_MARKER);
  auto index = [&](uint32_t offset) { return get_mdr_lbl(wa, offset, text, size, raw); };
  auto map = [&](uint32_t m, uint32_t lbl) { return MapLabel(wa, {m, lbl}, text, size, raw); };
  switch (kind) {
    case 0: {
      MDB_mdr_ufeat_type f;
      if (unsigned const s = MDB_mdr_get_feat(wa, &f, *static_cast<uint32_t const*>(record))) return s;
      if (wa->feat.flags & 0x2) return index(f.lbl);
      return map(f.map, (f.map_lbl & 0x80000000u) ? f.map_lbl : (f.map_lbl & 0x3FFFFFu));
    }
    case 1: {
      auto const* c = static_cast<MDB_mdr_ucity_type const*>(record);
      if (wa->city.flags & 0x8) return GeneralIndexName(wa, c->lbl, text, size, raw);
      return map(c->map, c->map_lbl | 0x80000000u);
    }
    case 2:
    case 8: {
      TextScan_t scan;
      bool from_tile = false;
      unsigned const s =
          Street(wa, static_cast<MDB_mdr_ustreet_type const*>(record), kind == 8, text, size,
                 options | MDB_MDR_LBL_NO_CONVERSION, &scan, &from_tile);
      // The tile applied the label options to its name: only converted here.
      if (s == MDB_OK && from_tile) ConvertOnly(wa, text, size, raw);
      if (s == MDB_OK && !from_tile) Finish(wa, text, size, raw, &scan);
      return s;
    }
    case 3: {
      auto const* p = static_cast<MDB_mdr_upcode_type const*>(record);
      if (wa->pcode.flags & 0x4) return index(p->lbl);
      return MapLabel(wa, p->map, 6, p->number, text, size, raw);
    }
    case 4:
      if (wa->lbl.sz == 0) return MDB_FAIL;
      return index(static_cast<MDB_mdr_ucountry_type const*>(record)->lbl);
    case 5:
      if (wa->lbl.sz == 0) return MDB_FAIL;
      return index(static_cast<MDB_mdr_ustate_type const*>(record)->lbl);
    case 6:
      return index(*static_cast<uint32_t const*>(record));
    case 7: {
      auto const* l = static_cast<MDB_mdr_tmap_lbl_info_type const*>(record);
      return map(l->map, l->lbl);
    }
    case 9: {
      auto const* s = static_cast<MDB_mdr_ustate_alpha_spl_type const*>(record);
      if (wa->state_spl.flags & 0x1) return index(s->lbl);
      MDB_mdr_ustate_alpha_type a;
      if (unsigned const st = MDB_mdr_get_state_alpha(wa, &a, s->list)) return st;
      return map(a.map, a.map_lbl | 0x80000000u);
    }
    case 10: {
      auto const* s = static_cast<MDB_mdr_ucntry_alpha_spl_type const*>(record);
      if (wa->cntry_spl.flags & 0x1) return index(s->lbl);
      MDB_mdr_ucntry_alpha_type a;
      if (unsigned const st = MDB_mdr_get_cntry_alpha(wa, &a, s->list)) return st;
      return map(a.map, a.map_lbl | 0x80000000u);
    }
    case 16: {
      auto const* f = static_cast<MDB_mdr_upcode_fndr_type const*>(record);
      if (wa->pcode_fndr.flags & 0x1) return index(f->lbl);
      // The tile's postal-code finder information is not read here.
      return MDB_FAIL;
    }
    default:
      return MDB_FAIL;
  }
}

}  // namespace mdb_mdr_labels

unsigned MDB_mdr_get_lbl(MDB_mdr_work_area_type* wa, void const* record, uint8_t kind, void* buffer, uint32_t size,
                         uint32_t options) {
  using namespace mdb_mdr_labels;
  auto* text = static_cast<char*>(buffer);
  if (wa == nullptr || record == nullptr || text == nullptr || size == 0) return MDB_FAIL;
  uint32_t const raw = options & ~(MDB_MDR_LBL_DROP_PREFIX | MDB_MDR_LBL_BEFORE_MARKER);
  // The city and street lists' case first: an index label's name read whole, widened
  // straight from the read block where nothing else would change it.
  if (kind == 2) {
    if ((wa->street.flags & 1) && (options & MDB_MDR_LBL_BEFORE_MARKER) == 0 &&
        FastIndexName(wa, static_cast<MDB_mdr_ustreet_type const*>(record)->lbl, text, size, raw)) {
      return MDB_OK;
    }
  } else if (kind == 1) {
    if ((wa->city.flags & 0x8) &&
        FastIndexName(wa, static_cast<MDB_mdr_ucity_type const*>(record)->lbl, text, size, raw)) {
      return MDB_OK;
    }
  }
  return LabelOfKind(wa, record, kind, text, size, options);
}

namespace mdb_mdr_labels {

#if defined(__SSE2__)
// The lanes of v that are printable ASCII (32 to 126) as mask bits: b + 0x60 as a signed
// byte is below -33 exactly for those (32 gives -128, 126 gives -34, 127 gives -33; the
// bytes below 32 and from 128 on give -32 and more).
[[gnu::always_inline]] inline uint32_t PrintableLanes(__m128i v) {
  __m128i const shifted = _mm_add_epi8(v, _mm_set1_epi8(0x60));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(-33), shifted)));
}
#endif

// The common case of a name read in order, for the reads of a record with its name: the name
// window holds the name's first 32 bytes and the name ends within them, printable, and the
// buffer takes 32 characters (33 bytes of own text) and the label area 33 bytes from it. Then
// nothing cuts the name, and the first step of StreamName with NameChunks (NameBytes) gives
// its characters and terminator; they are stored here with the lanes after the terminator as
// they lie (the buffer after the name is left). false: the full path decides (the buffer may
// have been written).
// With FileChecked the caller has found the read layer holding the open file's bytes (the
// record window's test) and nothing has changed it since.
template <bool FileChecked = false>
[[gnu::always_inline]] inline bool WindowName32(MDB_mdr_work_area_type* wa, uint32_t offset, char* text,
                                                uint32_t size, uint32_t options) {
#if defined(__SSE2__)
  if constexpr (sizeof(wchar_t) == 4) {
    using Buffer_t = mdb_mdr_read_buf_type;
    uint8_t const mode = NamePathFast(wa, options);
    Buffer_t& b = wa->read_buf;
    // An empty window (count 0) after a close; the window holds the open file's bytes only.
    if (mode == 0 || (!FileChecked && b.file != wa->file)) return false;
    // 33 bytes of the label area from the name's start (in 64 bits: no wrap).
    if (uint64_t{offset} + 33 > wa->lbl.sz) return false;
    if (size < (mode == kNameBytes ? 33u : 33u * sizeof(wchar_t))) return false;
    uint64_t const at = uint64_t{wa->lbl.ofs} + offset;
    // Wraps for a name before the window: beyond its count then. Within it the name lies
    // in the file (below 4 GiB).
    uint64_t const pos = at - b.stream_start;
    if (pos >= b.stream_count || b.stream_count - pos < 32) return false;
    uint8_t const* p = b.stream + pos;
    __m128i const x = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
    __m128i const y = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + 16));
    // The lanes that are printable and those that are the terminator, both from the bytes
    // loaded (no load of the byte found: it would wait on the mask). The name ends within
    // the 32 bytes, printable before its end, when the first lane that is not printable (the
    // lowest clear bit of ok, the one bit ok + 1 keeps below the printable lanes) is a
    // terminator; with every lane printable ok + 1 is 0.
    __m128i const zero = _mm_setzero_si128();
    uint32_t const ok = PrintableLanes(x) | (PrintableLanes(y) << 16);
    uint32_t const nul = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, zero))) |
                         (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(y, zero))) << 16);
    uint32_t const end = (ok + 1u) & nul;
    if (end == 0) return false;
    uint32_t const j = static_cast<uint32_t>(__builtin_ctz(end));
    if (mode == kNameBytes) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text), x);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text + 16), y);
      uint32_t const limit = (wa->lbl.sz - offset < size ? wa->lbl.sz - offset : size) - 1;
      text[j] = 0;
      text[limit] = 0;
      text[size - 1] = 0;
    } else {
      auto store = [&](__m128i v, uint32_t from) __attribute__((always_inline)) {
        __m128i const lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        char* w = text + from * sizeof(wchar_t);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi16(lo, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 16), _mm_unpackhi_epi16(lo, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 32), _mm_unpacklo_epi16(hi, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 48), _mm_unpackhi_epi16(hi, zero));
      };
      store(x, 0);
      store(y, 16);
      // The byte at j is the terminator: its lane is the wide terminator already.
    }
    b.stream_next = static_cast<uint32_t>(at) + j + 1;
    return true;
  }
#endif
  (void)wa, (void)offset, (void)text, (void)size, (void)options;
  return false;
}

// The name of a city (kind 1) or street (kind 2) just read, as MDB_mdr_get_lbl gives it, the
// buffer after the terminator left where the fast path serves.
template <uint8_t Kind, typename Record_t>
[[gnu::always_inline]] inline unsigned NameOfRecord(MDB_mdr_work_area_type* wa, Record_t const* record, char* text,
                                                    uint32_t size, uint32_t options) {
  if (text == nullptr || size == 0) return MDB_FAIL;
  uint32_t const raw = options & ~(MDB_MDR_LBL_DROP_PREFIX | MDB_MDR_LBL_BEFORE_MARKER);
  bool const indexed = Kind == 2 ? (wa->street.flags & 1) != 0 && (options & MDB_MDR_LBL_BEFORE_MARKER) == 0
                                 : (wa->city.flags & 0x8) != 0;
  if (indexed && (WindowName32(wa, record->lbl, text, size, raw) || FastIndexName(wa, record->lbl, text, size, raw, false))) {
    return MDB_OK;
  }
  return LabelOfKind(wa, record, Kind, text, size, options);
}

// The bytes of record n of a table by its kept layout when the record window holds them (the
// in-order case), without a call: nullptr when not (the full path then fills the window or
// reads the blocks). The window holds the file's bytes of the index open now (emptied when an
// index opens and closes), with 8 bytes after it for the loads.
[[gnu::always_inline]] inline uint8_t const* RecordInPlace(MDB_mdr_work_area_type* wa, mdb_mdr_tbl_type const& t,
                                                           mdb_mdr_rec_layout_type const& l, uint32_t n) {
  mdb_mdr_read_buf_type const& b = wa->read_buf;
  // n - 1 wraps for n 0: at or beyond every count then.
  if (n - 1u >= t.cnt || l.bad || b.file != wa->file) return nullptr;
  // Wraps for a record before the window: beyond its count then.
  uint64_t const pos = mdb_mdr_records::RecordAt(t, n) - b.rec_start;
  if (pos >= b.rec_count || b.rec_count - pos < l.size) return nullptr;
  return b.rec + pos;
}

// The full path's look at the record window: the bytes of record n from it, the window filled
// from the record on first when the record starts where the last one read ended (a list read
// in order) or at the window's end; nullptr when the window does not serve it (the blocks
// then do). Notes where the record ends for the next read.
[[gnu::noinline]] uint8_t const* RecordFromWindow(MDB_mdr_work_area_type* wa, mdb_mdr_tbl_type const& t,
                                                  mdb_mdr_rec_layout_type const& l, uint32_t n) {
  mdb_mdr_read_buf_type& b = wa->read_buf;
  if (n == 0 || n > t.cnt || l.bad || b.file == nullptr || b.file != wa->file) return nullptr;
  uint64_t const at = mdb_mdr_records::RecordAt(t, n);
  if (at + t.rec_sz > 0xFFFFFFFFu) return nullptr;
  uint32_t const prior = b.rec_next;
  b.rec_next = static_cast<uint32_t>(at + t.rec_sz);
  uint64_t const pos = at - b.rec_start;
  if (pos < b.rec_count && b.rec_count - pos >= l.size) return b.rec + pos;
  bool const next = at == prior || (b.rec_count != 0 && pos <= b.rec_count);
  if (!next || at + l.size > b.size || mdb_mdr_record_fill(wa, static_cast<uint32_t>(at)) < l.size) return nullptr;
  return b.rec;
}

// A street record and its name in the in-order case whole (the record in its table's last
// block, the name from the window, WindowName32), with no call: false when that case does
// not hold (out and the text may have been written; the full path writes them again).
[[gnu::always_inline]] inline bool StreetNamedInPlace(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out,
                                                      uint32_t n, char* text, uint32_t size, uint32_t options) {
  using namespace mdb_mdr_records;
  Layout_t& l = wa->street_layout;
  uint32_t const f = wa->street.flags;
  if (!l.ready || l.key[0] != f || l.key[1] != wa->map_rnum_sz || l.key[2] != wa->lbl_sz) return false;
  if ((f & 1) == 0 || (options & MDB_MDR_LBL_BEFORE_MARKER) != 0 || text == nullptr) return false;
  uint8_t const* p = RecordInPlace(wa, wa->street, l, n);
  if (p == nullptr) return false;
  StreetFromBytes(wa, l, p, out);
  uint32_t const raw = options & ~(MDB_MDR_LBL_DROP_PREFIX | MDB_MDR_LBL_BEFORE_MARKER);
  return WindowName32<true>(wa, out->lbl, text, size, raw);
}

// The same for a city record (its table's labels in the index: flags 0x8).
[[gnu::always_inline]] inline bool CityNamedInPlace(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* out, uint32_t n,
                                                    char* text, uint32_t size, uint32_t options) {
  using namespace mdb_mdr_records;
  Layout_t& l = wa->city_layout;
  uint32_t const differ = (l.key[0] ^ wa->city.flags) | (l.key[1] ^ wa->map_rnum_sz) | (l.key[2] ^ wa->lbl_sz) |
                          (l.key[3] ^ wa->city.cnt) | (l.key[4] ^ wa->city_lloc.cnt) | (l.key[5] ^ wa->city_lloc.sz) |
                          (l.key[6] ^ wa->state_spl.cnt) | (l.key[7] ^ wa->cntry_spl.cnt) | (l.key[8] ^ wa->adr_fmt.cnt);
  if (!l.ready || differ != 0 || (wa->city.flags & 0x8) == 0 || text == nullptr) return false;
  uint8_t const* p = RecordInPlace(wa, wa->city, l, n);
  if (p == nullptr) return false;
  *out = MDB_mdr_ucity_type{};
  CityFromFields(wa, wa->city.flags, [&](int k) { return Field(l, p, k); }, out);
  uint32_t const raw = options & ~(MDB_MDR_LBL_DROP_PREFIX | MDB_MDR_LBL_BEFORE_MARKER);
  return WindowName32<true>(wa, out->lbl, text, size, raw);
}

// The name of a record read with status s, as the combined reads give it: on a failed
// record its status for both and the text (when it has room) empty.
template <uint8_t Kind, typename Record_t>
unsigned NameAfterRecord(MDB_mdr_work_area_type* wa, Record_t* record, unsigned s, char* text, uint32_t size,
                         uint32_t options, unsigned* name_status) {
  if (s != MDB_OK) {
    if (text != nullptr && size != 0) text[0] = 0;
    *name_status = s;
    return s;
  }
  *name_status = NameOfRecord<Kind>(wa, record, text, size, options);
  return MDB_OK;
}

// The full paths of the reads of a record with its name.
[[gnu::noinline]] unsigned CityNamedGeneral(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* city, uint32_t n,
                                            char* text, uint32_t size, uint32_t options, unsigned* name_status) {
  if (mdb_mdr_records::InRange(wa->city, n)) {
    mdb_mdr_records::Layout_t& l = mdb_mdr_records::CityLayout(wa);
    if (uint8_t const* p = RecordFromWindow(wa, wa->city, l, n)) {
      *city = MDB_mdr_ucity_type{};
      mdb_mdr_records::CityFromFields(wa, wa->city.flags, [&](int k) { return mdb_mdr_records::Field(l, p, k); }, city);
      return NameAfterRecord<1>(wa, city, MDB_OK, text, size, options, name_status);
    }
  }
  return NameAfterRecord<1>(wa, city, mdb_mdr_records::CityByLayout(wa, city, n), text, size, options, name_status);
}

[[gnu::noinline]] unsigned StreetNamedGeneral(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* street, uint32_t n,
                                              char* text, uint32_t size, uint32_t options, unsigned* name_status) {
  if (mdb_mdr_records::InRange(wa->street, n)) {
    mdb_mdr_records::Layout_t& l = mdb_mdr_records::StreetLayout(wa);
    if (uint8_t const* p = RecordFromWindow(wa, wa->street, l, n)) {
      mdb_mdr_records::StreetFromBytes(wa, l, p, street);
      return NameAfterRecord<2>(wa, street, MDB_OK, text, size, options, name_status);
    }
  }
  return NameAfterRecord<2>(wa, street, mdb_mdr_records::StreetByLayout(wa, street, n), text, size, options,
                            name_status);
}

}  // namespace mdb_mdr_labels

unsigned MDB_mdr_get_city_named(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* city, uint32_t n, void* text,
                                uint32_t size, uint32_t options, unsigned* name_status) {
  using namespace mdb_mdr_labels;
  if (wa == nullptr || city == nullptr || name_status == nullptr) return MDB_FAIL;
  if (CityNamedInPlace(wa, city, n, static_cast<char*>(text), size, options)) {
    *name_status = MDB_OK;
    return MDB_OK;
  }
  return CityNamedGeneral(wa, city, n, static_cast<char*>(text), size, options, name_status);
}

unsigned MDB_mdr_get_street_named(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* street, uint32_t n, void* text,
                                  uint32_t size, uint32_t options, unsigned* name_status) {
  using namespace mdb_mdr_labels;
  if (wa == nullptr || street == nullptr || name_status == nullptr) return MDB_FAIL;
  if (StreetNamedInPlace(wa, street, n, static_cast<char*>(text), size, options)) {
    *name_status = MDB_OK;
    return MDB_OK;
  }
  return StreetNamedGeneral(wa, street, n, static_cast<char*>(text), size, options, name_status);
}

unsigned MDB_mdr_get_delims(MDB_mdr_work_area_type* wa, char* text, uint32_t size) {
  using namespace mdb_mdr_labels;
  if (wa == nullptr || text == nullptr) return MDB_FAIL;
  if (wa->delim_ofs == 0) return MDB_NONE;
  for (uint32_t i = 0; i < size; ++i) {
    if (unsigned const s = mdb_mdr_read(wa, uint64_t{wa->delim_ofs} + i, &text[i], 1)) return s;
    if (text[i] == 0) return MDB_OK;
  }
  return MDB_NO_ROOM;
}

unsigned cntry2lbl_id(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t country, uint32_t* lbl) {
  using namespace mdb_mdr_labels;
  *lbl = 0;
  // Without index labels the names live in the map tile.
  if (wa != nullptr && (wa->lbl.sz == 0 || wa->cntry.cnt == 0)) {
    return TileRegion(wa, map, 0x4000 | country, nullptr, lbl);
  }
  TableSearch_t t;
  if (unsigned const s = FindInTable(wa, false, map, country, &t)) return s;
  *lbl = t.lbl;
  return MDB_OK;
}

unsigned state2lbl_id(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t state, uint32_t* lbl, uint32_t* country_lbl) {
  using namespace mdb_mdr_labels;
  *lbl = 0;
  if (country_lbl != nullptr) *country_lbl = 0;
  if (wa != nullptr && (wa->lbl.sz == 0 || wa->state.cnt == 0)) return TileRegion(wa, map, state, lbl, country_lbl);
  TableSearch_t t;
  if (unsigned const s = FindInTable(wa, true, map, state, &t)) return s;
  *lbl = t.lbl;
  if (country_lbl != nullptr && t.country != 0) return cntry2lbl_id(wa, map, t.country, country_lbl);
  return MDB_OK;
}

namespace mdb_mdr_labels {

// The country label of a map for a country spelling: the spelling's country list records
// (ordered by map number) searched for the map, the country number found turned into its
// label. 3 when no record of the spelling belongs to the map.
unsigned FlaggedCityCountry(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t spelling, uint32_t* country_lbl) {
  MDB_mdr_ucntry_alpha_type* list = nullptr;
  uint32_t count = 0;
  if (unsigned const s = mdb_mdr_get_cntry_alpha_range(wa, spelling, &list, &count)) return s;
  uint32_t first = 0, last = 0;
  unsigned const s = mdb_mdr_get_tmap_cntry_ids_for_maps(wa, map, list, count, &first, &last);
  uint32_t const number = s == MDB_OK ? list[first].number : 0;
  std::free(list);
  if (s != MDB_OK) return s;
  return cntry2lbl_id(wa, map, number, country_lbl);
}

}  // namespace mdb_mdr_labels

unsigned MDB_mdr_get_city_st_cntry(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t city, uint32_t* city_lbl,
                                   uint32_t* state_lbl, uint32_t* country_lbl, bool by_city) {
  using namespace mdb_mdr_labels;
  return MDB_mdr_get_city_st_cntry_ex(wa, map, city, city_lbl, state_lbl, country_lbl, by_city, 0);
}

unsigned MDB_mdr_get_city_st_cntry_ex(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t city, uint32_t* city_lbl,
                                      uint32_t* state_lbl, uint32_t* country_lbl, bool by_city, uint32_t) {
  using namespace mdb_mdr_labels;
  if (wa == nullptr || city_lbl == nullptr || state_lbl == nullptr || country_lbl == nullptr) return MDB_FAIL;
  *city_lbl = *state_lbl = *country_lbl = 0;
  auto region = [&](uint32_t m, uint32_t value) -> unsigned {
    if (value & 0x4000) return cntry2lbl_id(wa, m, value & 0x3FFF, country_lbl);
    if (value != 0) return state2lbl_id(wa, m, value, state_lbl, country_lbl);
    return MDB_OK;
  };
  if (!by_city) {
    // A feature's city number: its top bit names an index city (always so when the feature
    // table's flags have 0x10), else the value is a map's region.
    unsigned const width = ((wa->feat.flags >> 2) & 3) + 2;
    // A 5-byte field's top bit lies above the 32-bit value: computed in 64 bits.
    uint64_t const top = uint64_t{1} << (8 * width - 1);
    if ((city & top) == 0 && (wa->feat.flags & 0x10) == 0) return region(map, city);
    city = static_cast<uint32_t>(city & ~top);
  }
  MDB_mdr_ucity_type c;
  if (unsigned const s = MDB_mdr_get_city(wa, &c, city)) return s;
  if ((wa->city.flags & 0x4) && (wa->city.flags & 0x8)) {
    *city_lbl = c.lbl;
    return region(c.map, c.region);
  }
  // A city number with the flag bit: the label is the city record's map label, the region
  // the state of this map that the city's region spelling stands for.
  if (c.flagged) {
    *city_lbl = c.map_lbl & 0x3FFFFFu;
    if ((wa->city.flags & 0x400) == 0 || c.region_spl == 0) return MDB_FAIL;
    // Without state spellings the region spelling is a country spelling: its country list
    // records give the country number of this map.
    if (wa->state_spl.cnt == 0) return FlaggedCityCountry(wa, map, c.region_spl, country_lbl);
    uint32_t first = 0, count = 0, number = 0;
    if (unsigned const s = mdb_mdr_get_state_spell_range(wa, c.region_spl, &first, &count)) return s;
    if (unsigned const s = mdb_mdr_get_tmap_id_for_map(wa, map, first, count, &number, 9, nullptr, nullptr, nullptr))
      return s;
    if (number == 0xFFFFFFFFu) return MDB_NONE;
    return state2lbl_id(wa, map, number, state_lbl, country_lbl);
  }
  // Any other city: the tile's own records.
  return TileCity(wa, map, c.number, city_lbl, state_lbl, country_lbl);
}

#include "MDB_Labels.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "MDB_Areas.h"
#include "MDB_Collation.h"
#include "MDB_Exits.h"
#include "MDB_Fields.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_Huffman.h"
#include "MDB_Lines.h"
#include "MDB_LinkLines.h"
#include "MDB_LocalFields.h"
#include "MDB_NearestLines.h"
#include "MDB_Points.h"
#include "MDB_RoadLabels.h"
#include "MDB_Text.h"
#include "MPL_LabelCallbacks.h"
#include "WIN_Encoding.h"

namespace mdb_labels {
// File-local, so that the decoders inline them.
namespace {

constexpr uint32_t kWorkSize = 152;
constexpr uint32_t kNoRef = 0xFFFFFFFFu;
constexpr uint32_t kDictEntries = 256;

// The 6-bit alphabet: row 0, row 1 (after code 27), row 2 (after code 28), codes 0 to 47.
constexpr uint8_t kSixBit[3][48] = {
    {0x20, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
     0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x00, 0x00, 0x1D, 0x1E, 0x1F,
     0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
    {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
     0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x20,
     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x1B, 0x1C, 0x20, 0x20, 0x20},
    {0x40, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
     0xB0, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F}};

// Two 6-bit codes (12 bits, the first in the high bits) of row 0 that each give a byte (neither a
// shift code, 27 or 28, nor an end mark, 48 and above): the two bytes, the first in the low
// byte; 0 for any other pair (no such code gives a zero byte).
constexpr auto kSixBitPairs = [] {
  std::array<uint16_t, 4096> pairs{};
  for (uint32_t i = 0; i < 4096; ++i) {
    uint32_t const first = i >> 6, second = i & 0x3F;
    auto const plain = [](uint32_t code) { return code < 48 && code != 27 && code != 28; };
    if (plain(first) && plain(second)) pairs[i] = static_cast<uint16_t>(kSixBit[0][first] | kSixBit[0][second] << 8);
  }
  return pairs;
}();

struct Escape_t {
  uint8_t tag;
  uint8_t length;
};

// A decoded label: its text length, the end of its own bytes and the escapes met.
struct Decoded_t {
  uint32_t len = 0;
  uint32_t end = 0;
  Escape_t esc[5] = {};
  uint8_t nesc = 0;
};

bool Hidden(uint8_t b) { return (b >= 0x08 && b <= 0x1A) || b == 0x7F; }

// Whether any of eight bytes is below 0x20 or is 0x7F: the bytes the decoders treat other than
// as plain text (the zero, escapes, codes, hidden bytes). Exact for any bytes (the borrow of a
// byte at or above 0x80 never marks another).
bool PlainEight(uint64_t v) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  uint64_t const del = v ^ (kOnes * 0x7F);
  return (((v - kOnes * 0x20) & ~v) | ((del - kOnes) & ~del)) & kHigh ? false : true;
}

// Whether any of n bytes is a code (1 to 0x1F; the text holds no zero byte): eight bytes at a
// time.
bool HasCodes(char const* p, std::size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::size_t i = 0;
  uint64_t below = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    below |= (v - kOnes * 0x20) & ~v;
  }
  if (below & kHigh) return true;
  for (; i < n; ++i) {
    if (static_cast<uint8_t>(p[i]) < 0x20) return true;
  }
  return false;
}

// One pass over n bytes of a buffer of readable bytes, eight at a time (the last eight of a
// longer text read again where they overlap, a shorter text with spaces after it), or sixteen
// where the buffer allows: whether every byte is plain (PlainEight), and in *high whether any
// is high (in its high bits).
bool PlainPass(char const* p, uint32_t n, uint32_t readable, uint64_t* high) {
#if defined(__SSE2__)
  if (uint64_t{n} + 16 <= readable) {
    // Sixteen bytes at a time straight from the buffer, the bytes past the text left out.
    unsigned marks = 0, any = 0;
    for (uint32_t i = 0; i < n; i += 16) {
      __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + i));
      unsigned const inside = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
      __m128i const low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
      __m128i const del = _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F));
      marks |= static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, del))) & inside;
      any |= static_cast<unsigned>(_mm_movemask_epi8(v)) & inside;
    }
    *high = any != 0 ? 0x8080808080808080ull : 0;
    return marks == 0;
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  // PlainEight's marks of every part ORed, without a branch a part.
  uint64_t any = 0, marks = 0;
  auto const take = [&](uint64_t v) {
    any |= v;
    uint64_t const del = v ^ (kOnes * 0x7F);
    marks |= ((v - kOnes * 0x20) & ~v) | ((del - kOnes) & ~del);
  };
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    take(v);
  }
  if (i < n) {
    char last[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (n >= 8) {
      std::memcpy(last, p + n - 8, 8);
    } else {
      for (uint32_t k = 0; k < n; ++k) last[k] = p[k];
    }
    uint64_t v;
    std::memcpy(&v, last, 8);
    take(v);
  }
  *high = any;
  return (marks & 0x8080808080808080ull) == 0;
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// What a label read knows of the text it leaves: when ascii_plain, the text is len bytes, each
// of them plain (PlainEight) and below 0x80.
struct LabelFacts_t {
  bool ascii_plain = false;
  uint32_t len = 0;
};

// Whether n bytes are all plain in the sense of PlainEight.
bool PlainBytes(char const* p, uint32_t n) {
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    if (!PlainEight(v)) return false;
  }
  for (; i < n; ++i) {
    auto const b = static_cast<uint8_t>(p[i]);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

// A label's bytes: straight in the host's file window when it holds all of them, else
// copied into a fixed buffer when they fit, so that reading one costs no heap block; else
// into a heap buffer.
struct Bytes_t {
  static constexpr uint32_t kFixed = 2048;
  uint8_t fixed[kFixed];
  std::vector<uint8_t> more;
  uint8_t const* p = fixed;
  uint32_t n = 0;
  std::size_t size() const { return n; }
  uint8_t const* data() const { return p; }
  uint8_t operator[](std::size_t i) const { return p[i]; }
};

// Up to need bytes of the file from pos through the host's window (fewer at the file's end):
// 0, or 1 when not one byte could be had.
unsigned Gather(mdb_file_type file, uint32_t pos, uint32_t need, Bytes_t& out) {
  out.n = 0;
  if (mdb_fseek(file, static_cast<int32_t>(pos), 0) == 0xFFFFFFFFu) return MDB_FAIL;
  {
    uint8_t const* p = nullptr;
    uint32_t const n = mdb_get_fbuf(file, &p, nullptr);
    if (n == 0 || p == nullptr) return MDB_FAIL;
    if (n >= need) {
      // Read in place: nothing touches the file until the label is decoded.
      out.p = p;
      out.n = need;
      return MDB_OK;
    }
  }
  uint8_t* to = out.fixed;
  if (need > Bytes_t::kFixed) {
    out.more.resize(need);
    to = out.more.data();
  }
  out.p = to;
  out.n = 0;
  while (out.n < need) {
    if (mdb_fseek(file, static_cast<int32_t>(pos), 0) == 0xFFFFFFFFu) break;
    uint8_t const* p = nullptr;
    uint32_t const n = mdb_get_fbuf(file, &p, nullptr);
    if (n == 0 || p == nullptr) break;
    uint32_t const take = n < need - out.n ? n : need - out.n;
    std::memcpy(to + out.n, p, take);
    out.n += take;
    pos += take;
  }
  return out.n == 0 ? MDB_FAIL : MDB_OK;
}

// Copies of the file pages the last label reads used: labels read one after another mostly lie
// in the page the one before lay in, and are then served from the copy without the file
// layer's seek and page lookup. One copy for labels, one for the words a dictionary label
// names (they lie elsewhere). A copy stands for its file while the handle and the host port's
// count of opens and closes are the same (a handle may stand for another file after them).
struct LabelPage_t {
  static constexpr uint32_t kBytes = 4096;
  mdb_file_type file;
  uint32_t generation;
  uint32_t start;  // the file position of bytes[0]
  uint32_t count;
  uint8_t bytes[kBytes];
};
enum { kLabelPageText = 0, kLabelPageWord = 1, kLabelPages = 2 };

// The work area's page copy of the slot, the copies made on first use and not shared with a
// copy of the work area (null when no memory: the reads then go through the file layer every
// time).
LabelPage_t* LabelPage(MDB_work_area_tag_type* area, int slot) {
  if (area->lbl_buf[2] == nullptr) area->lbl_buf[2] = std::calloc(kLabelPages, sizeof(LabelPage_t));
  auto* const pages = static_cast<LabelPage_t*>(area->lbl_buf[2]);
  return pages == nullptr ? nullptr : pages + slot;
}

// The bytes of the host's window from pos, at most need (the decoders below read a label's
// bytes in order and stop at its end, so they decode a label that ends inside the window
// from those bytes as they would from all it may need): *whole tells whether the window
// held all it may need. 0, or 1 when not one byte could be had. Served from the slot's page
// copy when pos lies in it; else the window is read and the page it lies in copied.
unsigned Window(MDB_work_area_tag_type* area, int slot, mdb_file_type file, uint32_t pos, uint32_t need, Bytes_t& out,
                bool* whole) {
  out.n = 0;
  *whole = false;
  LabelPage_t* const page = LabelPage(area, slot);
  if (page != nullptr && page->file == file && pos - page->start < page->count &&
      page->generation == mdb_file_generation()) {
    uint32_t const in = pos - page->start;
    uint32_t const n = page->count - in;
    out.p = page->bytes + in;
    out.n = n < need ? n : need;
    *whole = n >= need;
    return MDB_OK;
  }
  if (mdb_fseek(file, static_cast<int32_t>(pos), 0) == 0xFFFFFFFFu) return MDB_FAIL;
  uint8_t const* p = nullptr;
  uint32_t back = 0;
  uint32_t const n = mdb_get_fbuf(file, &p, &back);
  if (n == 0 || p == nullptr) return MDB_FAIL;
  out.p = p;
  out.n = n < need ? n : need;
  *whole = n >= need;
  if (page != nullptr) {
    // The window's bytes before pos too, where they fit (a later label may lie before this one).
    uint32_t const before = back == 0 ? 0 : back - 1;
    uint32_t const ahead = n < LabelPage_t::kBytes ? n : LabelPage_t::kBytes;
    uint32_t const keep_before = before < LabelPage_t::kBytes - ahead ? before : LabelPage_t::kBytes - ahead;
    std::memcpy(page->bytes, p - keep_before, keep_before + ahead);
    page->file = file;
    page->generation = mdb_file_generation();
    page->start = pos - keep_before;
    page->count = keep_before + ahead;
  }
  return MDB_OK;
}

unsigned Decode6(Bytes_t const& bytes, char* out, uint32_t cap, Decoded_t& d, uint32_t start) {
  mdb_lbl_6b_ws_type ws;
  ws.data = bytes.data();
  ws.avail = static_cast<uint32_t>(bytes.size());
  ws.out = reinterpret_cast<uint8_t*>(out);
  ws.room = cap;
  bool const done = mdb_unpack_6bit_lbl(&ws);
  d.len = static_cast<uint32_t>(reinterpret_cast<char*>(ws.out) - out);
  out[d.len] = 0;
  d.end = start + (6 * ws.codes + 7) / 8;
  return done ? MDB_OK : MDB_FAIL;
}

unsigned Decode7(Bytes_t const& bytes, char* out, uint32_t cap, Decoded_t& d, uint32_t start) {
  uint32_t i = 0;
  bool done = false;
  while (i < bytes.size()) {
    uint8_t const b = bytes[i];
    if (d.len + 1 >= cap) {
      done = true;
      break;
    }
    uint8_t const c = b & 0x7F;
    out[d.len++] = static_cast<char>((c >= 0x07 && c <= 0x1A) || c == 0x7F ? 0x20 : c);
    ++i;
    if (b & 0x80) {
      done = true;
      break;
    }
  }
  out[d.len] = 0;
  d.end = start + i;
  return done ? MDB_OK : MDB_FAIL;
}

// Encodings 9 and 10 (dbcs: the code page's lead bytes carry their trail byte unchanged).
unsigned Decode8(Bytes_t const& bytes, char* out, uint32_t cap, Decoded_t& d, uint32_t start,
                 uint16_t dbcs_cp) {
  enum { kText, kTag, kLength, kTrail } state = kText;
  uint32_t i = 0;
  unsigned status = MDB_FAIL;
  uint8_t const* const data = bytes.data();
  uint32_t const n = static_cast<uint32_t>(bytes.size());
  for (; i < n; ++i) {
    if (state == kText && dbcs_cp == 0) {
      // A run of plain text bytes in one tight loop, over locals (the text's stores may alias
      // anything); the byte that ends the run is taken by the steps below.
      uint32_t len = d.len;
      // Eight plain bytes at a time while they and the room last (the loop below would copy
      // them as they are).
      while (i + 8 <= n && len + 8 < cap) {
        uint64_t v;
        std::memcpy(&v, data + i, 8);
        if (!PlainEight(v)) break;
        std::memcpy(out + len, &v, 8);
        len += 8;
        i += 8;
      }
      while (i < n && len + 1 < cap) {
        uint8_t const c = data[i];
        if (c == 0 || c == 0x07) break;
        out[len++] = static_cast<char>(Hidden(c) ? 0x20 : c);
        ++i;
      }
      d.len = len;
      if (i == n) break;
    }
    uint8_t const b = data[i];
    if (state == kTag) {
      d.esc[d.nesc - 1] = {b, static_cast<uint8_t>(b >> 6)};
      state = b < 64 ? kLength : kText;
      continue;
    }
    if (state == kLength) {
      d.esc[d.nesc - 1].length = b;
      state = kText;
      continue;
    }
    if (state == kTrail) {
      if (d.len + 1 >= cap) {
        status = MDB_OK;
        break;
      }
      out[d.len++] = static_cast<char>(b);
      state = kText;
      continue;
    }
    if (b == 0) {
      ++i;
      status = MDB_OK;
      break;
    }
    if (b == 0x07) {
      if (d.nesc == 2) {
        ++i;
        status = MDB_NO_ROOM;
        break;
      }
      ++d.nesc;
      state = kTag;
      continue;
    }
    if (d.len + 1 >= cap) {
      status = MDB_OK;
      break;
    }
    out[d.len++] = static_cast<char>(Hidden(b) ? 0x20 : b);
    if (dbcs_cp != 0 && mdb_is_dbcs_lead(dbcs_cp, b)) state = kTrail;
  }
  out[d.len] = 0;
  d.end = start + i;
  return status;
}

// The label table's group table (made with the table, kept in the work area until the tile
// closes).
uint32_t const* LabelGroups(MDB_work_area_tag_type const* area) { return static_cast<uint32_t const*>(area->lbl_buf[1]); }

// Huffman-decodes the label at pos into out (cap bytes, terminated): the text's length,
// bits (when given) the code bits it took. 1 when nothing was decoded or the table is bad.
unsigned DecodeHuffmanAt(MDB_work_area_tag_type* area, int slot, mdb_file_type file, uint32_t pos,
                         MDB_huffman_tbl_type const* table, char* out, uint32_t cap, uint32_t* len, uint32_t* bits,
                         bool spare = false) {
  // spare: the bytes of out past the text may be overwritten.
  auto const unpack = [spare](uint32_t const* groups, MDB_huffman_tbl_type const* t, uint8_t* to, uint32_t room,
                              uint8_t const* from, uint32_t n, uint32_t* used) {
    return spare ? mdb_unpack_huffman_grouped_spare(groups, t, to, room, from, n, used)
                 : mdb_unpack_huffman_grouped(groups, t, to, room, from, n, used);
  };
  *len = 0;
  if (cap == 0) return MDB_FAIL;
  out[0] = 0;
  if (cap == 1) return MDB_OK;
  Bytes_t bytes;
  // Every output byte takes at most max_len bits.
  uint32_t const need = (cap * uint32_t{table->max_len} + 7) / 8 + 4;
  // From the host's window first: a code is taken only when all its bits are there, so a label
  // whose codes end inside the window (its zero byte, or the buffer full) decodes from it as
  // from all the bytes it may need; any other is decoded again from those, gathered.
  bool whole = false;
  if (unsigned const s = Window(area, slot, file, pos, need, bytes, &whole)) return s;
  uint32_t used = 0;
  // The table is the work area's label table (8-bit symbols), with its code table.
  int32_t n = unpack(LabelGroups(area), table, reinterpret_cast<uint8_t*>(out), cap - 1, bytes.data(),
                     static_cast<uint32_t>(bytes.size()), &used);
  bool const ended = n > 0 && (out[n - 1] == 0 || static_cast<uint32_t>(n) >= cap - 1);
  if (!whole && !ended) {
    if (unsigned const s = Gather(file, pos, need, bytes)) return s;
    used = 0;
    n = unpack(LabelGroups(area), table, reinterpret_cast<uint8_t*>(out), cap - 1, bytes.data(),
               static_cast<uint32_t>(bytes.size()), &used);
  }
  if (n <= 0) return MDB_FAIL;
  // The decoder stops after the first zero byte: the text ends before it or at the count.
  *len = out[n - 1] == 0 ? static_cast<uint32_t>(n - 1) : static_cast<uint32_t>(n);
  out[*len] = 0;
  if (bits) *bits = used;
  return MDB_OK;
}

// The word dictionary, read whole on first use into the work area.
unsigned Dictionary(MDB_work_area_tag_type* area, uint32_t const** entries) {
  mdb_lbl_rec_type const& rec = area->lbl_recs[19];
  if (area->lbl_buf[0] == nullptr) {
    uint32_t const es = rec.rec_sz;
    uint32_t const bytes = rec.sz < kDictEntries * es ? rec.sz : kDictEntries * es;
    std::vector<uint8_t> raw(bytes);
    if (unsigned const s = mdb_fread(area->lbl_file, static_cast<int32_t>(rec.ofs), raw.data(), bytes, nullptr)) return s;
    // The entries, then the lowest byte that names a word (kDictEntries for none).
    auto* table = static_cast<uint32_t*>(std::calloc(kDictEntries + 1, sizeof(uint32_t)));
    if (table == nullptr) return MDB_NO_ROOM;
    table[kDictEntries] = kDictEntries;
    for (uint32_t b = 0; b < kDictEntries && (b + 1) * es <= bytes; ++b) {
      uint32_t v = 0;
      for (uint32_t i = 0; i < es; ++i) v |= uint32_t{raw[b * es + i]} << (8 * i);
      table[b] = v;
      if (v != 0 && b < table[kDictEntries]) table[kDictEntries] = b;
    }
    area->lbl_buf[0] = table;
  }
  *entries = static_cast<uint32_t const*>(area->lbl_buf[0]);
  return MDB_OK;
}

unsigned LblPosition(MDB_work_area_tag_type const* area, uint32_t reference, uint32_t* pos) {
  uint64_t const scaled = mdb_scaled_offset(reference, area->lbl_ofs_mult);
  if (scaled > 0xFFFFFFFFu) return MDB_NONE;
  uint64_t const at = scaled + area->lbl_data_ofs;
  if (at >= uint64_t{area->lbl_data_ofs} + area->lbl_data_sz || at > 0xFFFFFFFFu) return MDB_NONE;
  *pos = static_cast<uint32_t>(at);
  return MDB_OK;
}

// Encodings 11 and 12.
// Table 0 of the RGN table list, described once over its decoding slot and kept in the work
// area while the slot holds the same block (the tile's close clears both).
unsigned LabelTable(MDB_work_area_tag_type* area, MDB_huffman_tbl_type const** table) {
  MDB_huffman_tbl_type& kept = area->lbl_huff_tbl;
  if (kept.data == nullptr || kept.data != area->dcd_buf[0] || area->dcd_buf_used[0]) {
    // Table 0 always lives in its decoding slot, so the described table points into it.
    MDB_huffman_tbl_type fresh;
    if (mdb_get_huffman_tbl(area, 0, &fresh) != MDB_OK || fresh.sym_bits != 8) {
      kept = MDB_huffman_tbl_type{};
      return MDB_FAIL;
    }
    if (area->lbl_buf[1] == nullptr) {
      area->lbl_buf[1] = std::malloc(kMdbHuffGroupCount * sizeof(uint32_t));
      if (area->lbl_buf[1] == nullptr) {
        kept = MDB_huffman_tbl_type{};
        return MDB_NO_ROOM;
      }
    }
    kept = fresh;
    mdb_huffman_make_groups(&kept, static_cast<uint32_t*>(area->lbl_buf[1]));
  }
  *table = &kept;
  return MDB_OK;
}

// rest_overwritten: the caller overwrites the buffer past the text when the read succeeds, so
// the rest needs no clearing. *ascii, for a text of plain bytes without dictionary words: 1 when
// its bytes are all below 0x80, else 0; left as it is for any other text.
unsigned DecodeHuffman(MDB_work_area_tag_type* area, mdb_file_type file, uint32_t start, char* out, uint32_t cap,
                       Decoded_t& d, bool dbcs, bool rest_overwritten, int8_t* ascii) {
  MDB_huffman_tbl_type const* kept = nullptr;
  if (LabelTable(area, &kept) != MDB_OK) return MDB_FAIL;
  MDB_huffman_tbl_type const& table = *kept;
  uint32_t bits = 0, len = 0;
  // Where the caller overwrites the rest, the decoder may store past the text too (the rest
  // is cleared below where it is kept).
  if (unsigned const s = DecodeHuffmanAt(area, kLabelPageText, file, start, &table, out, cap, &len, &bits, rest_overwritten))
    return s;
  d.end = start + (bits + 7) / 8;
  mdb_lbl_rec_type const& dict = area->lbl_recs[19];
  // One pass over the decoded text: whether any byte is high and whether every byte is plain,
  // for the dictionary check and the post-pass below.
  uint64_t high = 0;
  bool const plain = PlainPass(out, len, cap, &high);
  uint16_t const cp = dbcs ? area->code_page : 0;
  uint32_t const* entries = nullptr;
  bool expand = false;
  if (dict.sz != 0) {
    if (dict.rec_sz < 1 || dict.rec_sz > 4) return MDB_FAIL;
    if (unsigned const s = Dictionary(area, &entries)) return s;
    // A text of literal bytes only (no byte names a word) expands to itself: it stays in
    // place, and the rest of the buffer is cleared as the expansion clears it.
    // Where every word byte is a high byte (the common layout), a text without high bytes
    // names none.
    if (entries[kDictEntries] < 0x80 || (high & kHighBits) != 0) {
      for (uint32_t i = 0; i < len && !expand; ++i) expand = entries[static_cast<uint8_t>(out[i])] != 0;
    }
    // (A text returned at once below is cleared after by a caller that overwrites the rest.)
    if (!expand && !(rest_overwritten && cp == 0 && plain)) std::memset(out + len, 0, cap - len);
  }
  if (expand) {
    // The coded bytes, copied out of the way of the expansion: on the stack when they fit.
    char fixed[256];
    std::vector<char> more;
    char* coded = fixed;
    if (len + 1 > sizeof fixed) {
      more.resize(len + 1);
      coded = more.data();
    }
    std::memcpy(coded, out, len + 1);
    std::memset(out, 0, cap);
    uint32_t n = 0;
    bool at_start = true, spaced_word = false;
    enum { kNone, kTag, kLength } esc = kNone;
    uint8_t last = 0;
    auto put = [&](uint8_t c) {
      if (n + 1 >= cap) return false;
      out[n++] = static_cast<char>(c);
      last = c;
      at_start = false;
      return true;
    };
    for (uint32_t i = 0; i < len; ++i) {
      auto const b = static_cast<uint8_t>(coded[i]);
      if (esc != kNone || b == 0x07) {
        if (!put(b)) break;
        esc = b == 0x07 && esc == kNone ? kTag : (esc == kTag && b < 64) ? kLength : kNone;
        continue;
      }
      uint32_t const entry = entries[b];
      if (entry == 0) {
        if (spaced_word && b != 0x1C && b != 0x1F && b != 0x20 && !at_start && last != 0x1E && last != 0x1B) {
          if (!put(0x20)) break;
        }
        if (!put(b)) break;
        spaced_word = false;
        continue;
      }
      bool const spaced = (entry & 0x800000u) != 0;
      if (spaced && !at_start && last != 0x20 && last != 0x1E && last != 0x1B) {
        if (!put(0x20)) break;
      }
      uint32_t pos = 0;
      if (unsigned const s = LblPosition(area, entry & 0x7FFFFFu, &pos)) return s;
      uint32_t wlen = 0;
      if (n + 1 >= cap) break;
      if (DecodeHuffmanAt(area, kLabelPageWord, file, pos, &table, out + n, cap - n, &wlen, nullptr) == MDB_OK &&
          wlen > 0) {
        n += wlen;
        last = static_cast<uint8_t>(out[n - 1]);
        at_start = false;
      }
      spaced_word = spaced;
      if (n + 1 >= cap) break;
    }
    out[n] = 0;
    len = n;
  }
  // Post-pass: double-byte pairs, escapes (removed from the text), hidden bytes. A text of
  // plain bytes outside a double-byte code page (nearly every label) has none of them.
  if (cp == 0 && (expand ? PlainBytes(out, len) : plain)) {
    d.len = len;
    if (!expand) *ascii = (high & kHighBits) == 0 ? 1 : 0;
    return MDB_OK;
  }
  uint32_t i = 0;
  while (i < len && out[i] != 0) {
    auto const b = static_cast<uint8_t>(out[i]);
    if (cp != 0 && mdb_is_dbcs_lead(cp, b)) {
      // A lead byte needs its trail byte inside the text.
      if (i + 1 >= len || out[i + 1] == 0) return MDB_FAIL;
      i += 2;
      continue;
    }
    if (b == 0x07) {
      if (i + 1 >= len) {
        out[i] = 0;
        len = i;
        break;
      }
      auto const tag = static_cast<uint8_t>(out[i + 1]);
      uint32_t width = 2;
      uint8_t length = tag >> 6;
      if (tag < 64) {
        if (i + 2 >= cap) return MDB_NO_ROOM;
        if (i + 2 >= len) {
          out[i] = 0;
          len = i;
          break;
        }
        length = static_cast<uint8_t>(out[i + 2]);
        width = 3;
      }
      if (d.nesc == 4) return MDB_NO_ROOM;
      d.esc[d.nesc++] = {tag, length};
      if (i + width + 2 > cap) {
        out[i] = 0;
        len = i;
        break;
      }
      std::memmove(out + i, out + i + width, len - i - width + 1);
      len -= width;
      continue;
    }
    if (Hidden(b)) out[i] = 0x20;
    ++i;
  }
  d.len = static_cast<uint32_t>(strnlen(out, cap));
  return MDB_OK;
}

// Inserts text at position of the buffer (size bytes, terminated), cutting at its end.
void InsertAt(char* buffer, uint32_t size, uint32_t position, char const* text, uint32_t n) {
  uint32_t const len = static_cast<uint32_t>(strnlen(buffer, size));
  if (position > len || size == 0) return;
  uint32_t const room = size - 1;
  if (position + n > room) n = room - position;
  uint32_t const tail = len - position < room - position - n ? len - position : room - position - n;
  std::memmove(buffer + position + n, buffer + position, tail);
  std::memcpy(buffer + position, text, n);
  buffer[position + n + tail] = 0;
}

void Erase(char* text, uint32_t position, uint32_t n) {
  std::size_t const len = std::strlen(text);
  std::memmove(text + position, text + position + n, len - position - n + 1);
}

}  // namespace
}  // namespace mdb_labels

bool mdb_lbl_get_6bit_prim(uint8_t code, uint8_t* byte) {
  if (code > 63) return true;
  if (byte) *byte = code < 48 ? mdb_labels::kSixBit[0][code] : 0;
  return false;
}

bool mdb_unpack_6bit_lbl(mdb_lbl_6b_ws_type* ws) {
  using namespace mdb_labels;
  // The state in locals while the codes are unpacked, written back on every way out.
  uint8_t const* data = ws->data;
  uint32_t avail = ws->avail;
  uint8_t* out = ws->out;
  uint32_t room = ws->room;
  uint32_t codes = ws->codes;
  uint32_t carry = ws->carry;
  uint32_t carry_bits = ws->carry_bits;
  uint32_t row = ws->row;
  bool done = false;
  while (avail > 0 && !done) {
    if (carry_bits == 0 && row == 0) {
      // Three bytes at a time, four codes that each give a byte of row 0, as the loop below
      // takes them (none of them shifts, ends the label or shows an end mark).
      while (avail >= 3 && room >= 5) {
        uint32_t const bits = uint32_t{data[0]} << 16 | uint32_t{data[1]} << 8 | data[2];
        uint16_t const first = kSixBitPairs[bits >> 12], second = kSixBitPairs[bits & 0xFFF];
        if (first == 0 || second == 0) break;
        out[0] = static_cast<uint8_t>(first), out[1] = static_cast<uint8_t>(first >> 8);
        out[2] = static_cast<uint8_t>(second), out[3] = static_cast<uint8_t>(second >> 8);
        out += 4;
        room -= 4;
        codes += 4;
        carry = bits & 0xFFFF;
        data += 3;
        avail -= 3;
      }
      if (avail == 0) break;
    }
    carry = ((carry << 8) | *data) & 0xFFFF;
    carry_bits += 8;
    ++data;
    --avail;
    while (carry_bits >= 6) {
      carry_bits -= 6;
      uint32_t const code = (carry >> carry_bits) & 0x3F;
      ++codes;
      if (code >= 48) {
        done = true;
        break;
      }
      if (row == 0 && (code == 27 || code == 28)) {
        row = code - 26;
        continue;
      }
      if (room <= 1) {
        done = true;
        break;
      }
      *out++ = kSixBit[row][code];
      --room;
      row = 0;
    }
    // The end mark shows as soon as its two top bits are in.
    if (!done && carry_bits >= 2 && ((carry >> (carry_bits - 2)) & 3) == 3) {
      ++codes;
      done = true;
    }
  }
  ws->data = data;
  ws->avail = avail;
  ws->out = out;
  ws->room = room;
  ws->codes = codes;
  ws->carry = static_cast<decltype(ws->carry)>(carry);
  ws->carry_bits = static_cast<uint8_t>(carry_bits);
  ws->row = static_cast<uint8_t>(row);
  return done;
}

namespace mdb_labels {
namespace {

// The options' steps that change a text without codes (bytes 1 to 0x1F; the separator and the
// short forms find nothing in it, the elevation and depth forms are asked as below): true when
// the text afterwards is what it was or empty (*len then its length), false when a form was
// asked (the text may be anything).
bool OptionsWithoutCodes(char* text, uint32_t size, uint32_t flags, uint32_t* len) {
  if ((flags & MDB_LBL_BOTH_PARTS) == 0 && (flags & MDB_LBL_SECOND_ONLY)) text[0] = 0, *len = 0;
  if (flags & MDB_LBL_ELEVATION) {
    mdb_cnvt_elev_str(text, size, (flags & MDB_LBL_SHORT) == 0);
    return false;
  }
  if (flags & MDB_LBL_DEPTH) {
    mdb_cnvt_dpth_str(text, size, (flags & MDB_LBL_SHORT) == 0);
    return false;
  }
  if ((flags & MDB_LBL_SHORT) == 0 && (flags & MDB_LBL_AFTER_SHORT)) text[0] = 0, *len = 0;
  return true;
}

}  // namespace
}  // namespace mdb_labels

void mdb_lbl_apply_options(MDB_srt_wa_tag_type* /*sort*/, char* text, uint32_t size, uint32_t flags) {
  using namespace mdb_labels;
  if (text == nullptr || size == 0) return;
  text[size - 1] = 0;
  // Most texts hold no code (bytes 1 to 0x1F): the length and a pass eight bytes at a time find
  // that, and then only the steps that change a text without codes run.
  {
    std::size_t const n = std::strlen(text);
    if (!HasCodes(text, n)) {
      uint32_t len = static_cast<uint32_t>(n);
      OptionsWithoutCodes(text, size, flags, &len);
      return;
    }
  }
  // 1. The two parts around the separator.
  if ((flags & MDB_LBL_BOTH_PARTS) == 0) {
    if (char* sep = std::strchr(text, 0x1D)) {
      if (flags & (MDB_LBL_SECOND_OR_WHOLE | MDB_LBL_SECOND_ONLY)) {
        std::memmove(text, sep + 1, std::strlen(sep + 1) + 1);
      } else {
        *sep = 0;
      }
    } else if (flags & MDB_LBL_SECOND_ONLY) {
      text[0] = 0;
    }
  }
  // 2. A leading shield code.
  auto const first = static_cast<uint8_t>(text[0]);
  if ((flags & MDB_LBL_SHIELD_TEXT) && first >= 1 && first <= 6) {
    char const* replacement =
        (flags & MDB_LBL_SHORT) ? " " : mdb_get_icon_txt(first, (flags & MDB_LBL_SHIELD_3) ? 0 : 1);
    if (replacement == nullptr) replacement = "";
    auto const n = static_cast<uint32_t>(std::strlen(replacement));
    bool const marked = std::strchr(text, 0x1B) != nullptr || std::strchr(text, 0x1E) != nullptr;
    Erase(text, 0, 1);
    InsertAt(text, size, 0, replacement, n);
    uint32_t const placed = n < size - 1 ? n : size - 1;
    if ((flags & MDB_LBL_SHIELD_MARKER) == 0) {
      if ((flags & MDB_LBL_SHORT) && !marked && placed > 0) text[placed - 1] = 0x1E;
    } else if (!marked) {
      char const marker[1] = {0x1B};
      uint32_t const at = placed < size - 1 ? placed : (size >= 2 ? size - 2 : 0);
      InsertAt(text, size, at, marker, 1);
    }
  }
  // 3. One of the forms.
  if (flags & MDB_LBL_ELEVATION) {
    mdb_cnvt_elev_str(text, size, (flags & MDB_LBL_SHORT) == 0);
  } else if (flags & MDB_LBL_DEPTH) {
    mdb_cnvt_dpth_str(text, size, (flags & MDB_LBL_SHORT) == 0);
  } else if (flags & MDB_LBL_SHORT) {
    uint32_t const base = (static_cast<uint8_t>(text[0]) >= 1 && static_cast<uint8_t>(text[0]) <= 6) ? 1 : 0;
    for (uint32_t i = base; text[i] != 0; ++i) {
      auto const b = static_cast<uint8_t>(text[i]);
      if (b == 0x1B || b == 0x1E) {
        uint32_t j = i + 1;
        while (text[j] != 0 && text[j] != 0x1C && text[j] != 0x1F) ++j;
        uint32_t const n = j - i - 1;
        std::memmove(text + base, text + i + 1, n);
        text[base + n] = 0;
        break;
      }
      if (b == 0x1C || b == 0x1F) {
        text[i] = 0;
        break;
      }
    }
  } else if (flags & MDB_LBL_AFTER_SHORT) {
    char* c = std::strchr(text, 0x1C);
    char* f = std::strchr(text, 0x1F);
    if (c != nullptr && (f == nullptr || c < f)) {
      std::memmove(text, c + 1, std::strlen(c + 1) + 1);
    } else if (f != nullptr) {
      *f = 0x20;
      std::memmove(text, f, std::strlen(f) + 1);
    } else {
      text[0] = 0;
    }
  } else if (flags & (MDB_LBL_EMBEDDED_ELEVATIONS | MDB_LBL_EMBEDDED_DEPTHS)) {
    for (uint32_t i = 0; text[i] != 0; ++i) {
      if (text[i] == 0x1F) {
        uint32_t const rest = size - i - 1;
        if (flags & MDB_LBL_EMBEDDED_ELEVATIONS) {
          mdb_cnvt_elev_str(text + i + 1, rest, 1);
        } else {
          mdb_cnvt_dpth_str(text + i + 1, rest, 1);
        }
      } else if (text[i] == 0x1E) {
        text[i] = 0x20;
      }
    }
  } else if ((flags & (MDB_LBL_BOTH_PARTS | MDB_LBL_SHIELD_MARKER)) == 0) {
    uint32_t j = 0;
    for (uint32_t i = 0; text[i] != 0; ++i) {
      char const c = text[i];
      if (c == 0x1B || c == 0x1C) continue;
      text[j++] = (c == 0x1E || c == 0x1F) ? ' ' : c;
    }
    text[j] = 0;
  }
}

namespace mdb_labels {
namespace {

// mdb_get_lbl_offset, and what it knows of the text it leaves (*facts; see DecodeHuffman for
// rest_overwritten).
unsigned ReadLabel(MDB_work_area_tag_type* area, uint32_t reference, char* buffer, uint32_t size, uint32_t flags,
                   uint32_t* end, MDB_lbl_extra_data_list_type* extra, bool rest_overwritten, LabelFacts_t* facts) {
  *facts = LabelFacts_t{};
  if (area == nullptr || buffer == nullptr || size == 0) return MDB_FAIL;
  buffer[0] = 0;
  if (reference == 0) return MDB_OK;
  if (reference == kNoRef) return MDB_NONE;
  mdb_file_type file = nullptr;
  uint32_t start = 0;
  uint8_t source = 0;
  if (reference & 0x80000000u) {
    file = area->rgn_file, start = reference & 0x7FFFFFFFu, source = 2;
  } else {
    if (unsigned const s = LblPosition(area, reference, &start)) return s;
    file = area->lbl_file, source = 1;
  }
  if (file == nullptr) return MDB_FAIL;
  uint32_t const work_flags = (flags & MDB_LBL_PHONETIC) ? (MDB_LBL_PHONETIC | MDB_LBL_BOTH_PARTS) : flags;
  Decoded_t d;
  d.end = start;
  unsigned status = MDB_OK;
  // Set by the Huffman decoder when it knows the text (1: all bytes below 0x80, 0: not).
  bool huffman_ascii = false, huffman_known = false;
  Bytes_t bytes;
  // Encodings 6 to 10 decode from the host's window first: a label that ends inside it (nearly
  // every label: they are short) is read in place; one that does not, or fails there, is
  // decoded again from all the bytes it may need, gathered across windows.
  auto const bytewise = [&](uint32_t need, auto decode) {
    bool whole = false;
    unsigned st = Window(area, kLabelPageText, file, start, need, bytes, &whole);
    if (st == MDB_OK) st = decode();
    if (st == MDB_OK || whole) return st;
    d = Decoded_t{};
    d.end = start;
    st = Gather(file, start, need, bytes);
    return st == MDB_OK ? decode() : st;
  };
  switch (area->lbl_coding) {
    case 6:
      status = bytewise((12 * size + 7) / 8 + 2, [&] { return Decode6(bytes, buffer, size, d, start); });
      break;
    case 7: status = bytewise(size + 1, [&] { return Decode7(bytes, buffer, size, d, start); }); break;
    case 9:
    case 10: {
      // The text, two escapes of up to three bytes each, a third escape code and the zero.
      uint16_t const dbcs = area->lbl_coding == 10 ? area->code_page : 0;
      status = bytewise(2 * size + 8, [&] { return Decode8(bytes, buffer, size, d, start, dbcs); });
      break;
    }
    case 11:
    case 12: {
      int8_t ascii = -1;
      status = DecodeHuffman(area, file, start, buffer, size, d, area->lbl_coding == 12, rest_overwritten, &ascii);
      huffman_known = ascii >= 0;
      huffman_ascii = ascii > 0;
      break;
    }
    default: break;
  }
  if (status != MDB_OK) {
    buffer[size - 1] = 0;
    return status;
  }
  // Extra data follows the label's bytes in escape order.
  if (extra) extra->count = 0;
  for (uint8_t i = 0; i < d.nesc; ++i) {
    if (d.esc[i].length == 0) continue;
    if (extra && i < 2) extra->items[extra->count++] = {d.esc[i].tag, d.esc[i].length, source, d.end};
    d.end += d.esc[i].length;
  }
  if (flags & MDB_LBL_PHONETIC) {
    std::memset(buffer, 0, size < 2 ? size : 2);
    if (area->lbl_recs[18].flags & 1) {
      uint32_t pos = d.end, block = 0;
      if (unsigned const s = mdb_get_var_fld_size(file, &pos, &block)) return s;
      d.end = pos + block;
    }
    if (end) *end = d.end;
    return MDB_OK;
  }
  // A text of plain bytes (nearly every label) takes only the options' steps for a text
  // without codes, its length known from the decoder (plain bytes hold no zero).
  uint64_t high = 0;
  bool const plain = huffman_known ? true : PlainPass(buffer, d.len < size ? d.len : size - 1, size, &high);
  if (huffman_known) high = huffman_ascii ? 0 : kHighBits;
  if (plain && d.len < size) {
    buffer[size - 1] = 0;
    uint32_t len = d.len;
    if (OptionsWithoutCodes(buffer, size, work_flags, &len)) *facts = {(high & kHighBits) == 0, len};
  } else {
    mdb_lbl_apply_options(&area->srt, buffer, size, work_flags);
  }
  if (end) *end = d.end;
  return MDB_OK;
}

}  // namespace
}  // namespace mdb_labels

unsigned mdb_get_lbl_offset(MDB_work_area_tag_type* area, uint32_t reference, char* buffer, uint32_t size,
                            uint32_t flags, uint32_t* end, MDB_lbl_extra_data_list_type* extra) {
  mdb_labels::LabelFacts_t facts;
  return mdb_labels::ReadLabel(area, reference, buffer, size, flags, end, extra, false, &facts);
}

unsigned mdb_net2lnk_id(MDB_work_area_tag_type* area, uint32_t index, uint32_t* link) {
  if (link) *link = 0xFFFFFFFFu;
  if (area == nullptr || link == nullptr || index == 0xFFFFFFFFu) return MDB_NONE;
  uint64_t const pos = uint64_t{index} << area->net.nwk_mult;
  if (pos >= area->net.nwk_sz) return MDB_NONE;
  uint8_t rec[5];
  if (unsigned const s = mdb_fread(area->net_file, static_cast<int32_t>(area->net.nwk_ofs + pos), rec, 5, nullptr)) return s;
  *link = (uint32_t{rec[2]} | uint32_t{rec[3]} << 8 | uint32_t{rec[4]} << 16) & 0x3FFFFF;
  return MDB_OK;
}

uint64_t mdb_scaled_offset(uint32_t offset, uint8_t shift) {
  if (offset == 0) return 0;
  return shift > 32 ? UINT64_MAX : uint64_t{offset} << shift;
}

unsigned mdb_pinfo2lbl_id(MDB_work_area_tag_type* area, uint32_t offset, uint32_t* reference) {
  if (reference) *reference = 0xFFFFFFFFu;
  if (area == nullptr || reference == nullptr || offset == 0xFFFFFFFFu) return MDB_NONE;
  mdb_lbl_rec_type const& poi = area->lbl_recs[4];
  uint64_t const pos = mdb_scaled_offset(offset, area->poi_ofs_mult);
  if (pos >= poi.sz) return MDB_NONE;
  uint8_t rec[3];
  if (unsigned const s = mdb_fread(area->lbl_file, static_cast<int32_t>(poi.ofs + pos), rec, 3, nullptr)) return s;
  *reference = (uint32_t{rec[0]} | uint32_t{rec[1]} << 8 | uint32_t{rec[2]} << 16) & 0x3FFFFF;
  return MDB_OK;
}

unsigned mdb_pcode2lbl_id(MDB_work_area_tag_type* area, uint32_t index, uint32_t* reference) {
  if (reference) *reference = 0xFFFFFFFFu;
  if (area == nullptr || reference == nullptr || index == 0xFFFFFFFFu) return MDB_NONE;
  mdb_lbl_rec_type const& codes = area->lbl_recs[6];
  if (index > codes.cnt) return MDB_NONE;
  if (index == 0) {
    *reference = 0;
    return MDB_OK;
  }
  uint8_t rec[3];
  uint64_t const pos = codes.ofs + uint64_t{index - 1} * codes.rec_sz;
  if (unsigned const s = mdb_fread(area->lbl_file, static_cast<int32_t>(pos), rec, 3, nullptr)) return s;
  *reference = (uint32_t{rec[0]} | uint32_t{rec[1]} << 8 | uint32_t{rec[2]} << 16) & 0x3FFFFF;
  return MDB_OK;
}

namespace mdb_labels {
namespace {

// Points and lines (kinds 1 to 4): their readers fill the label reference.
unsigned ResolveFeature(MDB_work_area_tag_type* area, void* object, uint8_t kind, uint32_t* reference, uint16_t* type,
                        uint8_t* subtype, uint8_t* generic_class, uint32_t flags);

// Under MDB_LBL_ALIAS an extended feature with alternate names takes the name of the
// user's language, stored back into the record.
unsigned TakeAlias(MDB_work_area_tag_type* area, uint32_t flags, uint32_t location, MDB_lcl_field_type const& fields,
                   uint32_t* label) {
  if ((flags & MDB_LBL_ALIAS) == 0 || (location >> 16) == 0 || (location & kMdbLctnExt) == 0 ||
      fields.alias_pos == kNoRef || *label == kNoRef) {
    return MDB_OK;
  }
  return mdb_get_alias_lang_idx(area, fields.alias_pos, *label, label, nullptr);
}

// A road-network reference (kind 7).
struct NetRef_t {
  uint32_t net_index;
  uint32_t link;
  uint32_t label;
};

// The label reference of the object and, where it has them, its type, subtype and the
// generic-label class (0xFF: none): 0, or the status of the lookup that failed.
unsigned Resolve(MDB_work_area_tag_type* area, void* object, uint8_t kind, uint32_t* reference, uint16_t* type,
                 uint8_t* subtype, uint8_t* generic_class, uint32_t flags) {
  *reference = 0;
  *type = 0, *subtype = 0, *generic_class = 0xFF;
  switch (kind) {
    case 0: {
      auto* rec = static_cast<mdb_ual_type_tag*>(object);
      if (rec->lbl == kNoRef) {
        if (unsigned const s = MDB_get_area(area, rec, 0, nullptr)) return s;
      }
      if (unsigned const s = TakeAlias(area, flags, rec->lctn, rec->lcl_flds, &rec->lbl)) return s;
      *reference = rec->lbl, *type = rec->type, *subtype = rec->subtype, *generic_class = 0;
      return MDB_OK;
    }
    case 5: *reference = *static_cast<uint32_t const*>(object); return MDB_OK;
    case 6: return mdb_pcode2lbl_id(area, *static_cast<uint32_t const*>(object), reference);
    case 7: {
      auto* net = static_cast<NetRef_t*>(object);
      *generic_class = 2;
      if (net->label == kNoRef) {
        if (unsigned const s = mdb_net2lnk_id(area, net->net_index, &net->link)) return s;
        if (unsigned const s = mdb_lnk2lbl_id(area, net->link, net->net_index, 0, &net->label, nullptr)) return s;
      }
      *reference = net->label;
      return MDB_OK;
    }
    case 1: {
      auto* road = static_cast<MDB_ex_rd_type*>(object);
      if (road->ndx != -1) {
        if (unsigned const s = MDB_get_road_exit_list(area, road)) return s;
      }
      *reference = road->lbl_ofs;
      return MDB_OK;
    }
    case 3: {
      auto* info = static_cast<MDB_nrst_linfo_type*>(object);
      *type = info->line_type, *subtype = info->subtype, *generic_class = 2;
      if (unsigned const s = mdb_nrst_line_lbl(area, info)) return s;
      *reference = info->line_val;
      return MDB_OK;
    }
    case 2:
    case 4: return ResolveFeature(area, object, kind, reference, type, subtype, generic_class, flags);
    default: *reference = 0; return MDB_OK;
  }
}

}  // namespace
}  // namespace mdb_labels

unsigned MDB_get_lbl_id_ex(MDB_work_area_tag_type* area, void* object, uint8_t kind, void* buffer, uint32_t size,
                           uint32_t flags, MDB_lbl_extra_data_list_type* extra) {
  using namespace mdb_labels;
  if (extra) extra->count = 0;
  if (area == nullptr || object == nullptr) return MDB_FAIL;
  auto* out = static_cast<char*>(buffer);
  if (flags & MDB_LBL_PHONETIC) {
    // Phonetic transcriptions are not delivered.
    if (out && size) std::memset(out, 0, size < 8 ? size : 8);
    return MDB_OK;
  }
  uint16_t code_page = area->code_page;
  char temp[kWorkSize];
  bool const own = out != nullptr && size >= kWorkSize;
  char* work = own ? out : temp;
  uint32_t const work_size = own ? size : kWorkSize;
  std::memset(work, 0, 8);
  uint32_t reference = 0;
  uint16_t type = 0;
  uint8_t subtype = 0, generic_class = 0xFF;
  unsigned status = Resolve(area, object, kind, &reference, &type, &subtype, &generic_class, flags);
  if (out == nullptr || size == 0) return status;
  bool const line = kind == 2 || kind == 3;
  // Elevation and depth labels by feature type.
  if ((kind == 4 && type == 99) || (line && ((type >= 0x20 && type <= 0x22) || (type == 0x49 && subtype <= 2))))
    flags |= MDB_LBL_ELEVATION;
  if ((kind == 4 && type == 98) || (line && ((type >= 0x23 && type <= 0x25) || (type == 0x49 && subtype >= 3 && subtype <= 5))))
    flags |= MDB_LBL_DEPTH;
  if (kind == 4 && type == 101) flags |= MDB_LBL_EMBEDDED_DEPTHS;
  if (kind == 4 && (type == 100 || type == 102)) flags |= MDB_LBL_EMBEDDED_ELEVATIONS;
  LabelFacts_t facts;
  bool const widened = own && (flags & MDB_LBL_MAP_CODE_PAGE) == 0;
  if (status == MDB_OK && reference != kNoRef) {
    // When the text is widened in place below (the read succeeding), the conversion writes the
    // whole buffer.
    status = ReadLabel(area, reference, work, work_size, flags | MDB_LBL_MAP_CODE_PAGE, nullptr, extra, widened, &facts);
    if (status != MDB_OK) work[0] = 0;
  }
  // A name of ASCII plain bytes of the Latin or UTF-8 code page that no step below changes but
  // the title case (nearly every label): title-cased and widened with its length known.
  if (status == MDB_OK && widened && facts.ascii_plain && facts.len > 0 &&
      (code_page == 1252 || code_page == 65001) && area->map_id != 0x00200181u &&
      !(kind == 4 && type >= 0x20 && type <= 0x27 && (flags & MDB_LBL_SHORT) == 0) &&
      !((flags & MDB_LBL_DIRECTION) && kind == 2) && (flags & MDB_LBL_BASE_CHARS) == 0) {
    if (flags & MDB_LBL_TITLE_CASE) mdb_case_fltr_ascii(work, facts.len, work_size);
    mdb_widen_ascii(out, facts.len, size);
    return status;
  }
  if (status == MDB_OK) {
    // A feature without a name gets the name of its kind.
    bool const wants_generic =
        (flags & MDB_LBL_GENERIC) || ((flags & MDB_LBL_GENERIC_TRAIL) && line && (type == 8 || type == 9));
    if (work[0] == 0 && wants_generic && kind == 7) {
      // A road-network reference has no type of its own: its link's first line has.
      MDB_uline_type road;
      if (mdb_lnk2line_id(area, static_cast<NetRef_t*>(object)->link, &road.ual.lctn) == MDB_OK &&
          MDB_get_line(area, &road, 0, nullptr) == MDB_OK) {
        type = road.ual.type, subtype = road.ual.subtype;
      } else {
        generic_class = 0xFF;
      }
    }
    if (work[0] == 0 && wants_generic && generic_class != 0xFF) {
      uint8_t const sub = generic_class == 0 ? (type > 0x7F ? subtype : 0) : generic_class == 2 ? (type >= 0x40 ? subtype : 0) : subtype;
      code_page = mdb_typ_get_generic_lbl(area, generic_class, type, sub, work, work_size);
    }
    // Points of the exit types carry the exit shield's text in front.
    if (kind == 4 && type >= 0x20 && type <= 0x27 && (flags & MDB_LBL_SHORT) == 0) {
      char const* icon = mdb_get_icon_txt(32, 1);
      uint32_t const len = static_cast<uint32_t>(std::strlen(work));
      if (icon != nullptr && std::strlen(icon) < work_size - len - 1) {
        wchar_t wide[76] = {};
        std::wstring const text = win::ToWide(icon, win::AppEncoding());
        std::wmemcpy(wide, text.data(), text.size() < 75 ? text.size() : 75);
        mdb_cnvt_str_from_sys_frmt(wide, 76, code_page);
        auto const* prefix = reinterpret_cast<char const*>(wide);
        InsertAt(work, work_size, 0, prefix, static_cast<uint32_t>(strnlen(prefix, 75)));
        if (code_page == area->code_page) {
          std::size_t n = std::strlen(work);
          while (n > 0 && work[n - 1] == ' ') work[--n] = 0;
        }
      }
    }
    // One map stores a time after five of its labels that is not part of the name, whatever
    // object the label is read through.
    if (area->map_id == 0x00200181u) {
      for (uint32_t r : {1420u, 4636u, 4706u, 4827u, 5320u}) {
        if (reference == r) {
          char* c = std::strchr(work, 'C');
          if (c && c != work && std::strlen(c) > 4 && c[4] == ':') c[-1] = 0;
        }
      }
    }
    if (flags & MDB_LBL_TITLE_CASE) mdb_case_fltr(code_page, work, work_size);
    if ((flags & MDB_LBL_DIRECTION) && kind == 2 && !(code_page == mdb_syc_cp() && area->code_page != mdb_syc_cp()))
      MDB_append_direction(area, static_cast<MDB_uline_type const*>(object), work, work_size, code_page);
    if ((flags & MDB_LBL_BASE_CHARS) && code_page == area->code_page && area->srt.file != nullptr &&
        (area->srt.tbl_flags & 0x1C) == 0) {
      for (char* p = work; *p; ++p) *p = static_cast<char>(MDB_chr_get_base_char(&area->srt, static_cast<uint8_t>(*p)));
    }
  } else {
    work[0] = 0;
  }
  // Fit into the caller's buffer.
  uint32_t const len = static_cast<uint32_t>(strnlen(work, work_size));
  if (len + 1 > size) {
    if ((flags & MDB_LBL_NO_ABBREVIATION) == 0) mdb_abbr_str(work, size - 1, code_page, work_size);
    work[size - 1] = 0;
  }
  if (!own) {
    if (code_page == mdb_syc_cp()) {
      mdb_sys_strncpy(out, work, size);
    } else {
      std::memcpy(out, work, strnlen(work, size - 1) + 1 <= size ? strnlen(work, size - 1) + 1 : size);
      out[size - 1] = 0;
    }
  }
  if ((flags & MDB_LBL_MAP_CODE_PAGE) == 0) {
    if (status == MDB_OK) {
      mdb_cnvt_str_to_sys_frmt(out, size, code_page);
    } else {
      // A wide caller gets an empty wide text, not the narrow bytes a failed read left behind.
      std::memset(out, 0, size < sizeof(wchar_t) ? size : sizeof(wchar_t));
    }
  }
  return status;
}

namespace mdb_labels {
namespace {

unsigned ResolveFeature(MDB_work_area_tag_type* area, void* object, uint8_t kind, uint32_t* reference, uint16_t* type,
                        uint8_t* subtype, uint8_t* generic_class, uint32_t flags) {
  if (kind == 4) {
    auto* point = static_cast<MDB_upnt_type*>(object);
    if ((point->lctn >> 16) != 0 && point->pinfo == kNoRef && point->lbl == kNoRef) {
      if (unsigned const s = MDB_get_pnt(area, point, nullptr)) return s;
    }
    if (point->lbl == kNoRef && (point->lctn & kMdbLctnExt) == 0 && point->pinfo != kNoRef) {
      if (unsigned const s = mdb_pinfo2lbl_id(area, point->pinfo, &point->lbl)) return s;
    }
    if (unsigned const s = TakeAlias(area, flags, point->lctn, point->lcl_flds, &point->lbl)) return s;
    *reference = point->lbl, *type = point->type, *subtype = point->subtype, *generic_class = 4;
    return MDB_OK;
  }
  auto* line = static_cast<MDB_uline_type*>(object);
  if (line->net_off == kNoRef && line->ual.lbl == kNoRef && (line->ual.lctn >> 16) != 0 &&
      (line->ual.lctn & kMdbLctnRoadRef) == 0) {
    if (unsigned const s = MDB_get_line(area, line, 0, nullptr)) return s;
  }
  if (line->net_off != kNoRef && (line->ual.lbl == kNoRef || (line->ual.lctn >> 16) == 0)) {
    // A road: its label comes from its link where the line stores none.
    if (unsigned const s = mdb_road_line_lbl(area, line, flags)) return s;
  }
  *type = line->ual.type, *subtype = line->ual.subtype, *generic_class = 2;
  if (line->ual.lbl == kNoRef) return MDB_NONE;
  if (unsigned const s = TakeAlias(area, flags, line->ual.lctn, line->ual.lcl_flds, &line->ual.lbl)) return s;
  *reference = line->ual.lbl;
  return MDB_OK;
}

}  // namespace
}  // namespace mdb_labels

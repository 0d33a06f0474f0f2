/*
 * Reads free text from the LBL file of an open work area, either as a list of entities walked in
 * chunks or as a single text found by its offset. MDB_get_1st_txt_entity turns the offset into a
 * file position, reads the entity count and hands over to MDB_get_nxt_txt_entity, which parses an
 * entity header only once the previous entity is used up. The walk's state lives in the caller's
 * workspace, so the fields the walk owns must survive between calls. Plain chunks are read
 * straight into the caller's buffer, while coded entities pass through HuffmanChunk.
 */
#include "MDB_TextEntities.h"

#include <cstdlib>
#include <cstring>

#include "MDB_FieldCursor.h"
#include "MDB_Huffman.h"
#include "MDB_Text.h"

namespace mdb_text_entities {

mdb_fcursor_type At(MDB_work_area_tag_type* area, uint32_t position) {
  mdb_fcursor_type cur;
  cur.file = area->lbl_file;
  cur.pos = position;
  return cur;
}

// The LBL position of a text offset: 0 when it lies beyond 32 bits.
uint32_t TextPosition(mdb_txt_table_type const& table, uint32_t offset) {
  // The sum is formed in 64 bits so that a carry past 32 bits shows in the test below. Base
  // 0x1000, offset 0x20 and shift 2 give 0x1080; anything above 0x7FFFFFFF gives 0, which the
  // callers treat as failure.
  uint64_t const at = uint64_t{table.txt_base} + (uint64_t{offset} << table.txt_shift);
  return at > 0x7FFFFFFFu ? 0 : static_cast<uint32_t>(at);
}

// The bytes of the code page's character starting with lead.
uint32_t CharBytes(uint16_t code_page, uint8_t lead) {
  if (code_page == 65001) {
    // In UTF-8 the lead byte tells the length: 0xE2 gives 3. A stray continuation byte (0x80 to
    // 0xBF) counts as one byte, so a scan still moves on.
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  return mdb_is_dbcs_lead(code_page, lead) ? 2 : 1;
}

// Of the n bytes at text, the bytes that end with a whole character.
uint32_t WholeCharacters(uint16_t code_page, uint8_t const* text, uint32_t n) {
  // Stops before a character that would run past n: for the UTF-8 bytes 41 E2 82 AC and n = 3 the
  // result is 1. It is 0 when even the first character does not fit.
  uint32_t i = 0;
  while (i < n) {
    uint32_t const len = CharBytes(code_page, text[i]);
    if (len > n - i) break;
    i += len;
  }
  return i;
}

// A Huffman table of the work area, released when it is not one of the cached ones.
struct Table_t {
  MDB_huffman_tbl_type table;
  ~Table_t() {
    if (!table.cached) std::free(table.data);
  }
};

// Decodes the chunk of the Huffman-coded entity at ws->tx_pos into the buffer.
unsigned HuffmanChunk(MDB_work_area_tag_type* area, MDB_txt_unpck_ws_type* ws) {
  // Each call decodes the entire entity again and copies out the part after tx_used_bits, which
  // counts decoded text here, not stored bytes.
  Table_t t;
  if (mdb_get_huffman_tbl(area, ws->tx_table, &t.table) != MDB_OK) return MDB_FAIL;
  if (t.table.sym_bits != 8) return MDB_FAIL;
  // A code takes at least one bit: more text than eight times the stored bytes is no text.
  if (ws->tx_unpacked == 0 || ws->tx_unpacked / 8 > ws->tx_size) return MDB_FAIL;
  // A size of 0 still asks for one byte, because malloc(0) may return null and would pass for a
  // lack of memory.
  auto* stored = static_cast<uint8_t*>(std::malloc(ws->tx_size ? ws->tx_size : 1));
  auto* text = static_cast<uint8_t*>(std::malloc(ws->tx_unpacked));
  unsigned status = stored && text ? MDB_OK : MDB_NO_ROOM;
  if (status == MDB_OK) {
    mdb_fcursor_type cur = At(area, ws->tx_pos);
    status = mdb_fcursor_bytes(&cur, stored, ws->tx_size);
  }
  if (status == MDB_OK) {
    int32_t const n = mdb_unpack_huffman(text, static_cast<int32_t>(ws->tx_unpacked), &t.table, stored, ws->tx_size,
                                         nullptr, nullptr, nullptr);
    // A decode that comes up short fails the call, so the copy below never takes bytes the decoder
    // did not write.
    if (n < 0 || static_cast<uint32_t>(n) < ws->tx_unpacked) status = MDB_FAIL;
  }
  if (status == MDB_OK) {
    // With 300 bytes of single-byte text and a buffer of 128, three calls deliver 127, 127 and 46
    // bytes, and tx_used_bits goes 1016, 2032, 2400.
    uint32_t const from = ws->tx_used_bits / 8;
    uint32_t const left = ws->tx_unpacked - from;
    uint32_t const room = ws->tx_buf_size - 1u;
    uint32_t n = left < room ? left : room;
    uint32_t const whole = WholeCharacters(area->code_page, text + from, n);
    // A buffer too small for one character still moves the walk on.
    if (whole > 0) n = whole;
    std::memcpy(ws->tx_buf, text + from, n);
    ws->tx_buf[n] = 0;
    ws->tx_used_bits += 8 * n;
    ws->tx_more = ws->tx_used_bits / 8 < ws->tx_unpacked;
    // tx_pos stays at the start of the stored bytes until the last chunk, since each call rereads
    // them from there; only then does it move to the next entity's header.
    if (!ws->tx_more) ws->tx_pos += ws->tx_size;
  }
  std::free(stored);
  std::free(text);
  return status;
}

}  // namespace mdb_text_entities

mdb_txt_table_type mdb_get_txt_table(MDB_work_area_tag_type const* area) {
  // Index 14 counts from zero. Opening the LBL file parses only this record's offset and size, so
  // the shift and table number come from its raw bytes.
  mdb_lbl_rec_type const& rec = area->lbl_recs[14];
  return {rec.ofs, rec.sz, rec.raw[12], rec.raw[13]};
}

unsigned MDB_get_1st_txt_entity(MDB_work_area_tag_type* area, MDB_txt_unpck_ws_type* ws) {
  using namespace mdb_text_entities;
  if (area == nullptr || ws == nullptr) return MDB_FAIL;
  // The reset below clears the entire workspace, so the caller's three fields are saved and put
  // back. A used workspace can therefore start a new list.
  MDB_txt_unpck_ws_type const input = *ws;
  *ws = MDB_txt_unpck_ws_type{};
  ws->tx_offset = input.tx_offset;
  ws->tx_buf = input.tx_buf;
  ws->tx_buf_size = input.tx_buf_size;
  mdb_txt_table_type const table = mdb_get_txt_table(area);
  uint32_t const start = TextPosition(table, ws->tx_offset);
  if (start == 0) return MDB_FAIL;
  mdb_fcursor_type cur = At(area, start);
  uint8_t x = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &x)) return s;
  // The low two bits of the first byte give the width of the count, less one: 0x01 announces a
  // two-byte count.
  if (unsigned const s = mdb_fcursor_num(&cur, &ws->tx_count, (x & 3u) + 1)) return s;
  ws->tx_pos = cur.pos;
  return MDB_get_nxt_txt_entity(area, ws);
}

unsigned MDB_get_nxt_txt_entity(MDB_work_area_tag_type* area, MDB_txt_unpck_ws_type* ws) {
  using namespace mdb_text_entities;
  if (area == nullptr || ws == nullptr) return MDB_FAIL;
  mdb_txt_table_type const table = mdb_get_txt_table(area);
  uint64_t const table_end = uint64_t{table.txt_base} + table.txt_size;
  if (!ws->tx_more) {
    // The entity index is 8 bits wide: a list ends after its 255th entity.
    if (ws->tx_index >= ws->tx_count || ws->tx_index == 0xFF) return MDB_NONE;
    mdb_fcursor_type cur = At(area, ws->tx_pos);
    uint32_t size = 0, h = 0;
    if (unsigned const s = mdb_fcursor_var(&cur, &size)) return s;
    // An entity that does not fit the text table is refused before anything is read.
    if (cur.pos + uint64_t{size} > table_end) return MDB_FAIL;
    // size also covers the header fields, which are taken off one by one until only the stored
    // text remains. Those subtractions rely on reads past this end failing.
    cur.end = cur.pos + size;
    if (unsigned const s = mdb_fcursor_num(&cur, &h, 2)) return s;
    size -= 2;
    // Bits 0 to 7 hold the kind, 10 to 12 the coding, 13 and 14 the width of the unpacked length
    // less one, and bit 15 announces an own table number. For h = 0xA405 and size 20: kind 5,
    // coding 1, a two-byte length, a table byte, and 20 - 2 - 2 - 1 = 15 stored bytes.
    ws->tx_kind = h & 0xFF;
    ws->tx_coding = (h >> 10) & 7;
    ws->tx_unpacked = 0;
    if (h & 0x1C00) {
      uint32_t const n = ((h >> 13) & 3) + 1;
      if (unsigned const s = mdb_fcursor_num(&cur, &ws->tx_unpacked, n)) return s;
      size -= n;
    }
    if (h & 0x8000) {
      if (unsigned const s = mdb_fcursor_u8(&cur, &ws->tx_table)) return s;
      size -= 1;
    } else {
      ws->tx_table = table.txt_table & 7;
    }
    ws->tx_size = size;
    ws->tx_used_bits = 0;
    ++ws->tx_index;
    ws->tx_pos = cur.pos;
  }
  if (ws->tx_buf == nullptr || ws->tx_buf_size == 0) {
    // Steps over the stored bytes in one go, so tx_pos must still stand at their start. Clearing
    // tx_more makes the next call parse a new header.
    ws->tx_pos += ws->tx_size;
    ws->tx_used_bits += 8 * ws->tx_size;
    ws->tx_more = 0;
    return MDB_OK;
  }
  // A buffer that holds only the terminator could never move the walk on.
  if (ws->tx_buf_size == 1) return MDB_NO_ROOM;
  if (ws->tx_coding != 0) return HuffmanChunk(area, ws);
  // In plain text the stored and delivered bytes are the same, so tx_pos advances with every
  // chunk, unlike in HuffmanChunk.
  uint32_t const left = ws->tx_size - ws->tx_used_bits / 8;
  uint32_t const room = ws->tx_buf_size - 1u;
  uint32_t const n = left < room ? left : room;
  mdb_fcursor_type cur = At(area, ws->tx_pos);
  if (unsigned const s = mdb_fcursor_bytes(&cur, ws->tx_buf, n)) {
    ws->tx_buf[0] = 0;
    return s;
  }
  ws->tx_buf[n] = 0;
  ws->tx_pos += n;
  ws->tx_used_bits += 8 * n;
  ws->tx_more = ws->tx_used_bits / 8 < ws->tx_size;
  return MDB_OK;
}

unsigned MDB_get_txtlist_sz(MDB_work_area_tag_type* area, uint32_t position, uint8_t key, uint32_t* value_a,
                            uint32_t* value_c, uint32_t* value_b) {
  using namespace mdb_text_entities;
  if (area == nullptr || value_a == nullptr || value_c == nullptr || value_b == nullptr) return MDB_FAIL;
  mdb_fcursor_type cur = At(area, position);
  uint32_t length = 0;
  if (unsigned const s = mdb_fcursor_var(&cur, &length)) return s;
  if (length == 0) return MDB_FAIL;
  // The end is capped at the largest 32-bit position instead of wrapping to a small one.
  cur.end = static_cast<uint32_t>(uint64_t{cur.pos} + length > 0xFFFFFFFFu ? 0xFFFFFFFFu : cur.pos + length);
  uint8_t n = 0;
  uint16_t flags = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &n)) return s;
  if (n < 1 || n > 7) return MDB_FAIL;
  if (unsigned const s = mdb_fcursor_u16(&cur, &flags)) return s;
  uint32_t first[3] = {};
  // A variant takes 7 bytes, or 9 when bit 0 of flags adds the third value. The first one is kept
  // as the fallback, and the caller gets the same status for a match and for the fallback.
  for (uint8_t i = 0; i < n; ++i) {
    uint8_t k = 0;
    uint32_t a = 0, b = 0, c = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &k)) return s;
    if (unsigned const s = mdb_fcursor_num(&cur, &a, 2)) return s;
    if (unsigned const s = mdb_fcursor_num(&cur, &b, 4)) return s;
    if (flags & 1) {
      if (unsigned const s = mdb_fcursor_num(&cur, &c, 2)) return s;
    }
    if (k == key) {
      *value_a = a, *value_b = b, *value_c = c;
      return MDB_OK;
    }
    if (i == 0) first[0] = a, first[1] = b, first[2] = c;
  }
  *value_a = first[0], *value_b = first[1], *value_c = first[2];
  return MDB_OK;
}

unsigned MDB_get_txtlist_text(MDB_work_area_tag_type* area, uint32_t offset, char* buffer, uint32_t buffer_size,
                              uint32_t packed_size) {
  using namespace mdb_text_entities;
  if (area == nullptr || buffer == nullptr || buffer_size == 0) return MDB_FAIL;
  buffer[0] = 0;
  uint32_t const at = TextPosition(mdb_get_txt_table(area), offset);
  if (at == 0) return MDB_FAIL;
  mdb_fcursor_type cur = At(area, at);
  if (packed_size == 0) {
    // A read that fails may have filled part of the buffer: it is left empty.
    if (unsigned const s = mdb_fcursor_bytes(&cur, buffer, buffer_size - 1)) {
      buffer[0] = 0;
      return s;
    }
    buffer[buffer_size - 1] = 0;
    return MDB_OK;
  }
  Table_t t;
  if (mdb_get_huffman_tbl(area, 0, &t.table) != MDB_OK || t.table.sym_bits != 8) return MDB_FAIL;
  auto* stored = static_cast<uint8_t*>(std::malloc(packed_size));
  if (stored == nullptr) return MDB_NO_ROOM;
  unsigned status = mdb_fcursor_bytes(&cur, stored, packed_size);
  if (status == MDB_OK) {
    int32_t const n = mdb_unpack_huffman(reinterpret_cast<uint8_t*>(buffer), static_cast<int32_t>(buffer_size - 1),
                                         &t.table, stored, packed_size, nullptr, nullptr, nullptr);
    buffer[n > 0 ? n : 0] = 0;
  }
  std::free(stored);
  return status;
}

/*
 * Answers a query by a chain of bit-field reads, each leading to the offset of the next. Position
 * runs an attempt on the current file and then on the callback's candidates; a successful attempt
 * leaves its entry in slot 0 of its cache, where the query picks it up. MDB_NONE means "not in
 * this file" and moves the search on, while other failures end it. Block and region slots remember
 * their own file, so a cache hit may read from a file other than the current one. The readers
 * share the work area's single window, so they must be used one after another.
 */
#include "MDB_G2s.h"

#include <cstring>

#include "MDB_HostPort.h"

namespace mdb_g2s {

constexpr char kSignature[10] = {'T', 'A', 'L', 'V', 'E', 'X', ' ', 'G', '2', 'S'};
constexpr uint32_t kRegionTableHeader = 20;

// A stored width - 1 in the given bits, plus 1, kept in 8 bits (a stored 255 reads as 0).
uint8_t Width(uint32_t packed, unsigned shift, unsigned bits) {
  // A 5-bit field gives 1 to 32 and so fits Get32; a 6-bit field gives 1 to 64.
  return static_cast<uint8_t>(((packed >> shift) & ((1u << bits) - 1)) + 1);
}
// Unlike Width, a stored 0 stays 0, which the item readers take as "field absent".
uint8_t Bits(uint32_t packed, unsigned shift, unsigned bits) {
  return static_cast<uint8_t>((packed >> shift) & ((1u << bits) - 1));
}

// A forward bit reader over one file through the work area's 16-byte window.
struct Bits_t {
  mdb_fbitbuf_tag_type fb;

  unsigned Start(MDB_g2s_wa_type* wa, mdb_file_type file, uint32_t byte_offset, uint64_t bit_position) {
    // Worked in 64 bits so that large tables do not wrap. Byte offset 100 with record 3 of 13 bits
    // gives 800 + 39 = 839, that is byte 104, bit 7.
    uint64_t const at = uint64_t{byte_offset} * 8 + bit_position;
    if (at / 8 > 0x7FFFFFFFu) return MDB_FAIL;
    // The window may still belong to another file from an earlier Start. For the current file the
    // size noted by MDB_g2s_open_wa is put back instead of setting the window up anew.
    if (file == wa->file) {
      wa->window.file = file;
      wa->window.file_size = wa->file_size;
    } else {
      mdb_init_multi_read_bitbuf_user_hndl(file, &wa->window);  // a slot of an earlier file
    }
    return mdb_fbitbuf_init_custom(file, static_cast<uint32_t>(at / 8), static_cast<uint32_t>(at % 8),
                                   rebuffer_bitbuf, &wa->window, &fb);
  }
  // n bits (0 to 64), least significant first: a field wider than 32 bits is its low 32
  // bits followed by the rest.
  unsigned Get(uint64_t* value, uint32_t n) {
    uint32_t low = 0, high = 0;
    *value = 0;
    // A field of no width reads as 0 and consumes nothing.
    if (n == 0) return MDB_OK;
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &low, n < 32 ? n : 32)) return s;
    if (n > 32) {
      if (unsigned const s = mdb_fbitbuf_fetch(&fb, &high, n - 32)) return s;
    }
    *value = uint64_t{high} << 32 | low;
    return MDB_OK;
  }
  // A field read in one piece (ids, offsets, positions): at most 32 bits.
  unsigned Get32(uint32_t* value, uint32_t n) {
    // Some widths come from 6-bit fields or whole words of the file and can exceed 32; they are
    // refused before anything is read, with value left untouched.
    if (n > 32) return MDB_FAIL;
    uint64_t v = 0;
    unsigned const s = Get(&v, n);
    *value = static_cast<uint32_t>(v);
    return s;
  }
};

// The first 32-bit field of the record at index x record width bits from the offset.
unsigned ReadRecordField(MDB_g2s_wa_type* wa, mdb_file_type file, uint32_t offset, uint64_t index, uint32_t record_width,
                         uint32_t field_width, uint32_t* value) {
  Bits_t b;
  // record_width is the stride between records and field_width what is read of one, so fields
  // after the first are ignored.
  if (unsigned const s = b.Start(wa, file, offset, index * record_width)) return s;
  return b.Get32(value, field_width);
}

// Moves slot i to the front, the slots before it one back.
template <typename Slot>
void ToFront(Slot* slots, uint32_t i) {
  // The last slot ends up holding the entry unused for longest, which the next miss overwrites. A
  // reference to slot i names another entry after the move, so callers fill a slot first and move
  // it last.
  if (i == 0) return;
  Slot const moved = slots[i];
  for (uint32_t k = i; k > 0; --k) slots[k] = slots[k - 1];
  slots[0] = moved;
}

uint16_t Scale16(uint32_t v, uint32_t width) {
  // Aligns the value to the top of 16 bits: 128 in 8 bits becomes 32768, and a 20-bit value loses
  // its lowest 4 bits.
  return static_cast<uint16_t>(width <= 16 ? v << (16 - width) : v >> (width - 16));
}

// The fields every SSID item starts with.
struct ItemFormat_t {
  // extra_width is the room the extra field takes in the stream, extra_value_bits the low part of
  // it that counts. TryBlock and TryRegion refuse headers where the second exceeds the first.
  uint8_t ssid_width, extra_width, extra_value_bits;
  uint64_t ssid_base;
  uint32_t extra_base;
};

// Reads, in stream order, the id, the optional extra field and a 2-bit code: bit 0 is the
// direction, bit 1 marks the last item. What follows differs per list type and is left to the
// caller.
unsigned ReadItemHead(Bits_t* b, ItemFormat_t const& f, MDB_ssid_direction_type* ssid, uint32_t* extra, bool* last) {
  uint64_t v = 0;
  if (unsigned const s = b->Get(&v, f.ssid_width)) return s;
  uint64_t const id = v + f.ssid_base;
  *extra = 0xFFFFFFFFu;
  if (f.extra_width != 0) {
    if (unsigned const s = b->Get(&v, f.extra_width)) return s;
    // With no value bits the field has still been consumed, which keeps the stream in step, but
    // extra stays at "none".
    if (f.extra_value_bits != 0)
      *extra = static_cast<uint32_t>(v & ((uint64_t{1} << f.extra_value_bits) - 1)) + f.extra_base;
  }
  uint64_t code = 0;
  if (unsigned const s = b->Get(&code, 2)) return s;
  ssid->low_ssid = static_cast<uint32_t>(id);
  // Bit 63 of the id gives way to the direction. Id 0x100000005 with code 1 becomes low word 5 and
  // high word 0x80000001.
  ssid->high_ssid_dir = static_cast<uint32_t>(id >> 32 & 0x7FFFFFFFu) | static_cast<uint32_t>(code & 1) << 31;
  *last = (code & 2) != 0;
  return MDB_OK;
}

// Changes the direction and leaves the id alone.
void Flip(MDB_ssid_direction_type* ssid) { ssid->high_ssid_dir ^= 0x80000000u; }

// One adjacency list from count 0; the last item's fraction is what the others leave.
unsigned ReadAdjacencyList(Bits_t* b, MDB_g2s_node_block_header_type const& h, MDB_g2s_ssid_list_type* list) {
  ItemFormat_t const f{h.ssid_width, h.extra_width, h.extra_value_bits, h.ssid_base, h.extra_base};
  list->count = 0;
  // Adds up the scaled fractions, not the stored ones, so the last item also absorbs what scaling
  // lost.
  uint32_t sum = 0;
  // A list with no end mark within kMdbG2sMaxItems items is treated as damaged and fails, rather
  // than running past the array.
  while (list->count < kMdbG2sMaxItems) {
    MDB_g2s_ssid_item_type& item = list->items[list->count];
    item.fraction = 0;
    bool last = false;
    if (unsigned const s = ReadItemHead(b, f, &item.ssid, &item.extra, &last)) return s;
    ++list->count;
    // The last item has no fraction in the stream. With 8-bit fractions 128 and 64 before it the
    // sum is 32768 + 16384 = 49152, which leaves 16383.
    if (last) {
      item.fraction = static_cast<uint16_t>(65535u - sum);
      return MDB_OK;
    }
    uint32_t v = 0;
    if (unsigned const s = b->Get32(&v, h.fraction_width)) return s;
    item.fraction = Scale16(v, h.fraction_width);
    sum += item.fraction;
  }
  return MDB_FAIL;
}

unsigned ReadLineList(Bits_t* b, MDB_g2s_road_feature_header_type const& h, MDB_g2s_line_ssid_list_type* list) {
  ItemFormat_t const f{h.ssid_width, h.extra_width, h.extra_value_bits, h.ssid_base, h.extra_base};
  list->count = 0;
  list->trailing = 0xFFFFu;
  while (list->count < kMdbG2sMaxItems) {
    MDB_g2s_line_ssid_item_type& item = list->items[list->count];
    item.split_index = item.split_fraction = 0xFFFFu;
    bool last = false;
    if (unsigned const s = ReadItemHead(b, f, &item.ssid, &item.extra, &last)) return s;
    ++list->count;
    uint32_t v = 0;
    // The last item stores one split index and no fraction. The index goes to the list's trailing
    // field, and the item keeps 0xFFFF in both of its own.
    if (last) {
      if (unsigned const s = b->Get32(&v, h.split_index_width)) return s;
      list->trailing = static_cast<uint16_t>(v);
      return MDB_OK;
    }
    if (unsigned const s = b->Get32(&v, h.split_index_width)) return s;
    item.split_index = static_cast<uint16_t>(v);
    if (unsigned const s = b->Get32(&v, h.split_fraction_width)) return s;
    item.split_fraction = Scale16(v, h.split_fraction_width);
  }
  return MDB_FAIL;
}

unsigned ReadBlock(mdb_file_type file, uint32_t offset, uint32_t count, void* out, uint32_t size, mdb_ltoh_type const* hook) {
  // Fields beyond a short stored header read as 0: a node block header of 24 bytes leaves
  // extra_format 0, so its items have no extra value.
  std::memset(out, 0, size);
  // A longer stored header is cut to the part known here.
  if (count > size) count = size;
  if (count == 0) return MDB_OK;
  if (offset > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_fread(file, static_cast<int32_t>(offset), out, count, hook);
}

// The current file for a node block: the cache, else the tables, filling the last slot.
unsigned TryBlock(MDB_g2s_wa_type* wa, uint32_t map_id, uint32_t block_id) {
  for (uint32_t i = 0; i < kMdbG2sCacheSlots; ++i) {
    // The file is not compared, so an entry read from an earlier file also counts as a hit. Empty
    // slots carry kMdbG2sNoBlock, which MDB_g2s_get_ssids_for_adjacency turns away beforehand.
    if (wa->blocks[i].node_block_id == block_id && wa->blocks[i].map_id == map_id) {
      ToFront(wa->blocks, i);
      return MDB_OK;
    }
  }
  // The hash key is the map id followed by the block id, as 8 bytes without padding.
  uint8_t key[8];
  std::memcpy(key, &map_id, 4);
  std::memcpy(key + 4, &block_id, 4);
  uint32_t index = 0;
  if (unsigned const s = MDB_mph_get_index(&wa->block_mph, key, sizeof key, &index)) return s;
  Bits_t b;
  if (unsigned const s = b.Start(wa, wa->file, wa->block_index_offset, uint64_t{index} * wa->block_index_width))
    return s;
  uint32_t stored = 0, header_offset = 0;
  if (unsigned const s = b.Get32(&stored, wa->map_id_width)) return s;
  // A perfect hash can give an index even for a key outside its set, so the record's own map id is
  // checked. With base 1000 a stored 23 stands for map 1023. A mismatch sends Position to the next
  // file.
  if (stored + wa->map_id_base != map_id) return MDB_NONE;
  if (unsigned const s = b.Get32(&header_offset, wa->block_header_offset_width)) return s;

  mdb_g2s_packed_node_block_header_type p;
  mdb_ltoh_type const hook{ltoh_g2s_node_block_header, nullptr};
  if (unsigned const s = ReadBlock(wa->file, header_offset, wa->block_header_size, &p, sizeof p, &hook)) return s;
  MDB_g2s_node_block_slot_type& slot = wa->blocks[kMdbG2sCacheSlots - 1];
  // Cleared before filling, so a failure further down cannot leave fields of the evicted entry
  // behind.
  slot = MDB_g2s_node_block_slot_type();
  slot.file = wa->file;
  MDB_g2s_node_block_header_type& h = slot.header;
  h.ssid_width = Width(p.list_format, 0, 6);
  h.fraction_width = Width(p.list_format, 6, 5);
  h.extra_width = Bits(p.list_format, 11, 6);
  h.adj_record_width = Width(p.list_format, 17, 8);
  h.list_pos_width = Width(p.list_format, 25, 5);
  h.adj_mph_offset = header_offset + p.adj_mph_offset;
  h.adj_record_offset = header_offset + p.adj_record_offset;
  h.list_offset = header_offset + p.list_offset;
  h.ssid_base = p.ssid_base;
  // The low 24 bits are the base added to extra values; the 5 bits above them say how many bits of
  // the field count.
  h.extra_base = p.extra_format & 0xFFFFFFu;
  h.extra_value_bits = Bits(p.extra_format, 24, 5);
  unsigned s = h.extra_value_bits > h.extra_width ? MDB_FAIL : MDB_OK;
  if (s == MDB_OK) s = MDB_mph_open_wa(wa->file, h.adj_mph_offset, wa->mph_version, wa->mph_header_size, &slot.adj_mph);
  // The slot is emptied again on failure, so a half-filled header is never found by a later
  // lookup.
  if (s != MDB_OK) {
    slot = MDB_g2s_node_block_slot_type();
    return s;
  }
  // The ids make the slot findable and are therefore set last, once the adjacency table is open.
  slot.map_id = map_id;
  slot.node_block_id = block_id;
  ToFront(wa->blocks, kMdbG2sCacheSlots - 1);
  return MDB_OK;
}

// The current file for a map: the cache, else the map table, filling the last slot.
unsigned TryMap(MDB_g2s_wa_type* wa, uint32_t map_id) {
  for (uint32_t i = 0; i < kMdbG2sCacheSlots; ++i) {
    // Map id 0 marks an empty slot and must not match one.
    if (wa->maps[i].map_id == map_id && map_id != 0) {
      ToFront(wa->maps, i);
      return MDB_OK;
    }
  }
  MDB_g2s_map_slot_type& slot = wa->maps[kMdbG2sCacheSlots - 1];
  slot = MDB_g2s_map_slot_type();
  // MDB_g2s_open_wa opens just the block table. The map table is opened here on each miss, which
  // also ties it to the file that is current now.
  unsigned s = MDB_mph_open_wa(wa->file, wa->map_mph_offset, wa->mph_version, wa->mph_header_size, &wa->map_mph);
  uint32_t index = 0, offset = 0;
  if (s == MDB_OK) s = MDB_mph_get_index(&wa->map_mph, &map_id, 4, &index);
  if (s == MDB_OK)
    s = ReadRecordField(wa, wa->file, wa->map_index_offset, index, wa->map_index_width, wa->region_table_offset_width,
                        &offset);
  if (s != MDB_OK) return s;
  slot.map_id = map_id;
  slot.region_table_offset = offset;
  ToFront(wa->maps, kMdbG2sCacheSlots - 1);
  return MDB_OK;
}

unsigned TryRegion(MDB_g2s_wa_type* wa, uint32_t map_id, uint16_t region) {
  // Must come first: it brings the map to slot 0, from where the region table offset is taken
  // below.
  if (unsigned const s = TryMap(wa, map_id)) return s;
  for (uint32_t i = 0; i < kMdbG2sCacheSlots; ++i) {
    if (wa->regions[i].map_id == map_id && map_id != 0 && wa->regions[i].region == region) {
      ToFront(wa->regions, i);
      return MDB_OK;
    }
  }
  MDB_g2s_region_slot_type& slot = wa->regions[kMdbG2sCacheSlots - 1];
  slot = MDB_g2s_region_slot_type();
  uint32_t t[5];
  mdb_ltoh_type const hook32{mdb_ltoh32, nullptr};
  if (unsigned const s = ReadBlock(wa->file, wa->maps[0].region_table_offset, kRegionTableHeader, t, sizeof t, &hook32))
    return s;
  // The table names its first region, the width of the offset field, the record stride and where
  // the records start. That start is used as a file offset, not relative to the table.
  uint32_t const first = t[0], field_width = t[1], record_width = t[2], records = t[3];
  // The file has no record for regions below the first. Beyond that the index counts from it: with
  // first 10 and records of 20 bits, region 12 starts at bit 40.
  if (region < first) return MDB_NONE;
  uint32_t header_offset = 0;
  if (unsigned const s = ReadRecordField(wa, wa->file, records, region - first, record_width, field_width, &header_offset))
    return s;
  mdb_g2s_packed_road_feature_header_type p;
  mdb_ltoh_type const hook{ltoh_g2s_road_feature_header, nullptr};
  // The full structure is read here, whereas the size of a node block header comes from the file
  // header.
  if (unsigned const s = ReadBlock(wa->file, header_offset, sizeof p, &p, sizeof p, &hook)) return s;
  MDB_g2s_road_feature_header_type& h = slot.header;
  h.ssid_width = Width(p.line_format, 0, 6);
  h.split_index_width = Width(p.line_format, 6, 5);
  h.extra_width = Bits(p.line_format, 11, 6);
  h.list_pos_width = Width(p.line_format, 17, 5);
  h.line_record_width = Width(p.line_format, 22, 5);
  h.split_fraction_width = Width(p.line_format, 27, 5);
  h.first_line = p.first_line;
  h.line_record_offset = header_offset + p.line_record_offset;
  h.list_offset = header_offset + p.list_offset;
  h.ssid_base = p.ssid_base;
  h.extra_base = p.extra_format & 0xFFFFFFu;
  h.extra_value_bits = Bits(p.extra_format, 24, 5);
  // A value part wider than its field cannot be right; the slot is emptied so that nothing of it
  // is cached.
  if (h.extra_value_bits > h.extra_width) {
    slot = MDB_g2s_region_slot_type();
    return MDB_FAIL;
  }
  slot.file = wa->file;
  slot.map_id = map_id;
  slot.region = region;
  ToFront(wa->regions, kMdbG2sCacheSlots - 1);
  return MDB_OK;
}

// The current file first, then the callback's candidates until one holds the entry.
template <typename Try>
unsigned Position(MDB_g2s_wa_type* wa, MDB_g2s_file_op_cb_info_type const* cb, Try const& attempt) {
  unsigned s = MDB_NONE;
  if (wa->file != nullptr) {
    s = attempt();
    // Found or failed, the search is over; only MDB_NONE goes on to the callback.
    if (s != MDB_NONE) return s;
  }
  if (cb == nullptr || cb->func == nullptr) return s;
  if (unsigned const r = cb->func(wa, 0, cb->user)) return r;
  // Ends on a hit, on an error or on a non-zero callback result, so the callback has to report the
  // end of its files or the loop does not finish.
  for (;;) {
    // A callback that returns 0 without leaving a file open counts as a miss.
    s = wa->file != nullptr ? attempt() : MDB_NONE;
    if (s != MDB_NONE) return s;
    if (unsigned const r = cb->func(wa, 1, cb->user)) return r;
  }
}

}  // namespace mdb_g2s

// These hooks change nothing: the packed structures are used in the byte order in which they were
// read.
void ltoh_g2s_header(void*, void*) {}
void ltoh_g2s_node_block_header(void*, void*) {}
void ltoh_g2s_road_feature_header(void*, void*) {}

unsigned rebuffer_bitbuf(mdb_fbitbuf_tag_type* fb) { return mdb_fbitbuf_in_mem_mutli_read_rebuf(fb); }

// Resets memory and no more. A file still held is forgotten without being closed, which is the job
// of MDB_g2s_close_wa.
void MDB_g2s_init_wa(MDB_g2s_wa_type* wa) {
  *wa = MDB_g2s_wa_type();
  MDB_mph_init_wa(&wa->block_mph);
  MDB_mph_init_wa(&wa->map_mph);
}

unsigned mdb_g2s_read_packed_header(mdb_file_type file, mdb_g2s_packed_header_type* header) {
  std::memset(header, 0, sizeof *header);
  uint16_t length = 0;
  // The first two bytes give the header's length and are read alone, to know how much to read
  // next.
  if (unsigned const s = mdb_fread(file, 0, &length, 2, nullptr)) return s;
  if (length > kMdbG2sHeaderSize) length = kMdbG2sHeaderSize;
  uint8_t bytes[kMdbG2sHeaderSize] = {};
  mdb_ltoh_type const hook{ltoh_g2s_header, nullptr};
  // A length of 0 succeeds with a header of zeros, which MDB_g2s_open_wa then refuses for its
  // format flag.
  unsigned const s = length == 0 ? MDB_OK : mdb_fread(file, 0, bytes, length, &hook);
  std::memcpy(header, bytes, sizeof bytes);
  // Replaces the stored length with the capped one, so it never claims more bytes than were read.
  header->header_length = length;
  return s;
}

unsigned MDB_g2s_open_wa(mdb_file_type file, MDB_g2s_wa_type* wa) {
  mdb_g2s_packed_header_type h;
  if (unsigned const s = mdb_g2s_read_packed_header(file, &h)) return s;
  if (h.format_flag != 1 || std::memcmp(h.signature, mdb_g2s::kSignature, sizeof h.signature) != 0) return MDB_FAIL;
  // Opened into a local first: the work area is written to once nothing can fail any more.
  MDB_mph_wa_type block_mph;
  if (unsigned const s = MDB_mph_open_wa(file, h.block_mph_offset, h.mph_version, h.mph_header_size, &block_mph))
    return s;
  // The previous handle is overwritten, not closed. Cached slots may still read from that file, so
  // it has to stay open as long as they can be hit.
  wa->file = file;
  std::memcpy(wa->part_number, h.part_number, 12);
  wa->part_number[12] = 0;
  wa->byte_33 = h.byte_33;
  wa->byte_34 = h.byte_34;
  wa->block_index_width = mdb_g2s::Width(h.block_index_format, 0, 8);
  wa->map_id_width = mdb_g2s::Width(h.block_index_format, 8, 5);
  wa->block_header_offset_width = mdb_g2s::Width(h.block_index_format, 13, 6);
  wa->map_info_width = mdb_g2s::Width(h.block_index_format, 19, 6);
  wa->block_header_size = h.block_header_size;
  wa->mph_header_size = h.mph_header_size;
  wa->mph_version = h.mph_version;
  wa->block_mph_offset = h.block_mph_offset;
  wa->block_index_offset = h.block_index_offset;
  wa->map_id_base = h.map_id_base;
  wa->part_table_offset = h.part_table_offset;
  wa->part_record_size = h.part_record_size;
  wa->part_count = h.part_count;
  wa->map_info_offset = h.map_info_offset;
  wa->map_info_count = h.map_info_count;
  wa->map_index_width = mdb_g2s::Width(h.map_index_format, 0, 8);
  wa->region_table_offset_width = mdb_g2s::Width(h.map_index_format, 8, 6);
  wa->map_mph_offset = h.map_mph_offset;
  wa->map_index_offset = h.map_index_offset;
  wa->block_mph = block_mph;
  mdb_init_multi_read_bitbuf_user_hndl(file, &wa->window);
  // Kept for Bits_t::Start, which puts it back into the window when a read returns to this file.
  wa->file_size = wa->window.file_size;
  return MDB_OK;
}

unsigned MDB_g2s_close_wa(MDB_g2s_wa_type* wa) {
  // The close has to precede the reset, which would lose the handle. The reset also empties the
  // caches, so no slot keeps pointing to the closed file.
  if (wa->file != nullptr) mdb_fclose(&wa->file);
  MDB_g2s_init_wa(wa);
  return MDB_OK;
}

unsigned MDB_g2s_find_wa_for_map_node_block(MDB_g2s_wa_type* wa, MDB_g2s_file_op_cb_info_type const* cb,
                                            uint32_t map_id, uint32_t node_block_id) {
  // On success the block is in wa->blocks[0] and stays there until the next block lookup.
  return mdb_g2s::Position(wa, cb, [&] { return mdb_g2s::TryBlock(wa, map_id, node_block_id); });
}

unsigned MDB_g2s_find_wa_for_map_region(MDB_g2s_wa_type* wa, MDB_g2s_file_op_cb_info_type const* cb,
                                        uint32_t map_id, uint16_t region) {
  // On success the region is in wa->regions[0] and its map in wa->maps[0].
  return mdb_g2s::Position(wa, cb, [&] { return mdb_g2s::TryRegion(wa, map_id, region); });
}

unsigned MDB_g2s_get_ssids_for_adjacency(MDB_g2s_wa_type* wa, MDB_g2s_file_op_cb_info_type const* cb,
                                         uint32_t map_id, uint32_t link_id, bool holder_flag, bool travel_flag,
                                         uint32_t this_node_id, uint32_t that_node_id, uint32_t node_block_id,
                                         MDB_g2s_ssid_list_type* list) {
  if (map_id == 0 || node_block_id == kMdbG2sNoBlock) return MDB_NONE;
  if (unsigned const s = MDB_g2s_find_wa_for_map_node_block(wa, cb, map_id, node_block_id)) return s;
  // Tested after positioning, so even a query turned away here may have changed the current file
  // and the cache order.
  if (link_id == 0xFFFFFFFFu || this_node_id == 0xFFFFFFFFu || that_node_id == 0xFFFFFFFFu) return MDB_NONE;
  MDB_g2s_node_block_slot_type const& slot = wa->blocks[0];
  // The key names the holding node first, whichever end the caller stands at, so both views of a
  // link lead to the same record.
  uint32_t const holder = holder_flag ? this_node_id : that_node_id;
  uint32_t const other = holder_flag ? that_node_id : this_node_id;
  // Byte 0 stays 0 and the four ids follow from byte 1 on, giving 17 bytes without padding.
  uint8_t key[17] = {0};
  std::memcpy(key + 1, &map_id, 4);
  std::memcpy(key + 5, &link_id, 4);
  std::memcpy(key + 9, &holder, 4);
  std::memcpy(key + 13, &other, 4);
  uint32_t index = 0;
  if (unsigned const s = MDB_mph_get_index(&slot.adj_mph, key, sizeof key, &index)) return s;
  mdb_g2s::Bits_t b;
  uint32_t position = 0;
  if (unsigned const s = b.Start(wa, slot.file, slot.header.adj_record_offset,
                                 uint64_t{index} * slot.header.adj_record_width))
    return s;
  // The record yields a bit position counted from the start of the block's lists, not a byte
  // offset.
  if (unsigned const s = b.Get32(&position, slot.header.list_pos_width)) return s;
  if (unsigned const s = b.Start(wa, slot.file, slot.header.list_offset, position)) return s;

  // Equal flags take the first list as stored; differing flags need the opposite direction.
  bool const reverse = holder_flag != travel_flag;
  // Read even when the other direction is wanted: item counts vary, so the end of this list is the
  // only way to find what follows.
  if (unsigned const s = mdb_g2s::ReadAdjacencyList(&b, slot.header, list)) return s;
  // One bit after the first list tells whether a separate list for the other direction comes next.
  uint64_t follow = 0;
  if (unsigned const s = b.Get(&follow, 1)) return s;
  if (!reverse) return MDB_OK;
  // The list for travel the other way, or the first list turned round.
  if (follow == 1) return mdb_g2s::ReadAdjacencyList(&b, slot.header, list);
  // Swaps from both ends inwards: with 3 items, 0 and 2 change places and 1 stays. Each fraction
  // moves with its item.
  for (uint32_t i = 0, j = list->count; i + 1 < j; ++i, --j) std::swap(list->items[i], list->items[j - 1]);
  for (uint32_t i = 0; i < list->count; ++i) mdb_g2s::Flip(&list->items[i].ssid);
  return MDB_OK;
}

unsigned MDB_g2s_get_ssids_for_line(MDB_g2s_wa_type* wa, MDB_g2s_file_op_cb_info_type const* cb, uint32_t map_id,
                                    uint32_t line_id, bool one_direction, MDB_g2s_line_ssid_lists_type* lists) {
  if (map_id == 0 || line_id == 0xFFFFFFFFu || (line_id & 0x2000u) == 0) return MDB_NONE;
  auto const region = static_cast<uint16_t>(line_id >> 16);
  if (unsigned const s = MDB_g2s_find_wa_for_map_region(wa, cb, map_id, region)) return s;
  if (region == 0) return MDB_NONE;
  MDB_g2s_region_slot_type const& slot = wa->regions[0];
  uint32_t const line = line_id & 0xFFFu;
  // Records start at the region's first line, so lower lines have none and the subtraction below
  // cannot wrap.
  if (line < slot.header.first_line) return MDB_NONE;
  uint32_t position = 0;
  if (unsigned const s = mdb_g2s::ReadRecordField(wa, slot.file, slot.header.line_record_offset,
                                                  line - slot.header.first_line, slot.header.line_record_width,
                                                  slot.header.list_pos_width, &position))
    return s;
  mdb_g2s::Bits_t b;
  if (unsigned const s = b.Start(wa, slot.file, slot.header.list_offset, position)) return s;
  MDB_g2s_line_ssid_list_type& first = lists->lists[0];
  MDB_g2s_line_ssid_list_type& second = lists->lists[1];
  if (unsigned const s = mdb_g2s::ReadLineList(&b, slot.header, &first)) return s;
  uint64_t follow = 0;
  if (unsigned const s = b.Get(&follow, 1)) return s;
  // lists[1] is left untouched in this case and may hold data from an earlier call.
  if (one_direction) return MDB_OK;
  if (follow == 1) return mdb_g2s::ReadLineList(&b, slot.header, &second);
  // Without a stored second list the first is copied and its directions are turned; item order and
  // split positions stay the same.
  second = first;
  for (uint32_t i = 0; i < second.count; ++i) mdb_g2s::Flip(&second.items[i].ssid);
  return MDB_OK;
}

unsigned MDB_g2s_map_info_get_first(MDB_g2s_wa_type* wa, uint32_t* map_id, uint32_t* index) {
  *index = 0;
  return MDB_g2s_map_info_get_next(wa, map_id, index);
}

unsigned MDB_g2s_map_info_get_next(MDB_g2s_wa_type* wa, uint32_t* map_id, uint32_t* index) {
  // This is the normal end of the enumeration, when index has reached the count.
  if (*index >= wa->map_info_count) return MDB_NONE;
  // The map id is the leading field of the record, so it cannot be wider than the whole record.
  if (wa->map_id_width > wa->map_info_width) return MDB_FAIL;
  uint32_t field = 0;
  unsigned const s =
      mdb_g2s::ReadRecordField(wa, wa->file, wa->map_info_offset, *index, wa->map_info_width, wa->map_id_width, &field);
  *map_id = field + wa->map_id_base;
  // Advances after a failed read too, so a caller that carries on gets the next record. map_id is
  // meaningful only when the result is MDB_OK.
  ++*index;
  return s;
}

unsigned MDB_g2s_htf_part_number_get_first(MDB_g2s_wa_type* wa, char* text, uint16_t* index) {
  *index = 0;
  return MDB_g2s_htf_part_number_get_next(wa, text, index);
}

unsigned MDB_g2s_htf_part_number_get_next(MDB_g2s_wa_type* wa, char* text, uint16_t* index) {
  // A record size of 0 is taken as "no table".
  if (wa->part_record_size == 0 || *index >= wa->part_count) return MDB_NONE;
  // Each record starts with the 12 characters of the part number; anything longer is skipped by
  // the stride.
  if (wa->part_record_size < 12) return MDB_FAIL;
  uint64_t const at = uint64_t{wa->part_table_offset} + uint64_t{*index} * wa->part_record_size;
  std::memset(text, 0, 13);
  unsigned const s = at > 0x7FFFFFFFu ? MDB_FAIL : mdb_fread(wa->file, static_cast<int32_t>(at), text, 12, nullptr);
  text[12] = 0;
  // As with the map list, the index moves on even when the read failed.
  ++*index;
  return s;
}

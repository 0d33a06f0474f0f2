/*
 * Buffers small reads from a map file in three ways. mdb_fbuf_type serves runs of bytes through a
 * buffer of the caller; mdb_fbitbuf_tag_type serves bit fields forwards or backwards, loading 32
 * bits at a time from a window that its refill routine supplies; mdb_read_span_scope keeps a block
 * of bytes in reach of other readers on the same thread. A bit buffer must be set up by an init
 * call, which loads the first window. After that the fetch calls share its word, bits and pos, so
 * one buffer has to stay with readers of one direction and bit order.
 */
#include "MDB_FileBuffers.h"

#include <cstring>

#include "MDB_HostPort.h"

namespace mdb_file_buffers {

// A shift by 32 is undefined for a 32-bit value, so the full mask is a case of its own.
inline uint32_t Mask(uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }

// The innermost scope of this thread. The scopes form a stack through previous_, so a window is
// never seen by another thread.
thread_local mdb_read_span_scope* tSpan = nullptr;

// The file's size without moving its position for good; 0 when it cannot be told.
uint32_t FileSize(mdb_file_type file) {
  uint32_t const at = mdb_ftell(file);
  uint32_t const size = mdb_fseek(file, 0, 2);
  mdb_fseek(file, static_cast<int32_t>(at), 0);
  return size == 0xFFFFFFFFu ? 0 : size;
}

// Places the data at the end of the buffer, so that buf_idx == buf_size means empty whatever the
// amount loaded. With a 16-byte buffer and 5 bytes left in the file, they go to data[11] to
// data[15] and reading starts at index 11.
unsigned Fill(mdb_fbuf_type* fbuf) {
  int32_t d = fbuf->buf_size;
  if (int64_t{fbuf->next_pos} + d > fbuf->file_size) d = fbuf->file_size - fbuf->next_pos;
  // At or past the end one byte is still asked for, so that the file layer reports the error and
  // not this routine.
  if (d <= 0) d = 1;
  uint8_t* const at = fbuf->data + (fbuf->buf_size - d);
  unsigned const status = mdb_fread(fbuf->file, fbuf->next_pos, at, static_cast<uint32_t>(d), nullptr);
  // The position moves on also when the read failed; a fill at the last representable
  // position (a failing one: no file reaches it) stays there instead of wrapping.
  int64_t const next = int64_t{fbuf->next_pos} + d;
  fbuf->next_pos = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
  // A failed fill loaded nothing: a seek back into its range must not serve the stale
  // bytes of the buffer as file data.
  fbuf->fill_cnt = status == MDB_OK ? static_cast<uint8_t>(d) : 0;
  fbuf->buf_idx = status == MDB_OK ? static_cast<uint8_t>(fbuf->buf_size - d) : fbuf->buf_size;
  return status;
}

// Loads the next four bytes forwards into word (little-endian); 1 when no byte is there.
unsigned LoadForward(mdb_fbitbuf_tag_type* fb) {
  // cur points at the byte at pos, and limit is the position just after the window. A refill that
  // returns 0 may still have found nothing, so cur and limit are tested again.
  if (fb->cur == nullptr || fb->limit <= fb->pos) {
    if (fb->refill(fb) != MDB_OK || fb->cur == nullptr || fb->limit <= fb->pos) return MDB_FAIL;
  }
  uint32_t avail = fb->limit - fb->pos;
  if (avail >= 4) {
    fb->word = uint32_t{fb->cur[0]} | uint32_t{fb->cur[1]} << 8 | uint32_t{fb->cur[2]} << 16 | uint32_t{fb->cur[3]} << 24;
    fb->cur += 4;
    fb->pos += 4;
    return MDB_OK;
  }
  // The word's position moves on by four bytes whatever the data holds, so that the bytes
  // still unread in it always end at pos.
  uint32_t const start = fb->pos;
  uint32_t word = 0;
  uint32_t k = 0;
  // The window ends inside the word. Its last bytes are taken first and pos is moved past them,
  // because refill loads the window that starts at pos.
  for (; k < avail; ++k) word |= uint32_t{fb->cur[k]} << (8 * k);
  fb->pos += avail;
  fb->cur += avail;
  uint32_t take = 0;
  if (fb->refill(fb) == MDB_OK && fb->cur != nullptr && fb->limit > fb->pos) {
    avail = fb->limit - fb->pos;
    // Bytes past a window shorter than the missing ones read as 0.
    take = avail < 4 - k ? avail : 4 - k;
    for (uint32_t i = 0; i < take; ++i) word |= uint32_t{fb->cur[i]} << (8 * (k + i));
    fb->cur += take;
  }
  // Fewer than four bytes were found, so pos is about to point past the data. Dropping the window
  // forces the next load to refill and so to notice the end.
  if (k + take < 4) fb->cur = nullptr;
  fb->pos = start + 4;
  fb->word = word;
  return MDB_OK;
}

// Loads the four bytes at and below pos into word (little-endian); 1 when no byte is there.
unsigned LoadBackward(mdb_fbitbuf_tag_type* fb) {
  auto available = [fb]() -> uint32_t {
    if (fb->cur == nullptr) return 0;
    // Going down, limit is one below the lowest byte of the window. The unsigned difference stays
    // right when limit wraps below 0: pos 2 with 3 bytes available gives limit 0xFFFFFFFF, and the
    // difference is 3.
    return fb->pos - fb->limit;
  };
  if (available() == 0) {
    if (fb->refill(fb) != MDB_OK || available() == 0) return MDB_FAIL;
  }
  uint32_t const start = fb->pos;
  uint32_t word = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    if (available() == 0) {
      if (fb->refill(fb) != MDB_OK || available() == 0) {
        // The missing bytes read as 0; the next load refills.
        fb->cur = nullptr;
        break;
      }
    }
    // The byte at the highest position goes to the top of the word, where the
    // most-significant-first reader starts.
    word |= uint32_t{*fb->cur} << (8 * (3 - k));
    --fb->cur;
    --fb->pos;
  }
  // pos moves down by four even when bytes were missing, because SkipBackward works out the next
  // unread byte from pos and the number of unread bits.
  fb->pos = start - 4;
  fb->word = word;
  return MDB_OK;
}

unsigned Byte(mdb_fbitbuf_tag_type* fb, uint32_t* value, bool backward) {
  return backward ? mdb_fbitbuf_rev_fetch(fb, value, 8) : mdb_fbitbuf_fetch(fb, value, 8);
}

// The low bits of the first byte tell how many bytes follow, and its other bits are the lowest
// bits of the value. The four forms hold 7, 14, 21 and 29 bits. For example 0x0A then 0x01 is the
// 2-byte form: 0x0A >> 2 = 2, plus 1 << 6, gives 66.
unsigned VarSize(mdb_fbitbuf_tag_type* fb, uint32_t* value, bool backward) {
  uint32_t first;
  if (unsigned const s = Byte(fb, &first, backward)) return s;
  uint32_t follow = 0;
  uint32_t count;
  uint32_t shift;
  if (first & 1) {
    *value = first >> 1;
    return MDB_OK;
  }
  if ((first & 3) == 2) {
    count = 1, shift = 6;
  } else if ((first & 7) == 4) {
    count = 2, shift = 5;
  } else {
    count = 3, shift = 5;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t b;
    if (unsigned const s = Byte(fb, &b, backward)) return s;
    follow |= b << (8 * i);
  }
  *value = (first >> (8 - shift)) | (follow << shift);
  return MDB_OK;
}

// Reads a size and a code packed in 1, 2 or 3 bytes; width tells how many bits the code has. With
// bit 0 clear one byte holds both: 0x2C gives code 2 and size 5. Low bits 01 mean a 6-bit code and
// an 8-bit size, and low bits 11 a 10-bit code and a 12-bit size.
unsigned SmallVarSize(mdb_fbitbuf_tag_type* fb, uint16_t* size, uint16_t* code, uint8_t* width, bool backward) {
  uint32_t first;
  if (unsigned const s = Byte(fb, &first, backward)) return s;
  if ((first & 1) == 0) {
    *code = static_cast<uint16_t>((first >> 1) & 3);
    *size = static_cast<uint16_t>(first >> 3);
    *width = 2;
    return MDB_OK;
  }
  uint32_t b1;
  if (unsigned const s = Byte(fb, &b1, backward)) return s;
  if ((first & 3) == 1) {
    *code = static_cast<uint16_t>(first >> 2);
    *size = static_cast<uint16_t>(b1);
    *width = 6;
    return MDB_OK;
  }
  uint32_t b2;
  if (unsigned const s = Byte(fb, &b2, backward)) return s;
  // The code continues in the low four bits of u. The bytes 0x07, 0x21, 0x03 give u = 0x0321, code
  // 1 | 1 << 6 = 65 and size 0x32 = 50.
  uint32_t const u = b1 | b2 << 8;
  *code = static_cast<uint16_t>((first >> 2) | ((u & 0xF) << 6));
  *size = static_cast<uint16_t>(u >> 4);
  *width = 10;
  return MDB_OK;
}

// After a backward read, moves to count bytes below the next unread byte and empties word.
unsigned SkipBackward(mdb_fbitbuf_tag_type* fb, uint32_t count) {
  // Works in whole bytes, so the reads before it must have ended on a byte boundary. If a load at
  // 100 moved pos to 96 and one byte was read, 3 are unread and the next is at 96 + 3 = 99; a
  // count of 10 then leads to 89.
  uint32_t const unread = (32 - fb->bits) / 8;
  fb->pos = fb->pos + unread - count;
  // bits = 32 means that the whole word has been read, so the next fetch loads from the new
  // position.
  fb->bits = 32;
  fb->word = 0;
  fb->cur = nullptr;
  if (fb->refill(fb) != MDB_OK || fb->cur == nullptr) return MDB_FAIL;
  return MDB_OK;
}

// Reads n bits most significant first from a word whose top `bits` bits are read, loading
// the next word forwards (byte-swapped) or backwards as needed.
unsigned FetchMsbFirst(mdb_fbitbuf_tag_type* fb, uint32_t* value, uint32_t n, bool backward) {
  if (n == 0 || n > 32) return MDB_FAIL;
  // bits counts the bits already read here, while mdb_fbitbuf_fetch keeps the number still unread
  // in it.
  uint32_t const have = 32 - fb->bits;
  if (have >= n) {
    *value = (fb->word << fb->bits) >> (32 - n);
    fb->bits += n;
    return MDB_OK;
  }
  // What is left in the old word becomes the high part of the result. With nothing left the shift
  // would be by 32, which is undefined, hence the test.
  uint32_t const high = have > 0 ? (fb->word << fb->bits) >> (32 - have) : 0;
  if (backward) {
    if (unsigned const s = LoadBackward(fb)) return s;
  } else {
    if (unsigned const s = LoadForward(fb)) return s;
    // LoadForward puts the first file byte lowest. The swap puts it on top, so that it is read
    // first.
    fb->word = __builtin_bswap32(fb->word);
  }
  // With 4 bits left and n = 8, need is 4: the old bits move up by 4 and the top 4 bits of the new
  // word fill the gap. need is 32 only when nothing was left, and then there is no high part to
  // shift.
  uint32_t const need = n - have;
  *value = (need == 32 ? 0 : high << need) | (fb->word >> (32 - need));
  fb->bits = need;
  return MDB_OK;
}

// Going backward, the first byte stored is the one at the highest position, so the output is in
// reverse file order. After an error the bytes read so far are already in the destination.
unsigned ByteRun(mdb_fbitbuf_tag_type* fb, void* destination, uint32_t count, bool backward) {
  auto* out = static_cast<uint8_t*>(destination);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t b;
    if (unsigned const s = Byte(fb, &b, backward)) return s;
    out[i] = static_cast<uint8_t>(b);
  }
  return MDB_OK;
}

// Sets a bit buffer up at a position with its refill routine and loads the first window,
// then skips bit_offset bits with the reader of its direction.
unsigned Start(mdb_fbitbuf_tag_type* fb, mdb_file_type file, uint32_t position, uint32_t bit_offset,
               mdb_fbitbuf_refill_type refill, void* user, bool backward) {
  // Both values mean an empty word, 32 bits read or 0 bits unread, so the first fetch loads one.
  fb->bits = backward ? 32 : 0;
  fb->word = 0;
  fb->pos = position;
  fb->file = file;
  fb->user = user;
  fb->refill = refill;
  fb->cur = nullptr;
  // A start position without any data fails here and not at the first fetch.
  if (fb->refill(fb) != MDB_OK || fb->cur == nullptr) return MDB_FAIL;
  if (bit_offset == 0) return MDB_OK;
  uint32_t skipped;
  uint32_t const n = bit_offset > 32 ? 32 : bit_offset;
  return backward ? mdb_fbitbuf_rev_fetch(fb, &skipped, n) : mdb_fbitbuf_fetch(fb, &skipped, n);
}

}  // namespace mdb_file_buffers

// Reads no data: buf_idx is set to the end, so the first fetch fills the buffer. The buffer stays
// the caller's and must live as long as fbuf. Only its first 255 bytes are used, because the sizes
// and indexes are kept in 8 bits.
unsigned mdb_fbuf_init(mdb_fbuf_type* fbuf, mdb_file_type file, int32_t position, uint8_t* buffer, uint32_t buffer_size) {
  if (!MDB_fopen_chk(file)) return MDB_FAIL;
  fbuf->file = file;
  fbuf->next_pos = position;
  fbuf->file_size = static_cast<int32_t>(mdb_file_buffers::FileSize(file));
  fbuf->data = buffer;
  fbuf->buf_size = static_cast<uint8_t>(buffer_size < 255 ? buffer_size : 255);
  fbuf->buf_idx = fbuf->buf_size;
  fbuf->fill_cnt = 0;
  return MDB_OK;
}

unsigned mdb_fbuf_fetch(mdb_fbuf_type* fbuf, void* destination, uint16_t count, mdb_ltoh_type const* hook) {
  auto* out = static_cast<uint8_t*>(destination);
  uint32_t copied = 0;
  // With an empty buffer the loop below would copy 0 bytes each time and never end.
  if (count > 0 && fbuf->buf_size == 0) return MDB_FAIL;
  // A request may be larger than the buffer: 20 bytes through an unfilled 16-byte buffer take two
  // fills. When a later fill fails, the earlier bytes are already in the destination and the hook
  // is not called.
  while (copied < count) {
    if (fbuf->buf_idx >= fbuf->buf_size) {
      if (unsigned const s = mdb_file_buffers::Fill(fbuf)) return s;
    }
    uint32_t n = fbuf->buf_size - fbuf->buf_idx;
    if (n > count - copied) n = count - copied;
    std::memcpy(out + copied, fbuf->data + fbuf->buf_idx, n);
    fbuf->buf_idx = static_cast<uint8_t>(fbuf->buf_idx + n);
    copied += n;
  }
  if (hook != nullptr && hook->cb != nullptr) hook->cb(destination, hook->ctx);
  return MDB_OK;
}

unsigned mdb_fbuf_seek(mdb_fbuf_type* fbuf, int32_t position) {
  // The buffer holds the fill_cnt bytes just below next_pos. With 16 bytes loaded up to 116, a
  // seek to 110 only sets buf_idx to 16 - 6 = 10.
  if (fbuf->fill_cnt > 0 && position >= fbuf->next_pos - fbuf->fill_cnt && position < fbuf->next_pos) {
    fbuf->buf_idx = static_cast<uint8_t>(fbuf->buf_size - (fbuf->next_pos - position));
    return MDB_OK;
  }
  // The position is not checked here; a bad one shows up as an error in the next fetch.
  fbuf->buf_idx = fbuf->buf_size;
  fbuf->fill_cnt = 0;
  fbuf->next_pos = position;
  return MDB_OK;
}

unsigned forward_rebuffer(mdb_fbitbuf_tag_type* fb) {
  // An empty window is set up first, so each early return leaves the buffer without data. Having
  // no data at pos returns MDB_OK with cur null, which is why the callers test cur too.
  fb->cur = nullptr;
  fb->limit = fb->pos;
  if (!MDB_fopen_chk(fb->file)) return MDB_FAIL;
  // The window is asked for straight away: a position at or past the end has none (the
  // seek past the end fails and moves nothing), and then the file's position is put back
  // where it was, as a size check before the seek would have left it. Asking the size on
  // every refill cost three calls into the file layer for each bit buffer set up.
  uint32_t const was = mdb_ftell(fb->file);
  if (fb->pos > 0x7FFFFFFFu || mdb_fseek(fb->file, static_cast<int32_t>(fb->pos), 0) == 0xFFFFFFFFu) return MDB_OK;
  uint8_t const* ptr = nullptr;
  uint32_t const count = mdb_get_fbuf(fb->file, &ptr, nullptr);
  if (count == 0 || ptr == nullptr) {
    mdb_fseek(fb->file, static_cast<int32_t>(was), 0);
    return MDB_OK;
  }
  fb->cur = ptr;
  fb->limit = fb->pos + count;
  return MDB_OK;
}

unsigned reverse_rebuffer(mdb_fbitbuf_tag_type* fb) {
  fb->cur = nullptr;
  fb->limit = fb->pos;
  if (!MDB_fopen_chk(fb->file)) return MDB_FAIL;
  // Also catches a pos that has moved below 0, since it wraps to a large unsigned number. A size
  // that cannot be told is 0 and gives no window either.
  if (fb->pos >= mdb_file_buffers::FileSize(fb->file)) return MDB_OK;
  if (mdb_fseek(fb->file, static_cast<int32_t>(fb->pos), 0) == 0xFFFFFFFFu) return MDB_OK;
  uint8_t const* ptr = nullptr;
  uint32_t back = 0;
  uint32_t const count = mdb_get_fbuf(fb->file, &ptr, &back);
  if (count == 0 || back == 0 || ptr == nullptr) return MDB_OK;
  fb->cur = ptr;
  // back counts the bytes from the start of the block up to and including the one at pos, so limit
  // ends one below the lowest of them.
  fb->limit = fb->pos - back;
  return MDB_OK;
}

// Needs user to point at a mdb_mbitbuf_mem_type. pos is an offset into its data, the whole block
// is one window, and the file is not used.
unsigned mdb_fbitbuf_in_mem_rebuf(mdb_fbitbuf_tag_type* fb) {
  auto const* mem = static_cast<mdb_mbitbuf_mem_type const*>(fb->user);
  fb->limit = mem->len;
  fb->cur = fb->pos < mem->len ? mem->data + fb->pos : nullptr;
  return MDB_OK;
}

// Loads up to 16 bytes into the user's own buffer, so the window does not depend on the file
// layer's. Each refill overwrites the last one, and a failed read counts as no data.
unsigned mdb_fbitbuf_in_mem_mutli_read_rebuf(mdb_fbitbuf_tag_type* fb) {
  auto* user = static_cast<mdb_mbitbuf_multi_read_user_type*>(fb->user);
  fb->cur = nullptr;
  fb->limit = fb->pos;
  if (fb->pos >= user->file_size) return MDB_OK;
  uint32_t n = user->file_size - fb->pos;
  if (n > 16) n = 16;
  if (mdb_fread(user->file, static_cast<int32_t>(fb->pos), user->buf, n, nullptr) != MDB_OK) return MDB_OK;
  fb->cur = user->buf;
  fb->limit = fb->pos + n;
  return MDB_OK;
}

// Must run before the bit buffer is set up, because that calls the refill routine at once and it
// needs file_size. The size is taken once and serves all later refills.
unsigned mdb_init_multi_read_bitbuf_user_hndl(mdb_file_type file, mdb_mbitbuf_multi_read_user_type* user) {
  user->file = file;
  user->file_size = mdb_file_buffers::FileSize(file);
  std::memset(user->buf, 0, sizeof user->buf);
  return MDB_OK;
}

unsigned mdb_fbitbuf_init(mdb_file_type file, uint32_t byte_position, uint32_t bit_offset, mdb_fbitbuf_tag_type* fb) {
  return mdb_fbitbuf_init_custom(file, byte_position, bit_offset, forward_rebuffer, nullptr, fb);
}

// The refill routine has to point cur at the byte at pos and set limit just after the window, or
// leave cur null when there is none. user must stay valid as long as the buffer is read.
unsigned mdb_fbitbuf_init_custom(mdb_file_type file, uint32_t byte_position, uint32_t bit_offset,
                                 mdb_fbitbuf_refill_type refill, void* user, mdb_fbitbuf_tag_type* fb) {
  return mdb_file_buffers::Start(fb, file, byte_position, bit_offset, refill, user, false);
}

// Reads the lowest bits first; the unread bits are the top `bits` bits of word. From a fresh word
// 0x000000AB two fetches of 4 bits give 0xB and then 0xA.
unsigned mdb_fbitbuf_fetch(mdb_fbitbuf_tag_type* fb, uint32_t* value, uint32_t n) {
  if (n == 0 || n > 32) return MDB_FAIL;
  if (fb->bits >= n) {
    *value = (fb->word << (fb->bits - n)) >> (32 - n);
    fb->bits -= n;
    return MDB_OK;
  }
  uint32_t const have = fb->bits;
  // The bits left over are the low part of the result, and the next word supplies the rest above
  // them. With 3 left and n = 10, 7 come from the new word and 25 stay unread. A failed load
  // returns before the old word is touched.
  uint32_t const low = have > 0 ? fb->word >> (32 - have) : 0;
  if (unsigned const s = mdb_file_buffers::LoadForward(fb)) return s;
  uint32_t const need = n - have;
  *value = low | ((fb->word & mdb_file_buffers::Mask(need)) << have);
  fb->bits = 32 - need;
  return MDB_OK;
}

unsigned mdb_fbitbuf_fetch_bytes(mdb_fbitbuf_tag_type* fb, void* destination, uint32_t count) {
  return mdb_file_buffers::ByteRun(fb, destination, count, false);
}

unsigned mdb_fbitbuf_get_var_sz(mdb_fbitbuf_tag_type* fb, uint32_t* value) {
  return mdb_file_buffers::VarSize(fb, value, false);
}

unsigned mdb_fbitbuf_get_sm_var_sz(mdb_fbitbuf_tag_type* fb, uint16_t* size, uint16_t* code, uint8_t* code_width) {
  return mdb_file_buffers::SmallVarSize(fb, size, code, code_width, false);
}

// Puts n bits in front of the stream, so that the next fetch of n bits returns value. word can
// hold only these, so the whole unread bytes go back first: with 16 bits unread pos moves back by
// 2 and the window is loaded again. Unread bits that do not fill a byte are dropped.
unsigned mdb_fbitbuf_prepend(mdb_fbitbuf_tag_type* fb, uint32_t value, uint32_t n) {
  if (n == 0 || n > 32) return MDB_OK;
  uint32_t const back = fb->bits / 8;
  if (back > 0) {
    fb->pos -= back;
    if (fb->refill(fb) != MDB_OK || fb->cur == nullptr) return MDB_FAIL;
  }
  fb->word = value << (32 - n);
  fb->bits = n;
  return MDB_OK;
}

unsigned mdb_fbitbuf_fetch_rev(mdb_fbitbuf_tag_type* fb, uint32_t* value, uint32_t n) {
  return mdb_file_buffers::FetchMsbFirst(fb, value, n, false);
}

// end_position is the byte read first, not the one after it; reading goes down from there.
unsigned mdb_fbitbuf_rev_init(mdb_file_type file, uint32_t end_position, uint32_t bit_offset, mdb_fbitbuf_tag_type* fb) {
  return mdb_file_buffers::Start(fb, file, end_position, bit_offset, reverse_rebuffer, nullptr, true);
}

unsigned mdb_fbitbuf_rev_fetch(mdb_fbitbuf_tag_type* fb, uint32_t* value, uint32_t n) {
  return mdb_file_buffers::FetchMsbFirst(fb, value, n, true);
}

unsigned mdb_fbitbuf_rev_get_bytes(mdb_fbitbuf_tag_type* fb, void* destination, uint32_t count) {
  return mdb_file_buffers::ByteRun(fb, destination, count, true);
}

unsigned mdb_fbitbuf_rev_get_var_sz(mdb_fbitbuf_tag_type* fb, uint32_t* value) {
  return mdb_file_buffers::VarSize(fb, value, true);
}

unsigned mdb_fbitbuf_rev_get_sm_var_sz(mdb_fbitbuf_tag_type* fb, uint16_t* size, uint16_t* code, uint8_t* code_width) {
  return mdb_file_buffers::SmallVarSize(fb, size, code, code_width, true);
}

// Reads the length stored at the end of an item and jumps over that many bytes below it, to the
// end of the item before.
unsigned mdb_fbitbuf_rev_skip_var_sz(mdb_fbitbuf_tag_type* fb) {
  uint32_t n;
  if (unsigned const s = mdb_fbitbuf_rev_get_var_sz(fb, &n)) return s;
  return mdb_file_buffers::SkipBackward(fb, n);
}

// Only the size matters for the jump; the code and its width are read and dropped.
unsigned mdb_fbitbuf_rev_skip_sm_var_sz(mdb_fbitbuf_tag_type* fb) {
  uint16_t size, code;
  uint8_t width;
  if (unsigned const s = mdb_fbitbuf_rev_get_sm_var_sz(fb, &size, &code, &width)) return s;
  return mdb_file_buffers::SkipBackward(fb, size);
}

mdb_read_span_scope::mdb_read_span_scope(mdb_file_type file, uint32_t position, uint32_t count, uint32_t file_size)
    : previous_(mdb_file_buffers::tSpan), file_(file), start_(position) {
  // The result is not needed: a failed load leaves an empty window, and readers then go to the
  // file.
  Load(position, count, file_size);
  mdb_file_buffers::tSpan = this;
}

// Reads nothing yet. The first call of bytes() finds the window empty and loads it at the position
// asked for.
mdb_read_span_scope::mdb_read_span_scope(mdb_file_type file, uint32_t count)
    : previous_(mdb_file_buffers::tSpan), file_(file), start_(0), refill_(count < kMaxBytes ? count : kMaxBytes) {
  mdb_file_buffers::tSpan = this;
}

// Scopes must end in the reverse order of their start and on the same thread, or tSpan would be
// left pointing at the wrong one.
mdb_read_span_scope::~mdb_read_span_scope() { mdb_file_buffers::tSpan = previous_; }

bool mdb_read_span_scope::Load(uint32_t position, uint32_t count, uint32_t file_size) {
  start_ = position;
  // Cleared before the read, so that a failed load cannot offer the old bytes under the new start.
  len_ = 0;
  uint32_t n = count < kMaxBytes ? count : kMaxBytes;
  // The window is cut at the end of the file: position 90 with a size of 100 leaves at most 10
  // bytes.
  if (position >= file_size) n = 0;
  else if (file_size - position < n) n = file_size - position;
  if (n == 0 || !MDB_fopen_chk(file_) || uint64_t{position} + n > 0x7FFFFFFFu ||
      mdb_fread(file_, static_cast<int32_t>(position), data_, n, nullptr) != MDB_OK) {
    return false;
  }
  len_ = n;
  return true;
}

// Only the innermost scope is asked, even if an outer one holds the bytes. The pointer leads into
// the scope's own buffer and is good only until the next load, so the caller has to copy what it
// needs at once.
uint8_t const* mdb_read_span_scope::bytes(mdb_file_type file, uint64_t position, uint32_t count) {
  mdb_read_span_scope* span = mdb_file_buffers::tSpan;
  if (span == nullptr || span->file_ != file) return nullptr;
  auto inside = [&] { return position >= span->start_ && position + count <= uint64_t{span->start_} + span->len_; };
  if (inside()) return span->data_ + (position - span->start_);
  // The window can move only if the request fits in it. Otherwise the caller reads from the file
  // and the window stays as it is.
  if (count > span->refill_ || position > 0x7FFFFFFFu) return nullptr;
  // The size is asked for on the first move only and then kept for the life of the scope.
  if (!span->sized_) {
    span->file_size_ = mdb_file_buffers::FileSize(file);
    span->sized_ = true;
  }
  // The new window starts at the requested position. It may be cut at the end of the file, so the
  // range is tested again.
  if (!span->Load(static_cast<uint32_t>(position), span->refill_, span->file_size_) || !inside()) return nullptr;
  return span->data_ + (position - span->start_);
}

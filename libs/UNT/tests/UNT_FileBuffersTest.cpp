// The record buffer and the bit readers over a file's page window, and over memory.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "FIL_CachedReadFile.h"
#include "MDB_FileBuffers.h"
#include "TLX_TestFolder.h"

namespace {

using tlx::test::Bytes;

class MdbFileBuffers : public tlx::test::TempFolderTest_t {
 protected:
  MdbFileBuffers() : TempFolderTest_t("tlx_mdb_bits_") {}
  // A file of the bytes, as the engine holds it.
  mdb_file_type File(Bytes const& bytes) {
    std::string const name = std::string("f").append(std::to_string(mFiles.size()));
    mFiles.push_back(std::make_unique<fil::CachedReadFile_t>(MakeFile(name, bytes), 4));
    return mFiles.back().get();
  }

 private:
  std::vector<std::unique_ptr<fil::CachedReadFile_t>> mFiles;
};

TEST_F(MdbFileBuffers, ForwardFieldsLeastSignificantFirst) {
  mdb_fbitbuf_tag_type fb;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_init(File({0xB4, 0x01}), 0, 0, &fb));
  uint32_t v;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 3));
  EXPECT_EQ(4u, v);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 5));
  EXPECT_EQ(22u, v);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 8));
  EXPECT_EQ(1u, v);
  // The rest of the word past the data reads as 0; the next load has no byte.
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 16));
  EXPECT_EQ(0u, v);
  EXPECT_EQ(MDB_FAIL, mdb_fbitbuf_fetch(&fb, &v, 1));

  ASSERT_EQ(MDB_OK, mdb_fbitbuf_init(File({0xB4, 0x01}), 0, 3, &fb));
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 5));
  EXPECT_EQ(0xB4u >> 3, v);
}

TEST_F(MdbFileBuffers, MostSignificantFirstAndBackwards) {
  mdb_fbitbuf_tag_type fb;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_init(File({0xB4, 0x01}), 0, 0, &fb));
  // Switch to the most-significant-first mode: nothing unread in the word.
  fb.bits = 32 - fb.bits;
  fb.word = __builtin_bswap32(fb.word);
  uint32_t v;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch_rev(&fb, &v, 3));
  EXPECT_EQ(5u, v);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch_rev(&fb, &v, 5));
  EXPECT_EQ(20u, v);

  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_init(File({0x11, 0x22, 0x80}), 2, 0, &fb));
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_fetch(&fb, &v, 1));
  EXPECT_EQ(1u, v);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_fetch(&fb, &v, 15));
  EXPECT_EQ(0x22u, v);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_fetch(&fb, &v, 8));
  EXPECT_EQ(0x11u, v);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_fetch(&fb, &v, 8));
  EXPECT_EQ(0u, v);
  EXPECT_EQ(MDB_FAIL, mdb_fbitbuf_rev_fetch(&fb, &v, 8));
}

TEST_F(MdbFileBuffers, VariableSizeNumbersBothWays) {
  struct Case_t {
    Bytes bytes;
    uint32_t value;
  };
  for (Case_t const& c : {Case_t{{0x04, 0x12, 0x34}, 0x68240}, {{0x0F}, 7}, {{0x02, 0x01}, 0x40},
                          {{0x08, 0x01, 0x02, 0x03}, 0x030201u << 5 | 1}}) {
    mdb_fbitbuf_tag_type fb;
    ASSERT_EQ(MDB_OK, mdb_fbitbuf_init(File(c.bytes), 0, 0, &fb));
    uint32_t v = 0;
    ASSERT_EQ(MDB_OK, mdb_fbitbuf_get_var_sz(&fb, &v));
    EXPECT_EQ(c.value, v);
    // The same number laid out backwards: the first byte highest, the following below it.
    Bytes reversed(c.bytes.rbegin(), c.bytes.rend());
    ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_init(File(reversed), static_cast<uint32_t>(reversed.size() - 1), 0, &fb));
    ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_get_var_sz(&fb, &v));
    EXPECT_EQ(c.value, v);
  }
  mdb_fbitbuf_tag_type fb;
  uint16_t size, code;
  uint8_t width;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_init(File({0x2A, 0x05, 0x07, 0xFF, 0x34, 0x12}), 0, 0, &fb));
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_get_sm_var_sz(&fb, &size, &code, &width));
  EXPECT_EQ(1, code);
  EXPECT_EQ(5, size);
  EXPECT_EQ(2, width);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_get_sm_var_sz(&fb, &size, &code, &width));
  EXPECT_EQ(1, code);
  EXPECT_EQ(7, size);
  EXPECT_EQ(6, width);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_get_sm_var_sz(&fb, &size, &code, &width));
  EXPECT_EQ(0x3F | (0x4 << 6), code);
  EXPECT_EQ(0x123, size);
  EXPECT_EQ(10, width);
}

TEST_F(MdbFileBuffers, ReadsCrossPageWindows) {
  Bytes bytes(3 * 4096 + 17);
  std::iota(bytes.begin(), bytes.end(), 0);
  mdb_file_type const file = File(bytes);
  // Forwards from just before a page end, one byte at a time and in words.
  mdb_fbitbuf_tag_type fb;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_init(file, 4094, 0, &fb));
  for (uint32_t at = 4094; at < 4094 + 64; ++at) {
    uint32_t v;
    ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 8));
    ASSERT_EQ(at & 0xFF, v) << at;
  }
  uint32_t v;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 32));
  uint32_t const at = 4094 + 64;
  EXPECT_EQ(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24, v);
  // Backwards across the page start at 8192.
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_init(file, 8194, 0, &fb));
  for (uint32_t at = 8194; at > 8194 - 40; --at) {
    ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_fetch(&fb, &v, 8));
    ASSERT_EQ(at & 0xFF, v) << at;
  }
  uint8_t back[3];
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_get_bytes(&fb, back, 3));
  EXPECT_EQ(((8194 - 40) & 0xFF), back[0]);
  // Skipping a small field's size backwards: byte 0x18 at 100 says size 3, code 0.
  Bytes skip(110, 0xEE);
  skip[100] = 0x18;
  skip[96] = 0x55;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_init(File(skip), 100, 0, &fb));
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_skip_sm_var_sz(&fb));
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_rev_fetch(&fb, &v, 8));
  EXPECT_EQ(0x55u, v);
}

TEST_F(MdbFileBuffers, PrependAndInMemoryRefills) {
  Bytes const data = {0xAA, 0x55, 0x0F};
  mdb_mbitbuf_mem_type mem{data.data(), static_cast<uint32_t>(data.size())};
  mdb_fbitbuf_tag_type fb;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_init_custom(nullptr, 0, 0, mdb_fbitbuf_in_mem_rebuf, &mem, &fb));
  uint32_t v;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 12));
  EXPECT_EQ(0x5AAu, v);
  // Bits 4-7 of the second byte are dropped: the next read starts at the third byte, after
  // the prepended bits.
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_prepend(&fb, 0x3, 2));
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 2));
  EXPECT_EQ(3u, v);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 8));
  EXPECT_EQ(0x0Fu, v);
  EXPECT_EQ(MDB_OK, mdb_fbitbuf_prepend(&fb, 1, 0));

  mdb_mbitbuf_multi_read_user_type user;
  Bytes big(40);
  std::iota(big.begin(), big.end(), 0);
  ASSERT_EQ(MDB_OK, mdb_init_multi_read_bitbuf_user_hndl(File(big), &user));
  EXPECT_EQ(40u, user.file_size);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_init_custom(user.file, 14, 0, mdb_fbitbuf_in_mem_mutli_read_rebuf, &user, &fb));
  uint8_t run[26];
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch_bytes(&fb, run, 26));
  for (int i = 0; i < 26; ++i) EXPECT_EQ(14 + i, run[i]);
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_fetch(&fb, &v, 16));
  EXPECT_EQ(0u, v);
  EXPECT_EQ(MDB_FAIL, mdb_fbitbuf_fetch(&fb, &v, 8));
}

TEST_F(MdbFileBuffers, RecordBuffer) {
  uint8_t buffer[300];
  mdb_fbuf_type fbuf;
  EXPECT_EQ(MDB_FAIL, mdb_fbuf_init(&fbuf, nullptr, 0, buffer, 300));
  ASSERT_EQ(MDB_OK, mdb_fbuf_init(&fbuf, File({1, 2, 3, 4}), 0, buffer, 300));
  EXPECT_EQ(255, fbuf.buf_size);
  uint8_t out[10];
  ASSERT_EQ(MDB_OK, mdb_fbuf_fetch(&fbuf, out, 4, nullptr));
  EXPECT_EQ(4, out[3]);
  EXPECT_EQ(MDB_FAIL, mdb_fbuf_fetch(&fbuf, out, 10, nullptr));
  // The failed fill at the file's end loaded nothing: seeking back to the end and reading
  // fails again instead of handing out a byte left in the buffer.
  ASSERT_EQ(MDB_OK, mdb_fbuf_seek(&fbuf, 4));
  EXPECT_EQ(MDB_FAIL, mdb_fbuf_fetch(&fbuf, out, 1, nullptr));
  ASSERT_EQ(MDB_OK, mdb_fbuf_seek(&fbuf, 2));
  ASSERT_EQ(MDB_OK, mdb_fbuf_fetch(&fbuf, out, 2, nullptr));
  EXPECT_EQ(3, out[0]);
  EXPECT_EQ(4, out[1]);

  Bytes bytes(600);
  std::iota(bytes.begin(), bytes.end(), 0);
  ASSERT_EQ(MDB_OK, mdb_fbuf_init(&fbuf, File(bytes), 100, buffer, 16));
  ASSERT_EQ(MDB_OK, mdb_fbuf_seek(&fbuf, 90));  // before any fetch: just moves
  ASSERT_EQ(MDB_OK, mdb_fbuf_fetch(&fbuf, out, 3, nullptr));
  EXPECT_EQ(90, out[0]);
  ASSERT_EQ(MDB_OK, mdb_fbuf_seek(&fbuf, 100));  // inside the loaded bytes
  ASSERT_EQ(MDB_OK, mdb_fbuf_fetch(&fbuf, out, 10, nullptr));
  EXPECT_EQ(100, out[0]);
  EXPECT_EQ(109, out[9]);
  ASSERT_EQ(MDB_OK, mdb_fbuf_seek(&fbuf, 596));
  ASSERT_EQ(MDB_OK, mdb_fbuf_fetch(&fbuf, out, 4, nullptr));
  EXPECT_EQ(599 & 0xFF, out[3]);
  EXPECT_EQ(MDB_FAIL, mdb_fbuf_fetch(&fbuf, out, 1, nullptr));

  // A position a damaged record names at the top of the signed range: the fetch fails,
  // again and again, and the position does not wrap.
  ASSERT_EQ(MDB_OK, mdb_fbuf_seek(&fbuf, INT32_MAX));
  EXPECT_EQ(MDB_FAIL, mdb_fbuf_fetch(&fbuf, out, 1, nullptr));
  EXPECT_EQ(MDB_FAIL, mdb_fbuf_fetch(&fbuf, out, 1, nullptr));
  EXPECT_EQ(INT32_MAX, fbuf.next_pos);
}

}  // namespace


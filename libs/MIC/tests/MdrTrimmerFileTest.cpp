// The trimmer's driver guards, file access, header and record-number machinery over indexes
// made by the test map builder.
#include <gtest/gtest.h>

#include <filesystem>

#include "MDR_Trimmer.h"
#include "MdrTestSupport.h"

namespace {

using mdr_test_support::Bytes;
using mdr_test_support::Le;
using mdr_test_support::OpenMdr_t;
namespace mb = tlx::mapbuild::mdr;

// Five maps, postal codes spread over them: map m holds codes 2m - 1 and 2m.
mb::Product_t FiveMaps() {
  mb::Product_t p;
  p.mapIds = {501, 502, 503, 504, 505};
  p.names = {"A", "B"};
  // Codes are added in map order, so a code equals its one-based position in the list: map 3 holds
  // codes 5 and 6. The record numbers expected by the tests below rest on this.
  for (uint32_t m = 1; m <= 5; ++m)
    for (uint32_t k = 0; k < 2; ++k) p.postalCodes.push_back({m, 2 * m - 1 + k, 0});
  return p;
}

void OpenOut(mdr::Trimmer_t& t, OpenMdr_t const& src, std::string const& name) {
  auto const path = std::filesystem::path(src.folder.Path()) / name;
  // Opening with in | out alone fails when the file does not exist; trunc is what creates it, and
  // it also empties one left by an earlier loop round.
  t.mOut.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  // A failing ASSERT leaves this helper but not the test that called it.
  ASSERT_TRUE(t.mOut.is_open());
}

TEST(MdrTrimmerDriver, MissingMapIdFailsBeforeTheOutputExists) {
  OpenMdr_t src(mb::BuildWithRecordNumbers(FiveMaps()));
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  // 501 exists and 999 does not, so one unknown id is enough to refuse the whole list.
  EXPECT_THROW(t.TrimMdr(src.PathOf("OUT.MDR"), {501, 999}, nullptr, nullptr), mdr::Assert_t);
  EXPECT_FALSE(std::filesystem::exists(src.folder.Path() / "OUT.MDR"));
  mdr::Trimmer_t twice(src.wa);
  // A repeated id is refused as well, not folded into one.
  EXPECT_THROW(twice.EstimateSize({501, 501}), mdr::Assert_t);
}

TEST(MdrTrimmerDriver, MapIdFlagClearFailsTheEstimate) {
  mb::Product_t const p = FiveMaps();
  Bytes bytes = mb::BuildWithRecordNumbers(p);
  // Byte 39 holds the low flag bits of the map table described at header position 29. The index
  // still opens with bit 0 clear, so the refusal comes from the trimmer.
  bytes[39] &= 0xFE;
  OpenMdr_t src(bytes);
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  EXPECT_THROW(t.EstimateSize({501}), mdr::Assert_t);
}

TEST(MdrTrimmerDriver, CallbackStoppingAtZeroLeavesAnEmptyClosedOutput) {
  OpenMdr_t src(mb::BuildWithRecordNumbers(FiveMaps()));
  mdr::Trimmer_t t(src.wa);
  std::vector<int> seen;
  // The lambda captures nothing so that it can be passed as a plain callback; the vector reaches
  // it through the data pointer.
  auto stop = [](uint8_t pct, void* data) {
    static_cast<std::vector<int>*>(data)->push_back(pct);
    return false;
  };
  EXPECT_THROW(t.TrimMdr(src.PathOf("OUT.MDR"), {502}, stop, &seen), mdr::Abort_t);
  // One call with 0 and no more: returning false stops the trim before anything is written, though
  // the output file has been created by then.
  EXPECT_EQ(seen, std::vector<int>{0});
  EXPECT_FALSE(t.mOut.is_open());
  ASSERT_TRUE(std::filesystem::exists(src.folder.Path() / "OUT.MDR"));
  EXPECT_EQ(std::filesystem::file_size(src.folder.Path() / "OUT.MDR"), 0u);
}

TEST(MdrTrimmerDriver, ProgressIsBoundedAndNeedsAnEstimate) {
  OpenMdr_t src(mb::BuildWithRecordNumbers(FiveMaps()));
  mdr::Trimmer_t t(src.wa);
  EXPECT_THROW(t.GetCompletionPercentage(10), mdr::Assert_t);
  t.mEstimatedSize = 1000;
  EXPECT_EQ(t.GetCompletionPercentage(0), 0);
  // 505 of 1000 is 50.5 percent, and the fraction is dropped. A position past the estimate, such
  // as 5000, is held at 100.
  EXPECT_EQ(t.GetCompletionPercentage(505), 50);
  EXPECT_EQ(t.GetCompletionPercentage(5000), 100);
  t.mEstimatedSize = 0xFFFFFFFFu;
  EXPECT_EQ(t.GetCompletionPercentage(0xFFFFFFF0u), 99);  // no overflow on large positions
}

TEST(MdrTrimmerHeader, StoredLengthDecidesWhatIsRead) {
  struct Case_t { uint16_t stored; unsigned zeroFrom; };
  // A stored length of 700 has its bytes taken up to 572, not 700, and 1000 is cut to the 772
  // bytes the trimmer holds. The rest of the old header must read as zero.
  for (Case_t const c : {Case_t{772, 772}, Case_t{700, 572}, Case_t{1000, 772}}) {
    mb::Product_t p = FiveMaps();
    p.headerLength = c.stored;
    Bytes bytes = mb::BuildWithRecordNumbers(p);
    OpenMdr_t src(bytes);
    ASSERT_EQ(src.status, 0u) << c.stored;
    mdr::Trimmer_t t(src.wa);
    t.InitHeaders();
    EXPECT_EQ(t.mNewHdr.u16(0), 772) << c.stored;
    EXPECT_EQ(t.mOldHdr.u16(0), c.stored);
    // Starts at 2 because bytes 0 and 1 are the stored length, compared just above.
    for (unsigned i = 2; i < c.zeroFrom; ++i) ASSERT_EQ(t.mOldHdr.bytes[i], bytes[i]) << c.stored << " at " << i;
    for (unsigned i = c.zeroFrom; i < 772; ++i) ASSERT_EQ(t.mOldHdr.bytes[i], 0) << c.stored << " at " << i;
    EXPECT_EQ(t.mLblOffSz, 3);
  }
}

TEST(MdrTrimmerHeader, UpdateHeaderWithCountriesButNoStates) {
  mb::Product_t p = FiveMaps();
  Bytes bytes = mb::BuildWithRecordNumbers(p);
  // Flags words: state locations without a state level, country spellings with bits 0-4.
  auto setU32 = [&bytes](unsigned at, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  setU32(310, 0x801);
  setU32(408, 0x0F);
  setU32(422, 0x1F);
  setU32(324, 0x3);
  OpenMdr_t src(bytes);
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  // Both marks are set before InitHeaders runs, so they come from the constructor and the source's
  // flags.
  EXPECT_TRUE(t.mNoStates);
  EXPECT_FALSE(t.mNoCountries);
  t.InitHeaders();
  t.UpdateHeader();
  EXPECT_EQ(t.mNewHdr.u32(310), 0u);
  EXPECT_EQ(t.mNewHdr.u32(408), 0u);
  // 0x1F without bit 0 (0x01) and bit 3 (0x08) leaves 0x16.
  EXPECT_EQ(t.mNewHdr.u32(422), 0x16u);  // bits 0 and 3 cleared, the others kept
  EXPECT_EQ(t.mNewHdr.u32(324), 0x2u);
  for (unsigned i = 195; i < 246; ++i) ASSERT_EQ(t.mNewHdr.bytes[i], 0) << i;
  // The date is taken from the clock during the run, so it can be checked against bounds but not
  // against fixed values.
  EXPECT_GE(t.mNewHdr.u16(14), 2026);
  EXPECT_GE(t.mNewHdr.u8(16), 1);
  EXPECT_LE(t.mNewHdr.u8(16), 12);
}

TEST(MdrTrimmerFile, CopyUpdateBitsAndPartialBytes) {
  Bytes bytes = mb::BuildWithRecordNumbers(FiveMaps());
  bytes.resize(bytes.size() + 3000);
  // Since 7 is odd, i * 7 runs through all 256 byte values before repeating, so a copy shifted by
  // a few bytes cannot match by chance.
  for (std::size_t i = bytes.size() - 3000; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  auto const tail = static_cast<int>(bytes.size() - 3000);
  OpenMdr_t src(bytes);
  mdr::Trimmer_t t(src.wa);
  t.mEstimatedSize = 100000;
  OpenOut(t, src, "OUT.MDR");
  EXPECT_EQ(t.copy_tbl(tail, 0, 0), 0);
  // 2500 bytes placed at output position 10 make a file of 2510 bytes.
  EXPECT_EQ(t.copy_tbl(tail, 2500, 10), 2500);
  // ReadFile reads the file separately from this stream, so bytes still buffered in mOut would be
  // missing.
  t.mOut.flush();
  Bytes const out = src.ReadFile("OUT.MDR");
  ASSERT_EQ(out.size(), 2510u);
  EXPECT_TRUE(std::equal(out.begin() + 10, out.end(), bytes.begin() + tail));

  uint8_t const zero[4] = {0, 0, 0, 0};
  t.WriteFileBytes(0, zero, 4);
  // Three bits from bit 2 give 0b00011100, 0x1C; the value's surplus high bits must not spill into
  // bits 5-7.
  t.UpdateFilePartialByte(0, 2, 0xFF, 3);
  uint16_t const seven = 0x7F;
  t.UpdateFileBits({1, 5}, &seven, 7);  // bits 5-7 of byte 1, 0-3 of byte 2
  uint8_t const three = 0x05;
  // 0b101 shifted up by 5 is 0xA0. The run ends exactly at the byte's edge, where a needless step
  // into byte 4 would show.
  t.UpdateFileBits({3, 5}, &three, 3);  // bits 5-7 of byte 3 only
  t.UpdateFilePartialByte(0, 0, 0xFF, 0);  // zero bits: unchanged
  // The start bit must be 0-7 and the count at most 8.
  EXPECT_THROW(t.UpdateFilePartialByte(0, 8, 1, 1), mdr::Assert_t);
  EXPECT_THROW(t.UpdateFilePartialByte(0, 0, 1, 9), mdr::Assert_t);
  t.mOut.flush();
  Bytes const patched = src.ReadFile("OUT.MDR");
  EXPECT_EQ(patched[0], 0x1C);
  EXPECT_EQ(patched[1], 0xE0);
  EXPECT_EQ(patched[2], 0x0F);
  EXPECT_EQ(patched[3], 0xA0);
  EXPECT_EQ(patched[4], 0);  // the next byte is left alone
  EXPECT_EQ(patched[10], bytes[tail]);
}

TEST(MdrTrimmerFile, FailedPositioningEndsTheWrite) {
  OpenMdr_t src(mb::BuildWithRecordNumbers(FiveMaps()));
  mdr::Trimmer_t t(src.wa);
  uint8_t const b = 1;
  EXPECT_THROW(t.WriteFileBytes(0, &b, 1), mdr::Assert_t);  // not open
  OpenOut(t, src, "OUT.MDR");
  // The file stays open here, so an open check alone would not notice the failure.
  t.mOut.setstate(std::ios::failbit);  // a stream that can no longer be positioned
  EXPECT_THROW(t.WriteFileBytes(4, &b, 1), mdr::Exception_t);
}

TEST(MdrTrimmerRnums, MapIdTableKeepsSourceOrderAndRenumbers) {
  OpenMdr_t src(mb::BuildWithRecordNumbers(FiveMaps()));
  // The same two maps in both orders must give the same table, since the order of the request does
  // not count.
  for (auto const& ids : {std::vector<uint32_t>{503, 501}, std::vector<uint32_t>{501, 503}}) {
    mdr::Trimmer_t t(src.wa);
    t.InitHeaders();
    OpenOut(t, src, "MAPS.MDR");
    EXPECT_EQ(t.pack_map_id_tbl(ids, 0, false), 8u);
    t.mOut.flush();
    Bytes const out = src.ReadFile("MAPS.MDR");
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(Le(out, 0, 4), 501u);
    EXPECT_EQ(Le(out, 4, 4), 503u);
    // Old map number to new, both from 1: map 3 becomes 2 once map 2 is gone.
    EXPECT_EQ(t.mMapIdxMap, (std::map<uint32_t, uint32_t>{{1, 1}, {3, 2}}));
    EXPECT_FALSE(t.mAllMapsKept);
    EXPECT_EQ(t.mNewMapIdxSz, 1);
    EXPECT_EQ(t.mOldMapIdxSz, 1);
    EXPECT_EQ(t.mNewHdr.rec_sz(29), 4);
    ASSERT_EQ(t.mRnmInfo.size(), 2u);
    EXPECT_EQ(t.mRnmInfo[1].mMapIdx, 3u);
    std::vector<uint32_t> codes;
    t.fetch_rnums(codes, 4, 0);
    EXPECT_EQ(codes, (std::vector<uint32_t>{1, 2, 5, 6}));
    // The last argument picks a kept map by its new number, with 0 for all of them: 2 means source
    // map 3, hence codes 5 and 6. With two maps kept, 3 is out of range.
    t.fetch_rnums(codes, 4, 2);
    EXPECT_EQ(codes, (std::vector<uint32_t>{5, 6}));
    t.fetch_rnums(codes, 7, 0);  // no country localities
    EXPECT_TRUE(codes.empty());
    EXPECT_THROW(t.fetch_rnums(codes, 9, 0), mdr::Assert_t);
    EXPECT_THROW(t.fetch_rnums(codes, 4, 3), mdr::Assert_t);
  }
  mdr::Trimmer_t all(src.wa);
  all.EstimateSize({505, 504, 503, 502, 501});
  EXPECT_TRUE(all.mAllMapsKept);
  // Five maps with two postal codes each.
  EXPECT_EQ(all.mKeptCnt[1], 10u);
}

TEST(MdrTrimmerRnums, ExtensionBlocksAndRenumbering) {
  for (uint16_t const rs : {8, 12}) {
    OpenMdr_t src(mb::BuildWithRecordNumbers(FiveMaps(), rs));
    mdr::Trimmer_t t(src.wa);
    t.EstimateSize({502, 504});
    ASSERT_EQ(t.mRnm2Info.size(), 2u);
    // The extension offset is present from a record size of 12 up; with 8 it stays 0, while the
    // postal codes found are the same.
    EXPECT_EQ(t.mRnm2Info[0].mOffset != 0, rs >= 12);
    std::vector<uint32_t> codes;
    t.fetch_rnums(codes, 4, 0);
    EXPECT_EQ(codes, (std::vector<uint32_t>{3, 4, 7, 8}));
  }
  OpenMdr_t src(mb::BuildWithRecordNumbers(FiveMaps()));
  mdr::Trimmer_t t(src.wa);
  uint32_t n = 99;
  std::vector<uint32_t> const kept{5, 9, 12};
  // The result is the one-based position in the ascending list, so 9 in {5, 9, 12} gives 2.
  EXPECT_TRUE(t.find_old_rnum_idx(kept, 9, n));
  EXPECT_EQ(n, 2u);
  EXPECT_FALSE(t.find_old_rnum_idx(kept, 10, n));
  // A miss resets n to 0 instead of leaving the 2 from the call before.
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(t.find_old_rnum_idx(kept, 12, n));
  EXPECT_EQ(n, 3u);
  // An empty list counts as a caller's error, not as a miss.
  EXPECT_THROW(t.find_old_rnum_idx({}, 1, n), mdr::Assert_t);
}

TEST(MdrTrimmerAccel, FixedTablesAreWrittenWithTheirLengthFields) {
  OpenMdr_t src(mb::BuildWithRecordNumbers(FiveMaps()));
  mdr::Trimmer_t t(src.wa);
  t.mEstimatedSize = 1000;
  OpenOut(t, src, "ACC.MDR");
  EXPECT_EQ(t.pack_accel_tbls(0), 0u);
  for (int k = 0; k < 2; ++k) {
    mdr::pckd_acc_tbl_t tbl;
    tbl.mFlags = mdr::Trimmer_t::get_acc_flags(200, 4, 4);  // 4 key bytes, 1-byte numbers
    for (uint32_t i = 1; i <= 10; ++i) {
      mdr::pckd_acc_type e;
      // Copies the eight letters without a terminator; the next line then makes the keys ascend
      // from 'B'.
      std::memcpy(e.mKey, "KEYSTONE", 8);
      e.mKey[0] = static_cast<uint8_t>('A' + i);
      e.mRnum = i * 10 + static_cast<uint32_t>(k);
      tbl.mEntries.push_back(e);
    }
    t.mAccTbls.push_back(tbl);
  }
  t.mAccTbls[1].mFlags = mdr::Trimmer_t::get_acc_flags(200, 4, 2);
  // A table takes 1 length byte, 2 flag bytes and 10 entries of 4 key bytes and 1 number byte: 53,
  // and 106 for both.
  EXPECT_EQ(t.pack_accel_tbls(0), 106u);
  t.mOut.flush();
  Bytes const out = src.ReadFile("ACC.MDR");
  ASSERT_EQ(out.size(), 106u);
  // The length counts what follows it, 2 + 50 = 52, and is stored doubled with the low bit set.
  EXPECT_EQ(out[0], 52 * 2 + 1);  // one-byte length field of 52
  EXPECT_EQ(Le(out, 1, 2), t.mAccTbls[0].mFlags);
  EXPECT_EQ(out[3], 'B');
  EXPECT_EQ(out[4], 'E');
  EXPECT_EQ(out[7], 10);
  // The second table keeps two significant key bytes and zeroes the rest.
  EXPECT_EQ(out[53 + 3], 'B');
  EXPECT_EQ(out[53 + 4], 'E');
  EXPECT_EQ(out[53 + 5], 0);
  // The second table starts at 53; its first number follows 3 leading bytes and 4 key bytes, and
  // is 1 * 10 + 1.
  EXPECT_EQ(out[53 + 7], 11);
}

}  // namespace

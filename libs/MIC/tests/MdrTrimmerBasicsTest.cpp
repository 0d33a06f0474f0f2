// The search-index trimmer's pure helpers: the bit queue, the variable-size length field,
// accelerator descriptor words and key widths, and feature-type keys.
#include <gtest/gtest.h>

#include "MDR_BitQueue.h"
#include "MDR_Trimmer.h"

namespace {

// One queue runs through the whole test, so each pop starts at the bit where the last one stopped
// and the expected values depend on this order.
TEST(MdrBitQueue, ReadsLsbFirstAndStopsAtTheExtraBits) {
  uint8_t const data[3] = {0xB5, 0x3C, 0xFF};  // 2 whole bytes, 3 valid bits of the third
  mdr::BitQueue_t q(data, 2, 3);
  uint8_t taken = 0;
  // Asking for zero bits moves nothing: the next pop still starts at bit 0.
  EXPECT_EQ(q.pop_uintx(0, taken), 0u);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(q.pop_uintx(2, taken), 0x1u);  // bits 0-1 of 0xB5
  EXPECT_EQ(taken, 2);
  // 14 bits from byte 0, bit 2 end at byte 2, bit 0.
  EXPECT_EQ(q.pop_uintx(14, taken), (0xB5u >> 2) | (0x3Cu << 6));
  EXPECT_EQ(taken, 14);
  EXPECT_FALSE(q.end());
  // Asking for more than is left is no error; taken tells how many bits of the value count.
  EXPECT_EQ(q.pop_uintx(32, taken), 0x7u);  // only the 3 extra bits remain
  EXPECT_EQ(taken, 3);
  EXPECT_TRUE(q.end());
  EXPECT_EQ(q.pop_uintx(5, taken), 0u);
  EXPECT_EQ(taken, 0);
  q.reset();
  unsigned total = 0;
  // The pops take 5, 5, 5, 4 and 0 bits; the 0 ends the loop, and the sum is 2 * 8 + 3.
  do {
    q.pop_uintx(5, taken);
    total += taken;
  } while (taken != 0);
  EXPECT_EQ(total, 19u);
  q.reset();
  EXPECT_EQ(q.pop_uintx(32, taken), 0xB5u | 0x3Cu << 8 | 0x7u << 16);
  EXPECT_EQ(taken, 19);
}

TEST(MdrTrimmerHelpers, VariableSizeLengthField) {
  struct Case_t { uint32_t v, coded; uint16_t bytes; };
  // The lowest set bit of the coded value gives the length: bit 0 for one byte, bit 1 for two, bit
  // 2 for three, none of these for four. So 128 no longer fits seven bits and becomes 128 * 4 + 2
  // = 0x0202. The cases sit on both sides of the steps at 128 and 16384.
  for (Case_t const c : {Case_t{0, 0x01, 1}, Case_t{127, 0xFF, 1}, Case_t{128, 0x0202, 2},
                         Case_t{16383, 16383u * 4 + 2, 2}, Case_t{16384, 0x020004, 3},
                         Case_t{2097152, 2097152u * 8, 4}}) {
    uint32_t coded = 0;
    uint16_t bytes = 0;
    mdr::Trimmer_t::form_var_sz_fld(c.v, coded, bytes);
    EXPECT_EQ(coded, c.coded) << c.v;
    EXPECT_EQ(bytes, c.bytes) << c.v;
  }
}

TEST(MdrTrimmerHelpers, AcceleratorWordsAndKeyWidths) {
  EXPECT_EQ(mdr::Trimmer_t::get_acc_flags(300, 3, 3), 0x021B);
  EXPECT_EQ(mdr::Trimmer_t::get_acc_flags(300, 4, 2), 0x2323);
  EXPECT_EQ(mdr::Trimmer_t::get_acc_flags(70000, 2, 2), 0x011D);
  EXPECT_THROW(mdr::Trimmer_t::get_acc_flags(300, 16, 16), mdr::Assert_t);
  EXPECT_THROW(mdr::Trimmer_t::get_acc_flags(300, 9, 8), mdr::Assert_t);
  // The 4 was accepted above with a 2, so here the zero is what gets refused.
  EXPECT_THROW(mdr::Trimmer_t::get_acc_flags(300, 4, 0), mdr::Assert_t);
  // Each pair straddles a threshold, and the threshold itself already takes the larger width.
  for (auto [n, w] : {std::pair<uint32_t, uint32_t>{69999, 2}, {70000, 3}, {124999, 3}, {125000, 4},
                      {1999999, 4}, {2000000, 5}})
    EXPECT_EQ(mdr::Trimmer_t::get_acc_elem_cnt_needed(n), w) << n;
}

TEST(MdrTrimmerHelpers, FeatureTypeKeys) {
  struct Case_t { uint8_t group, type, sub, kind, b1, b2; };
  for (Case_t const c : {Case_t{1, 7, 0, 2, 7, 0}, Case_t{1, 7, 1, 3, 20, 7}, Case_t{2, 7, 0, 2, 42, 7},
                         Case_t{8, 7, 1, 3, 17, 7}, Case_t{10, 3, 0, 2, 89, 3}, Case_t{13, 3, 0, 2, 102, 3},
                         Case_t{14, 3, 0, 2, 18, 3}, Case_t{16, 3, 0, 2, 50, 3}, Case_t{20, 3, 1, 3, 62, 3},
                         Case_t{20, 3, 0, 255, 0, 0}, Case_t{9, 3, 1, 255, 0, 0}, Case_t{65, 3, 0, 4, 3, 0},
                         Case_t{77, 3, 0, 255, 0, 0}}) {
    mdr::flist_info_type e;
    mdr::Trimmer_t::set_flist_entry(c.group, c.type, e, c.sub);
    EXPECT_EQ(e.mKind, c.kind) << int(c.group);
    // With kind 255 the two key bytes are not compared; the zeros in those rows only fill the
    // table.
    if (c.kind != 255) {
      EXPECT_EQ(e.mB1, c.b1) << int(c.group);
      EXPECT_EQ(e.mB2, c.b2) << int(c.group);
    }
  }
}

TEST(MdrTrimmerHelpers, ExceptionsCarryFileLineAndMessage) {
  try {
    MDR_THROW("second layout not built");
  } catch (mdr::Exception_t const& e) {
    EXPECT_STREQ(e.what(), "second layout not built");
    EXPECT_NE(e.File().find("MdrTrimmerBasicsTest"), std::string::npos);
    EXPECT_GT(e.Line(), 0);
  }
  try {
    MDR_ASSERT(false);
  } catch (mdr::Exception_t const& e) {
    // The assertion's type derives from Exception_t, so a handler for the base catches both; its
    // message is empty.
    EXPECT_NE(dynamic_cast<mdr::Assert_t const*>(&e), nullptr);
    EXPECT_STREQ(e.what(), "");
  }
}

}  // namespace

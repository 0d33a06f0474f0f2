// Position and almanac records against the bytes the tools' struct generator packs from the
// protocol's layout tables, the fix correction of older units, and the almanac's transfers
// with the simulated unit.
#include <gtest/gtest.h>

#include <cmath>

#include "GLO_Exception.h"
#include "IOA_Channel.h"
#include "IOA_Exception.h"
#include "IOA_Position.h"
#include "IOA_Protocols.h"
#include "IOL_Exception.h"
#include "IOU_SimBus.h"
#include "IOU_UsbLink.h"
#include "THR_Cancel.h"
#include "TLX_LinkRecords.h"

namespace ioa_positiontest {

using Bytes_t = std::vector<unsigned char>;

Bytes_t Generated(const std::string& arguments) { return tlx::test::LinkRecordBytes(arguments); }

iol::Frame_t FrameOf(uint16_t id, const Bytes_t& bytes) { return iol::Frame_t(id, bytes.data(), bytes.size()); }

// A position record of the given fix kind, time and position.
Bytes_t Pvt(int fix, const std::string& tow = "0", int leap = 0, int weekStart = 0, const std::string& lat = "0.5",
            const std::string& lon = "-1.25") {
  return Generated("pvt 100.5 1 2 3 " + std::to_string(fix) + " " + tow + " " + lat + " " + lon + " 4 5 6 20.25 " +
                   std::to_string(leap) + " " + std::to_string(weekStart));
}

TEST(IoaPvtTest, FieldsLieWhereTheLayoutPutsThem) {
  const Bytes_t bytes = Pvt(3, "86400.25", 18, 7000);
  ASSERT_EQ(bytes.size(), 64u);
  ioa::PvtData_t pvt;
  pvt.AcceptFrame(FrameOf(51, bytes));
  EXPECT_EQ(pvt.fix, 3u);
  // The altitude is the sum of two fields: 100.5 + 20.25.
  EXPECT_EQ(pvt.Alt().value(), 120.75);
  EXPECT_EQ(pvt.latitude, 0.5);
  EXPECT_EQ(pvt.longitude, -1.25);
  EXPECT_EQ(pvt.leapSeconds, 18);
  EXPECT_EQ(pvt.weekStartDays, 7000);
  EXPECT_EQ(pvt.ProduceFrame().Bytes(), bytes);
  const geo::Position_t position = pvt.Position();
  // The position counts 2^31 units to 180 degrees, while the record holds radians. Both sides are
  // turned into degrees, and the tolerance leaves room for rounding to whole units.
  EXPECT_NEAR(position.Lat() * 180.0 / 2147483648.0, 0.5 * 180.0 / M_PI, 1e-6);
  EXPECT_NEAR(position.Lon() * 180.0 / 2147483648.0, -1.25 * 180.0 / M_PI, 1e-6);
  // 86400.25 seconds round to 86400, the 18 leap seconds are taken off, and the week start adds
  // its 7000 days.
  EXPECT_EQ(pvt.Time() - glo::GpsEpoch(), glo::TimeSpan_t(7000 * 86400.0 + 86400 - 18));
}

TEST(IoaPvtTest, OlderUnitsFixKindIsLoweredAndSevenAlwaysFails) {
  struct Case_t {
    uint16_t product;
    int16_t version;
    int raw;
    int stored;  // -1: a bad frame
  };
  // Product 111 has its fix kind lowered by one at version 264 but not at 265: a raw 6 becomes 5
  // and passes on the older version, and is refused on the newer. A raw 7 fails on both, since one
  // less is still above 5. Product 29 is not corrected.
  for (const Case_t& c : std::vector<Case_t>{{111, 264, 6, 5}, {111, 265, 6, -1}, {111, 200, 3, 2}, {111, 265, 3, 3},
                                             {185, 249, 4, 3}, {29, 400, 6, -1}, {111, 264, 7, -1}, {29, 400, 7, -1},
                                             {29, 400, 5, 5}}) {
    ioa::PvtData_t pvt(c.product, c.version);
    if (c.stored < 0) {
      EXPECT_THROW(pvt.AcceptFrame(FrameOf(51, Pvt(c.raw))), iol::BadFrame_t) << c.product << " " << c.version;
    } else {
      pvt.AcceptFrame(FrameOf(51, Pvt(c.raw)));
      EXPECT_EQ(pvt.fix, static_cast<uint32_t>(c.stored)) << c.product << " " << c.version;
    }
  }
  ioa::PvtData_t shortRecord;
  Bytes_t bytes = Pvt(3);
  // One byte short of the 64 the layout needs.
  bytes.pop_back();
  EXPECT_THROW(shortRecord.AcceptFrame(FrameOf(51, bytes)), iol::BadFrame_t);
}

TEST(IoaPvtTest, AltitudeOnlyForThreeDimensionalFixesAndTimeRoundsHalvesUp) {
  for (int fix : {2, 3, 4, 5}) {
    ioa::PvtData_t pvt;
    pvt.AcceptFrame(FrameOf(51, Pvt(fix)));
    // Kinds 3 and 5 carry an altitude; 2 and 4 have a position but an empty altitude.
    EXPECT_EQ(pvt.Alt().has_value(), fix == 3 || fix == 5) << fix;
  }
  ioa::PvtData_t early;
  early.AcceptFrame(FrameOf(51, Pvt(2, "0.4")));
  EXPECT_EQ(early.Time(), glo::GpsEpoch());
  ioa::PvtData_t half;
  // 0.5 becomes a full second, where rounding halves to the even number would give 0. Leap seconds
  // and week start are zero, so the rounding alone decides the time.
  half.AcceptFrame(FrameOf(51, Pvt(2, "0.5")));
  EXPECT_EQ(half.Time() - glo::GpsEpoch(), glo::TimeSpan_t(1.0));
}

TEST(IoaPvtDeathTest, NoPositionWithoutAFix) {
  ioa::PvtData_t pvt;
  // With kind 1, asking for the position or the altitude ends the process, so a caller has to
  // check the fix first; an empty altitude is the answer only when there is a position.
  pvt.AcceptFrame(FrameOf(51, Pvt(1)));
  EXPECT_DEATH(pvt.Position(), "");
  EXPECT_DEATH(pvt.Alt(), "");
}

// The data type right after A500 decides the layout of an almanac entry, so these two entries are
// all an entry needs.
ioa::Protocols_t With(uint16_t type) { return ioa::Protocols_t{{'A', 500}, {'D', type}}; }

TEST(IoaAlmanacTest, EntriesFollowTheirRecordTypesLayout) {
  struct Case_t {
    uint16_t type;
    std::string satellite, health;
    std::size_t size;
  };
  // The common part takes 42 bytes; a satellite number and a health value add one byte each, so
  // type 551 with both has 44. A "-" leaves the field out of the generated record.
  for (const Case_t& c : std::vector<Case_t>{{500, "-", "-", 42}, {501, "-", "9", 43}, {550, "7", "-", 43},
                                             {551, "7", "9", 44}}) {
    const Bytes_t bytes = Generated("almanac " + c.satellite + " 1100 0.5 1 2 3 4 5 6 7 8 -9.75 " + c.health);
    ASSERT_EQ(bytes.size(), c.size);
    ioa::AlmanacEntry_t entry(FrameOf(31, bytes), With(c.type));
    EXPECT_EQ(entry.week, 1100);
    // The last of the ten parameters; -9.75 has an exact float value, so it can be compared for
    // equality.
    EXPECT_EQ(entry.parameters[9], -9.75f);
    EXPECT_EQ(entry.hasSatellite, c.satellite != "-");
    EXPECT_EQ(entry.hasHealth, c.health != "-");
    EXPECT_EQ(entry.ProduceFrame().Bytes(), bytes) << c.type;
    Bytes_t shortBytes = bytes;
    shortBytes.pop_back();
    EXPECT_THROW(ioa::AlmanacEntry_t(FrameOf(31, shortBytes), With(c.type)), iol::BadFrame_t);
  }
  // A type without a known layout is refused as unsupported, not as a bad frame, and already
  // without any frame.
  EXPECT_THROW(ioa::AlmanacEntry_t(With(502)), ioa::ProtocolNotSupportedException_t);
}

TEST(IoaAlmanacTest, AgeWrapsAtHalfTheWeekRange) {
  ioa::Almanac_t a, b;
  // Only slot 0 differs between the two almanacs, so its weeks decide the result: 0 when the first
  // is older, 1 when it is newer, 2 when they are equal.
  auto weeks = [&](int16_t x, int16_t y) {
    a[0].week = x;
    b[0].week = y;
    return a.ComparedTo(b);
  };
  // Week 1023 counts as older than week 0, because the numbers start again after 1023. At a
  // distance of exactly 512, as between 100 and 612, the larger number is the newer one.
  EXPECT_EQ(weeks(1023, 0), 0);
  EXPECT_EQ(weeks(100, 612), 0);
  EXPECT_EQ(weeks(612, 100), 1);
  EXPECT_EQ(weeks(5, 5), 2);
}

class AlmanacTransferTest : public ::testing::Test {
 protected:
  ioa::Channel_t& Open(uint16_t type) {
    mUnit = &mBus.Add("usb:1-1");
    mUnit->protocols = std::vector<std::pair<char, uint16_t>>{{'L', 1}, {'A', 10}, {'A', 500}, {'D', type}};
    mLink = std::make_unique<iou::UsbLink_t>(mCancel, mBus, "usb:1-1", 3000);
    mChannel = std::make_unique<ioa::Channel_t>(*mLink);
    return *mChannel;
  }
  // The unit answers command 1 with the count, the entries and the end of the transfer.
  void Answer(const std::vector<Bytes_t>& entries) {
    // The entries are captured by value: the callers pass temporaries or locals, and the hook runs
    // later, during the transfer.
    mUnit->hook = [entries](iou::sim::Unit_t& unit, const iou::sim::Frame_t& frame) {
      if (frame.id != 10 || frame.data != Bytes_t{1, 0}) return false;
      unit.Send(27, {static_cast<unsigned char>(entries.size()), 0});
      for (const Bytes_t& entry : entries) unit.Send(31, entry);
      unit.Send(12, {1, 0});
      return true;
    };
  }
  thr::CancelRequestedFunctor_t mCancel;
  iou::sim::Bus_t mBus;
  iou::sim::Unit_t* mUnit = nullptr;
  std::unique_ptr<iou::UsbLink_t> mLink;
  // Declared after the link, so it is destroyed before the link it was built on.
  std::unique_ptr<ioa::Channel_t> mChannel;
};

TEST_F(AlmanacTransferTest, EntriesFillSlotsInOrderOrByTheirSatelliteNumbers) {
  ioa::Channel_t& plain = Open(500);
  std::vector<Bytes_t> entries;
  for (int week : {10, 11, 12}) entries.push_back(Generated("almanac - " + std::to_string(week) + " 0 0 0 0 0 0 0 0 0 0 -"));
  Answer(entries);
  ioa::Almanac_t almanac;
  // A mark in a slot that none of the three entries reaches; it has to survive the transfer.
  almanac[5].week = 99;
  plain.GetAlmanac(almanac);
  EXPECT_EQ(almanac[0].week, 10);
  EXPECT_EQ(almanac[2].week, 12);
  // Type 500 has no satellite number in its records, so the entry gets the number of its slot.
  EXPECT_EQ(almanac[2].satellite, 2);
  EXPECT_EQ(almanac[5].week, 99);
  // Sent back: the count, 32 entries and the end of the transfer.
  mUnit->received.clear();
  plain.SendAlmanac(almanac);
  // One count, 32 entries and one end make 34 frames; all slots are sent, including those never
  // filled.
  ASSERT_EQ(mUnit->received.size(), 34u);
  EXPECT_EQ(mUnit->received[0].data, (Bytes_t{32, 0}));
  EXPECT_EQ(mUnit->received[1].data, entries[0]);
  EXPECT_EQ(mUnit->received[33].id, 12);
}

TEST_F(AlmanacTransferTest, ANumberedUnitsEntriesGoToTheirSlotsAndACountOfZeroStillEnds) {
  ioa::Channel_t& numbered = Open(551);
  // The numbers come out of order, 17 before 3, so filling by arrival would put them in slots 0
  // and 1.
  Answer({Generated("almanac 17 40 0 0 0 0 0 0 0 0 0 1 3"), Generated("almanac 3 41 0 0 0 0 0 0 0 0 0 1 3")});
  ioa::Almanac_t almanac;
  numbered.GetAlmanac(almanac);
  EXPECT_EQ(almanac[17].week, 40);
  EXPECT_EQ(almanac[3].week, 41);
  EXPECT_EQ(almanac[0].week, 0);
  // The end frame follows a count of zero as well, and the slots filled by the transfer before
  // keep their weeks.
  Answer({});
  numbered.GetAlmanac(almanac);
  EXPECT_EQ(almanac[17].week, 40);
}

TEST_F(AlmanacTransferTest, ASatelliteNumberOutsideTheAlmanacIsABadFrameAndKeepsTheSlotsFilledBefore) {
  ioa::Channel_t& numbered = Open(550);
  // 32 is the first number past the last slot, 31; 200 and 255 also cover values that would be
  // negative in a signed byte.
  for (int satellite : {32, 200, 255}) {
    // The good entry comes first and is stored as it arrives, so the failure of the second does
    // not undo slot 17.
    Answer({Generated("almanac 17 40 0 0 0 0 0 0 0 0 0 0 -"),
            Generated("almanac " + std::to_string(satellite) + " 41 0 0 0 0 0 0 0 0 0 0 -")});
    ioa::Almanac_t almanac;
    EXPECT_THROW(numbered.GetAlmanac(almanac), iol::BadFrame_t) << satellite;
    EXPECT_EQ(almanac[17].week, 40) << satellite;
    for (std::size_t slot = 0; slot < ioa::Almanac_t::kSlots; ++slot) {
      if (slot != 17) {
        EXPECT_EQ(almanac[slot].week, 0) << satellite << " slot " << slot;
      }
    }
  }
}

TEST_F(AlmanacTransferTest, TooManyEntriesOrAWrongEndFail) {
  ioa::Channel_t& channel = Open(500);
  mUnit->hook = [](iou::sim::Unit_t& unit, const iou::sim::Frame_t& frame) {
    if (frame.id != 10) return false;
    // 33 is one more than the almanac's 32 slots, and no entries follow the count.
    unit.Send(27, {33, 0});
    return true;
  };
  ioa::Almanac_t almanac;
  EXPECT_THROW(channel.GetAlmanac(almanac), ioa::Exception_t);
  Answer({});
  mUnit->hook = [](iou::sim::Unit_t& unit, const iou::sim::Frame_t& frame) {
    if (frame.id != 10) return false;
    unit.Send(27, {0, 0});
    // The count is acceptable this time, but the end names command 2 where the almanac's transfer
    // was asked for with 1.
    unit.Send(12, {2, 0});
    return true;
  };
  EXPECT_THROW(channel.GetAlmanac(almanac), ioa::Exception_t);
}

}  // namespace ioa_positiontest

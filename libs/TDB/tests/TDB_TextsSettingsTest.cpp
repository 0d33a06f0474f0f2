// The library's fixed texts, the marine chart metadata and the per-product settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <map>

#include "BIN_StringStream.h"
#include "TDB_Registry.h"
#include "TDB_SeachartMetaData.h"
#include "TDB_Strings.h"

namespace tdb_textssettingstest {

// The lookup function counts its calls for each key. A text that was found is kept, so two
// requests cost one lookup; an empty answer is not kept, so the second request looks again.
TEST(TdbStrings, ATextIsLookedUpOnceAndAnEmptyOneAgain) {
  std::map<std::wstring, int> lookups;
  tdb::Strings_t strings([&](const std::wstring& key) {
    ++lookups[key];
    return key == L"IDS_TDB_1" ? std::wstring(L"No Map") : std::wstring();
  });
  EXPECT_EQ(strings.NoMapString(), L"No Map");
  EXPECT_EQ(strings.NoMapString(), L"No Map");
  EXPECT_EQ(lookups[L"IDS_TDB_1"], 1);
  EXPECT_EQ(strings.BaseMapString(), L"");
  EXPECT_EQ(strings.BaseMapString(), L"");
  EXPECT_EQ(lookups[L"IDS_TDB_BASEMAP"], 2);
  // The process-wide texts come from the string table "tdb".
  EXPECT_EQ(tdb::Strings().NoMapString(), L"No Map");
  EXPECT_EQ(tdb::Strings().BaseMapString(), L"Base Map");
}

// Builds a record piece by piece: 4 bytes of flags with bit 11 set, the resolutions 2 and 9, a
// one-byte key count, 4 bytes for each key, then a count of 2 and two layers of 5 bytes. Three
// keys give 4 + 2 + 1 + 12 + 1 + 10 = 30 bytes. The count is cast to one byte, so at most 255 keys
// can be passed.
std::vector<unsigned char> CurrentRecord(std::vector<uint16_t> keys) {
  bin::stringstream out;
  out << uint32_t{1u << 11} << uint8_t{2} << uint8_t{9} << static_cast<uint8_t>(keys.size());
  uint8_t value = 0;
  // Entries are numbered from 1, which lets a test see which of two equal keys was kept.
  for (uint16_t key : keys) out << key << ++value << uint8_t{0};
  out << uint8_t{2} << uint8_t{1} << uint32_t{100} << uint8_t{2} << uint32_t{200};
  return out.Buffer();
}

TEST(TdbSeachartMetaData, IsobathKeysAreUniqueAndAscending) {
  bin::stringstream in(CurrentRecord({20, 10, 20}));
  tdb::SeachartMetaData_t data;
  data.Read(in);
  ASSERT_TRUE(in.good());
  const auto isobaths = data.DynamicIsobaths();
  ASSERT_EQ(isobaths.size(), 2u);
  EXPECT_EQ(isobaths[0].key, 10);
  EXPECT_EQ(isobaths[1].key, 20);
  EXPECT_EQ(isobaths[1].first, 1);  // the first entry of key 20 stays
  EXPECT_EQ(data.MinResolution(), 2);
  EXPECT_EQ(data.MaxResolution(), 9);
  EXPECT_EQ(data.DemLayers().size(), 2u);
  bin::stringstream out;
  data.Write(out);
  // Byte 6 follows 4 flag bytes and 2 resolutions. Three keys went in and two are written, so the
  // record shrinks from 30 to 26 bytes.
  EXPECT_EQ(out.Buffer()[6], 2);  // N
  EXPECT_EQ(out.Buffer().size(), 4u + 2 + 1 + 2 * 4 + 1 + 2 * 5);
}

TEST(TdbSeachartMetaData, VersionsFlagsClonesAndFailedStreams) {
  tdb::OldSeachartMetaData_t old;
  // Bit 11 stands for dynamic isobaths in the newer record but not in this older one, while bit 4
  // is the fishing contour in both.
  old.Flags((1u << 11) | (1u << 4));
  EXPECT_FALSE(old.HasDynamicIsobaths());
  EXPECT_TRUE(old.HasFishingContour());
  tdb::SeachartMetaData_t current;
  current.Flags(1u << 11);
  EXPECT_TRUE(current.HasDynamicIsobaths());

  bin::stringstream in(CurrentRecord({5}));
  current.Read(in);
  glo::AutoPtr<tdb::SeachartMetaDataIntf_t> clone = current.Clone();
  ASSERT_TRUE(clone->IsSeachartMetaData());
  EXPECT_EQ(clone->DemLayers(), current.DemLayers());
  // The cast is valid because IsSeachartMetaData was asserted. Emptying the clone's layers must
  // leave the original's two in place, so the clone needs a list of its own.
  static_cast<tdb::SeachartMetaData_t&>(*clone).Layers().clear();
  EXPECT_EQ(current.DemLayers().size(), 2u);

  tdb::SeachartMetaData_t cleared;
  bin::stringstream failed(std::vector<unsigned char>{1});
  uint32_t value = 0;
  failed >> value;  // past the end
  cleared.Read(failed);
  EXPECT_EQ(cleared.Flags(), 0u);
  EXPECT_TRUE(cleared.DynamicIsobaths().empty());

  // The older record: three values, then the flags.
  bin::stringstream oldIn(std::vector<unsigned char>{1, 0, 2, 0, 3, 0, 0x10, 0, 0, 0});
  // The first six bytes are the 16-bit little-endian values 1, 2 and 3; the last four give the
  // flags 0x10, which is bit 4.
  tdb::OldSeachartMetaData_t read;
  read.Read(oldIn);
  EXPECT_EQ(read.Values()[2], 3);
  EXPECT_TRUE(read.HasFishingContour());
}

// The call must end the process, so the macro runs it in a child process; the empty pattern
// accepts whatever is printed.
TEST(TdbSeachartMetaDataDeathTest, AnOlderRecordHasNoResolution) {
  tdb::OldSeachartMetaData_t old;
  EXPECT_DEATH(old.MinResolution(), "");
}

class TdbRegistry : public ::testing::Test {
 protected:
  // Keys of this test alone, so that earlier runs leave nothing behind that counts.
  const std::wstring mRoot = L"Software\\TdbRegistryTest\\" + std::to_wstring(::getpid()) + L"_" +
                             std::to_wstring(reinterpret_cast<uintptr_t>(this));
  // Both keys are built from mRoot, which has to stay declared above them because members are
  // initialised in the order of declaration.
  const win::RegKey_t mSettings{1, mRoot + L"\\Settings"};
  const win::RegKey_t mShared{1, mRoot + L"\\SharedSettings"};
};

TEST_F(TdbRegistry, DefaultsWithNothingStored) {
  const tdb::Registry_t registry(mSettings, mShared);
  EXPECT_EQ(registry.MRUProduct(), 1u);
  EXPECT_FALSE(registry.ProjectionAngle(7).IsKnown());
  EXPECT_EQ(registry.ProductView(7), nullptr);
  EXPECT_EQ(registry.MapViewMask(7), 0);
  EXPECT_TRUE(registry.ShowProductRestrictions(7));
  EXPECT_TRUE(registry.ShowBandwidthWarning(7));
}

TEST_F(TdbRegistry, ValuesAndWhereTheyLive) {
  tdb::Registry_t registry(mSettings, mShared);
  registry.MRUProduct(42);
  // A second registry object on the same keys sees the value, so it is stored and not just held by
  // the first.
  EXPECT_EQ(tdb::Registry_t(mSettings, mShared).MRUProduct(), 42u);

  registry.ProjectionAngle(7, glo::Optional_t<uint8_t>(89));
  EXPECT_EQ(registry.ProjectionAngle(7).Value(), 89);
  EXPECT_TRUE(win::RegKey_t(mShared, L"Products\\7").ValueExists(L"ProjectionAngle"));
  // 89 is read back, but 90 counts as unknown. Setting an unknown angle afterwards removes the
  // stored value.
  registry.ProjectionAngle(7, glo::Optional_t<uint8_t>(90));
  EXPECT_FALSE(registry.ProjectionAngle(7).IsKnown());
  registry.ProjectionAngle(7, glo::Optional_t<uint8_t>());
  EXPECT_FALSE(win::RegKey_t(mShared, L"Products\\7").ValueExists(L"ProjectionAngle"));
  registry.ProjectionAngle(8, glo::Optional_t<uint8_t>());  // nothing stored: nothing changes
  EXPECT_FALSE(mShared.SubKeyExists(L"Products\\8"));

  registry.MapViewMask(7, 5);
  registry.SetBandwidthWarningMessage(7, false);
  EXPECT_EQ(registry.MapViewMask(7), 5);
  EXPECT_FALSE(registry.ShowBandwidthWarning(7));
  EXPECT_TRUE(registry.ShowProductRestrictions(7));
  EXPECT_TRUE(win::RegKey_t(mSettings, L"Products\\7").ValueExists(L"MapViewMask"));
  EXPECT_FALSE(win::RegKey_t(mShared, L"Products\\7").ValueExists(L"MapViewMask"));
}

TEST_F(TdbRegistry, StoredViews) {
  const win::RegKey_t key(mSettings, L"Products\\9");
  const auto store = [&](double x, double y, double scale, double angle) {
    const double center[2] = {x, y};
    key.SetBinaryValue(L"MRUCenter", center, sizeof center);
    key.SetBinaryValue(L"MRUScale", &scale, sizeof scale);
    key.SetBinaryValue(L"MRUAngle", &angle, sizeof angle);
  };
  const tdb::Registry_t registry(mSettings, mShared);
  // The first coordinate becomes the longitude. Fractions are not simply cut off: -0.5 gives -1
  // and 10.4 gives 10. An angle of 360 is kept, while 360.5 below turns into 0.
  store(-0.5, 10.4, 3, 360.0);
  auto view = registry.ProductView(9);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->center.Lat(), 10);
  EXPECT_EQ(view->center.Lon(), -1);
  EXPECT_EQ(view->scale, 3);
  EXPECT_EQ(view->angle, 360.0);
  store(0, 0, 3, 360.5);
  EXPECT_EQ(registry.ProductView(9)->angle, 0);
  // 2^31 is one more than a signed 32-bit coordinate can hold, and such a center gives a view of
  // zeros, scale and angle included. A NAN center also zeroes the scale.
  store(2147483648.0, 5, 3, 10);
  view = registry.ProductView(9);
  EXPECT_EQ(view->center.Lat(), 0);
  EXPECT_EQ(view->scale, 0);
  EXPECT_EQ(view->angle, 0);
  store(NAN, 5, 3, 10);
  EXPECT_EQ(registry.ProductView(9)->scale, 0);

  const win::RegKey_t scaleOnly(mSettings, L"Products\\10");
  const double scale = 2;
  scaleOnly.SetBinaryValue(L"MRUScale", &scale, sizeof scale);
  EXPECT_EQ(registry.ProductView(10), nullptr);
}

}  // namespace tdb_textssettingstest

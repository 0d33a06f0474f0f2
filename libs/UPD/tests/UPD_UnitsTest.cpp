// The units of a software check and the service behind GetFirmwareUpdates.
#include <gtest/gtest.h>

#include "GLO_Exception.h"
#include "THR_Cancel.h"
#include "UPD_FirmwareUpdates.h"

namespace upd_unitstest {

TEST(UpdUnits, ProductAndRegions) {
  upd::UnitProduct_t product(L"Cam", L"Cam", L"010-1", L"USB");
  product.AddRegion(upd::UnitRegion_t(14, 3, 60));
  ASSERT_EQ(product.Regions().size(), 1u);
  EXPECT_EQ(product.Regions()[0].Id(), 14);
  EXPECT_EQ(product.Regions()[0].Version(), upd::Version_t(3, 60));
  EXPECT_EQ(product.Regions()[0].BuildType(), L"Release");
  EXPECT_LT(product.Regions()[0].Version(), (upd::UnitRegionUpdate_t{14, 3, 70}.Version()));
  EXPECT_LT((upd::Version_t(2, 99)), (upd::Version_t(3, 0)));
  for (const wchar_t* type : {L"Serial", L"Card"}) EXPECT_EQ(upd::UnitProduct_t(L"", L"", L"", type).TransferType(), type);
}

TEST(UpdUnitsDeathTest, AnotherTransferTypeIsABrokenPrecondition) {
  EXPECT_DEATH(upd::UnitProduct_t(L"Cam", L"Cam", L"", L"usb"), "");
  EXPECT_DEATH(upd::UnitProduct_t(L"Cam", L"Cam", L"", L"WiFi"), "");
}

struct FakeService_t : upd::FirmwareUpdateServiceIntf_t {
  std::vector<upd::UnitFirmwareUpdate_t> GetFirmwareUpdates(upd::ServerSession_t&, const std::vector<upd::UnitProduct_t>& products,
                                                            const thr::CancelRequested_t&) override {
    asked = products.size();
    return {upd::UnitFirmwareUpdate_t{{{14, 3, 70}}}};
  }
  std::size_t asked = 0;
};

TEST(UpdFirmwareUpdates, TheBuiltInServiceFailsAndAnInstalledOneAnswers) {
  upd::ServerSession_t server;
  thr::CancelRequestedFunctor_t never;
  EXPECT_THROW(upd::GetFirmwareUpdates(server, {}, never), glo::Exception_t);
  FakeService_t fake;
  upd::SetFirmwareUpdateService(&fake);
  const auto updates = upd::GetFirmwareUpdates(server, {upd::UnitProduct_t(L"a", L"a", L"", L"USB")}, never);
  upd::SetFirmwareUpdateService(nullptr);
  EXPECT_EQ(fake.asked, 1u);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].regionUpdates[0].Version(), upd::Version_t(3, 70));
  EXPECT_THROW(upd::GetFirmwareUpdates(server, {}, never), glo::Exception_t);
}

}  // namespace upd_unitstest

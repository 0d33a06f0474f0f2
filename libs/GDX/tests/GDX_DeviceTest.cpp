// The parent rule of the device list and the device identity.
#include <gtest/gtest.h>

#include <string>

#include "GDX_Device.h"
#include "GDX_Exception.h"

namespace {

// Reports the two paths it was given, so a test can build any parent relation without volumes or
// services.
class PathDevice_t : public gdx::Device_t {
 public:
  PathDevice_t(std::wstring path, std::wstring parent) : mPath(std::move(path)), mParent(std::move(parent)) {}
  std::wstring DisplayName() const override { return mPath; }
  gdx::Capabilities_t Capabilities() const override { return {}; }
  std::wstring DevicePath() const override { return mPath; }
  std::wstring ParentDevicePath() const override { return mParent; }

 private:
  std::wstring mPath;
  std::wstring mParent;
};

// A parent is found by comparing a device's parent path with the paths of the other listed
// devices. An empty parent path, a path nobody has and the device's own path all give no parent.
TEST(GdxDevice, ParentDeviceIsAnotherListedDeviceWithTheParentPath) {
  gdx::SmartDevices_t devices;
  devices.push_back(new PathDevice_t(L"usb:1", L""));           // a unit
  devices.push_back(new PathDevice_t(L"/media/u/CARD", L"usb:1"));  // its card
  devices.push_back(new PathDevice_t(L"/media/u/STICK", L""));     // a loose stick
  devices.push_back(new PathDevice_t(L"/media/u/OTHER", L"usb:9"));  // its unit is not listed
  devices.push_back(new PathDevice_t(L"self", L"self"));           // never its own parent
  ASSERT_TRUE(devices.ParentDevice(1).IsKnown());
  // The card at index 1 names "usb:1", which is the path of the device at index 0.
  EXPECT_EQ(devices.ParentDevice(1).Value(), 0u);
  EXPECT_FALSE(devices.ParentDevice(0).IsKnown());
  EXPECT_FALSE(devices.ParentDevice(2).IsKnown());
  EXPECT_FALSE(devices.ParentDevice(3).IsKnown());
  EXPECT_FALSE(devices.ParentDevice(4).IsKnown());
  // An index past the end is an unknown parent, not an error.
  EXPECT_FALSE(devices.ParentDevice(99).IsKnown());
}

TEST(GdxDevice, IdsAreEqualWhenAllThreePartsAre) {
  const win::UniqueDeviceId_t card({}, std::wstring(L"/media/u/CARD"), std::wstring(L"1234"));
  EXPECT_EQ(card, win::UniqueDeviceId_t({}, std::wstring(L"/media/u/CARD"), std::wstring(L"1234")));
  // A part that is not set differs from one that is, so an id without the card text is another id,
  // as is one with an added unit number.
  EXPECT_NE(card, win::UniqueDeviceId_t({}, std::wstring(L"/media/u/CARD"), {}));
  EXPECT_NE(card, win::UniqueDeviceId_t(7u, std::wstring(L"/media/u/CARD"), std::wstring(L"1234")));
  // This class does not override the id, so the answer comes from the base class: unknown.
  PathDevice_t plain(L"x", L"");
  EXPECT_FALSE(plain.UniqueDeviceId().IsKnown());
}

}  // namespace

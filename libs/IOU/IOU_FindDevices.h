// Finding the maker's link-protocol units on USB: the matching rule (vendor, product 3,
// release 1) and the look-ups of the attached units by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace iou {

class UsbBus_t;
struct UsbDeviceInfo_t;

// What a link-protocol unit matches on.
struct MatchingDictionary_t {
  uint16_t idVendor = 0;
  uint16_t idProduct = 0;
  uint16_t bcdDevice = 0;
  bool Matches(const UsbDeviceInfo_t& device) const;
};

MatchingDictionary_t MatchingDictionary();

// The paths of all attached units that match, in the bus's order; a failed look-up throws
// iou::Exception_t.
std::vector<std::string> FindAllTalvexDevices();
std::vector<std::string> FindAllTalvexDevices(UsbBus_t& bus);
glo::Optional_t<std::string> FindFirstTalvexDevice();
glo::Optional_t<std::string> FindFirstTalvexDevice(UsbBus_t& bus);

}  // namespace iou

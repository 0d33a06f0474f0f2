// Bytes as the data of the identification packets of a link-protocol unit (first byte:
// product data 255, capability list 253, extended product data 248, product inventory 247):
// accepted or a bad frame, never a crash; a capability list answers every query or throws
// the layer's error, and writes back to the complete entries it read; product data write
// back to what they read.
#include <cstddef>
#include <cstdint>

#include "IOA_ChannelPackets.h"
#include "IOA_Exception.h"
#include "IOA_ProductData.h"
#include "IOA_ProductInventory.h"
#include "IOA_Protocols.h"
#include "IOL_Exception.h"
#include "TLX_FuzzSupport.h"

// Runs one fuzz input through one of four packet parsers, chosen by the first byte, with the
// remaining bytes as the frame's payload. Product data and the capability list are also written to
// a new frame and read into a second object, which must match the first. A bad-frame error from
// any branch reaches the one handler at the end, while other exceptions, apart from those the
// query loop absorbs, escape and stop the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  // A first byte of 6 gives kind 2, so the frame gets id 248.
  const int kind = data[0] % 4;
  const uint16_t ids[] = {255, 253, 248, 247};
  // The empty-input return above keeps size - 1 from wrapping; a single byte makes a frame with no
  // payload.
  const iol::Frame_t frame(ids[kind], data + 1, size - 1);
  try {
    if (kind == 0) {
      ioa::ProductData_t product;
      product.AcceptFrame(frame);
      ioa::ProductData_t back;
      back.AcceptFrame(product.ProduceFrame());
      tlx::fuzz::Check(back.ProductId() == product.ProductId() && back.SoftwareVersion() == product.SoftwareVersion() &&
                           back.Descriptions() == product.Descriptions(),
                       "product data write back as read");
      const std::wstring name = product.DisplayName();
      // rfind from position 0 can match only at the start, so this is a prefix test, which an
      // empty name also passes.
      tlx::fuzz::Check(product.Descriptions().empty() ? name.empty() : product.Descriptions()[0].rfind(name, 0) == 0,
                       "the display name starts the first text");
    } else if (kind == 1) {
      ioa::Protocols_t protocols;
      protocols.AcceptFrame(frame);
      // The division drops an incomplete tail: size 9 leaves 8 payload bytes, so 2 entries count
      // and 2 bytes are ignored.
      tlx::fuzz::Check(protocols.size() == (size - 1) / 3, "every complete entry counts");
      ioa::Protocols_t back;
      back.AcceptFrame(protocols.ProduceFrame());
      tlx::fuzz::Check(back.Entries() == protocols.Entries(), "the list writes back");
      using Query_t = bool (ioa::Protocols_t::*)() const;
      for (Query_t query : {&ioa::Protocols_t::SupportsWaypointTransfer, &ioa::Protocols_t::SupportsRouteTransfer,
                            &ioa::Protocols_t::SupportsTrackTransfer, &ioa::Protocols_t::SupportsProxWaypointTransfer,
                            &ioa::Protocols_t::SupportsAVDInfo, &ioa::Protocols_t::SupportsImageTransfer,
                            &ioa::Protocols_t::SupportsFitnessHistoryTransfer, &ioa::Protocols_t::SupportsWorkoutTransfer,
                            &ioa::Protocols_t::Supports405FitnessCourseSend, &ioa::Protocols_t::SupportsProductInventory}) {
        // The try sits inside the loop so that one query throwing does not skip the rest.
        try {
          (protocols.*query)();
        } catch (const ioa::Exception_t&) {
        }
      }
    } else if (kind == 2) {
      ioa::ProductDataExt_t ext;
      ext.AcceptFrame(frame);
      tlx::fuzz::Check(ext.texts.size() <= size, "at most one text per byte");
    } else {
      ioa::ProductInventory_t inventory;
      inventory.AcceptFrame(frame);
      // Size includes the selector byte, so 71 bytes allow two regions.
      tlx::fuzz::Check(inventory.Regions().size() * 35 <= size, "a region takes at least 35 bytes");
      for (const ioa::RegionInfo_t& region : inventory.Regions()) {
        for (ioa::RegionInfo_t::InventoryType_t type : region.InventoryTypes()) tlx::fuzz::Check(type <= 4, "types 0 to 4");
        tlx::fuzz::Check(region.TextOne().size() <= 12 && region.TextTwo().size() <= 12, "fixed texts of 12 bytes at most");
      }
    }
  } catch (const iol::BadFrame_t&) {
    tlx::fuzz::Check(kind == 0, "only product data can be too short");
  }
  return 0;
}

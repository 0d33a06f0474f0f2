// Answers of the overlay-sharing service (first byte: bit 0 picks the reader of gauge or
// template search answers). A search answer reads into a list sorted by server id, highest
// first, or raises only the JSON library's conversion error; every item read writes its
// upload form. The same bytes as a bundle-address answer give an address or nothing,
// never an error.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "HUD_ShareMetadata.h"
#include "HUD_ShareRequests.h"
#include "TLX_FuzzSupport.h"

namespace hud_share_answer_fuzz {

template <class Metadata_t>
bool SortedByServerId(std::list<Metadata_t> const& list) {
  const Metadata_t* previous = nullptr;
  for (Metadata_t const& item : list) {
    if (previous && previous->ServerId() < item.ServerId()) return false;
    previous = &item;
  }
  return true;
}

}  // namespace hud_share_answer_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const std::string body(reinterpret_cast<char const*>(data + 1), size - 1);

  try {
    if (options & 1) {
      std::list<hud::share::TemplateBundleMetadata_t> templates;
      tlx::fuzz::Check(hud::share::ReadTemplateSearchAnswer(200, body, templates) == hud::share::ServerResult_t::Ok,
                       "a status-200 answer reads as Ok");
      tlx::fuzz::Check(hud_share_answer_fuzz::SortedByServerId(templates), "highest server id first");
      for (auto const& item : templates) hud::share::MakeUploadJsonForTemplateBundleMetadata(item);
    } else {
      std::list<hud::share::GaugeBundleMetadata_t> gauges;
      tlx::fuzz::Check(hud::share::ReadGaugeSearchAnswer(200, body, gauges) == hud::share::ServerResult_t::Ok,
                       "a status-200 answer reads as Ok");
      tlx::fuzz::Check(hud_share_answer_fuzz::SortedByServerId(gauges), "highest server id first");
      for (auto const& item : gauges) {
        hud::share::MakeUploadJsonForGaugeBundleMetadata(item);
        hud::share::SupportedWidgetTypes(item);
      }
    }
  } catch (Json::LogicError const&) {
    // An item that cannot be read as bundle metadata: the search fails.
  }

  std::list<hud::share::GaugeBundleMetadata_t> none;
  tlx::fuzz::Check(hud::share::ReadGaugeSearchAnswer(404, body, none) == hud::share::ServerResult_t::BadStatus &&
                       none.empty(),
                   "another status reads nothing");
  const std::string address = hud::share::ReadPayloadAnswer(200, body);
  if (!address.empty()) {
    Json::Value root;
    Json::Reader().parse(body, root, true);
    tlx::fuzz::Check(root.isObject() && root["payload"].asString() == address, "the address is the payload text");
  }
  tlx::fuzz::Check(hud::share::ReadPayloadAnswer(500, body).empty(), "no address without status 200");
  return 0;
}

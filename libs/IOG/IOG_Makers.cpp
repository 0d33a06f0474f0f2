#include "IOG_Makers.h"

#include "BASE_Exception.h"
#include "IOA_Exception.h"

namespace iog {

std::unique_ptr<Waypoint_t> MakeWaypoint(const ioa::Protocol_t& transfer, const ioa::Protocol_t& dataType,
                                         const ioa::Protocols_t& capabilities) {
  BASE_ASSERT(dataType.tag == 'D');
  switch (dataType.number) {
    case 100: return std::make_unique<D100Wpt_t>(transfer);
    case 101: return std::make_unique<D101Wpt_t>(transfer);
    case 102: return std::make_unique<D102Wpt_t>(transfer);
    case 103: return std::make_unique<D103Wpt_t>(transfer);
    case 104: return std::make_unique<D104Wpt_t>(transfer);
    case 105: return std::make_unique<D105Wpt_t>(transfer);
    case 106: return std::make_unique<D106Wpt_t>(transfer);
    case 107: return std::make_unique<D107Wpt_t>(transfer);
    case 108: return std::make_unique<D108Wpt_t>(transfer);
    case 109:
      if (capabilities.SupportsAutoRouting()) return std::make_unique<D109BWpt_t>(transfer);
      return std::make_unique<D109Wpt_t>(transfer);
    case 110: return std::make_unique<D110Wpt_t>(transfer);
    case 150: return std::make_unique<D150Wpt_t>(transfer);
    case 151: return std::make_unique<D151Wpt_t>(transfer);
    case 152: return std::make_unique<D152Wpt_t>(transfer);
    case 154: return std::make_unique<D154Wpt_t>(transfer);
    case 155: return std::make_unique<D155Wpt_t>(transfer);
    case 400: return std::make_unique<D400Prx_t>(transfer);
    case 403: return std::make_unique<D403Prx_t>(transfer);
    default: BASE_THROW(ioa::DataTypeNotFound_t);
  }
}

std::unique_ptr<RouteHeader_t> MakeRouteHeader(const ioa::Protocol_t& dataType) {
  BASE_ASSERT(dataType.tag == 'D');
  switch (dataType.number) {
    case 200: return std::make_unique<D200RteHdr_t>();
    case 201: return std::make_unique<D201RteHdr_t>();
    case 202: return std::make_unique<D202RteHdr_t>();
    default: BASE_THROW(ioa::DataTypeNotFound_t);
  }
}

std::unique_ptr<RteLink_t> MakeRouteLink(const ioa::Protocol_t& dataType) {
  BASE_ASSERT(dataType.tag == 'D');
  if (dataType.number != 210) BASE_THROW(ioa::DataTypeNotFound_t);
  return std::make_unique<D210RteLink_t>();
}

std::unique_ptr<TrackPoint_t> MakeTrackPoint(const ioa::Protocol_t& dataType) {
  BASE_ASSERT(dataType.tag == 'D');
  switch (dataType.number) {
    case 300: return std::make_unique<D300TrkPt_t>();
    case 301: return std::make_unique<D301TrkPt_t>();
    case 302: return std::make_unique<D302TrkPt_t>();
    case 303: return std::make_unique<D303TrkPt_t>();
    case 304: return std::make_unique<D304TrkPt_t>();
    default: BASE_THROW(ioa::DataTypeNotFound_t);
  }
}

std::unique_ptr<TrackHeader_t> MakeTrackHeader(const ioa::Protocol_t& dataType) {
  BASE_ASSERT(dataType.tag == 'D');
  switch (dataType.number) {
    case 310: return std::make_unique<D310TrkHdr_t>();
    case 311: return std::make_unique<D311TrkHdr_t>();
    case 312: return std::make_unique<D312TrkHdr_t>();
    default: BASE_THROW(ioa::DataTypeNotFound_t);
  }
}

}  // namespace iog

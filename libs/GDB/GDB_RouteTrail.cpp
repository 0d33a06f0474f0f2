/*
 * Copies a route's trail record and moves it between memory and a document stream, where Read and
 * Write must keep the same field order and the same UTF-8 encoding.
 */
#include "GDB_RouteTrail.h"

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_Versioned.h"
#include "WIN_Encoding.h"

namespace gdb {

namespace gdb_routetrail {
// The first data version whose routes carry a trail.
constexpr unsigned short kFirstVersion = 152;
}  // namespace gdb_routetrail

RouteTrail_t::~RouteTrail_t() = default;

std::shared_ptr<base::containers::Extension_t> RouteTrail_t::Clone() const {
  // The copy constructor takes all three fields, so later changes to the clone leave this trail as
  // it was.
  return std::make_shared<RouteTrail_t>(*this);
}

void RouteTrail_t::Read(doc::Input_t& in) {
  bin::istream& stream = in.Stream();
  stream.encodingg(win::Utf8Encoding());
  std::wstring name;
  uint32_t roadId = 0;
  uint32_t productId = 0;
  stream >> name >> roadId >> productId;
  if (!stream.good()) return;
  mName = std::move(name);
  mRoadId = roadId;
  mProductId = productId;
}

void RouteTrail_t::Write(doc::Output_t& out) const {
  using namespace gdb_routetrail;
  // Checked before the stream's encoding is switched.
  BASE_ASSERT(DataVersion(out) >= kFirstVersion);
  bin::ostream& stream = out.Stream();
  stream.encodingp(win::Utf8Encoding());
  stream << mName << mRoadId << mProductId;
}

}  // namespace gdb

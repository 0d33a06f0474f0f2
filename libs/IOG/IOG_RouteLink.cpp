/*
 * Converts a route leg to and from the D210 record and reads and writes its bytes. Codes missing
 * from the tables are replaced by defaults in both directions, and Read and Write must keep the
 * same field order.
 */
#include "IOG_RouteLink.h"

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "IOL_Exception.h"
#include "WIN_Encoding.h"

namespace iog {

RteLinkInterface_t::~RteLinkInterface_t() = default;

void D210RteLink_t::AcceptGdbPath(const gdb::Path_t& given) {
  const gdb::Path_t fallback;
  // Replaces the whole leg, ids and name included, not just the class: 255 fits the one-byte
  // field, 256 does not.
  const gdb::Path_t& path = given.LinkType() >= 256 ? fallback : given;
  classCode.SetCode(Type210_t::CodeOf(path.Type()).value_or(3));
  direction.SetCode(Direction210_t::CodeOf(path.Direction()).value_or(0));
  featureClass = static_cast<uint8_t>(path.LinkType() & 0xFF);
  mapId = path.MapId();
  linkId = path.LinkId();
  extendedId = path.FeatureId();
  identifier = path.Name();
}

void D210RteLink_t::ProduceGdbPath(gdb::Path_t& path) const {
  // The record holds no geometry, so the leg gets an empty polyline.
  path = gdb::Path_t(Type210_t::ValueOf(classCode.Code()).value_or(gdb::Path_t::Direct), linkId, extendedId, mapId,
                     featureClass, Direction210_t::ValueOf(direction.Code()).value_or(gdb::Path_t::None),
                     geo::Polyline_t());
  path.Name(identifier);
}

void D210RteLink_t::Read(bin::istream& in) {
  // Set before the identifier is read, since its bytes are decoded with it.
  in.encodingg(win::SystemEncoding());
  classCode.Read(in);
  direction.Read(in);
  in >> featureClass >> mapId >> linkId;
  extendedId.Read(in);
  in >> identifier;
}

void D210RteLink_t::Write(bin::ostream& out) const {
  out.encodingp(win::SystemEncoding());
  classCode.Write(out);
  direction.Write(out);
  out << featureClass << mapId << linkId;
  extendedId.Write(out);
  out << identifier;
}

}  // namespace iog

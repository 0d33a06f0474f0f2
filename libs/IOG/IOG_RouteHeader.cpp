/*
 * Converts a route's key and number to and from the header records D200, D201 and D202, and reads
 * and writes their bytes. D201 extends D200 by calling its methods first and then handling the
 * comment, while D202 stands alone with just an identifier. The Produce methods reset their
 * outputs before filling them, so nothing of an earlier route remains.
 */
#include "IOG_RouteHeader.h"

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "IOL_Exception.h"
#include "WIN_Encoding.h"

namespace iog {

namespace iog_routeheader {

void Reset(std::string& deviceName, gdb::RouteId_t& key, bool& activeRoute) {
  deviceName.clear();
  key = gdb::RouteId_t();
  activeRoute = false;
}

// A named header's key is not auto-named; the channel names the route from the device name.
void Named(const std::wstring& text, std::string& deviceName, gdb::RouteId_t& key) {
  deviceName = bin::EncodeText(text, win::SystemEncoding());
  // An empty text leaves the key's flag as the reset made it.
  if (!text.empty()) key.AutoNamed(false);
}

}  // namespace iog_routeheader

RouteHeaderInterface_t::~RouteHeaderInterface_t() = default;

void D200RteHdr_t::AcceptGdbRouteId(const gdb::RouteId_t&, unsigned int routeNumber) {
  // The record has one byte for the number: 255 passes, 256 throws before the field changes.
  if (routeNumber >= 256) BASE_THROW(base::except::OutOfRange_t, L"route number");
  number = static_cast<uint8_t>(routeNumber);
}

void D200RteHdr_t::ProduceGdbRouteId(std::string& deviceName, gdb::RouteId_t& key, bool& activeRoute) const {
  iog_routeheader::Reset(deviceName, key, activeRoute);
  activeRoute = number == 0;
}

void D200RteHdr_t::Read(bin::istream& in) { in >> number; }
void D200RteHdr_t::Write(bin::ostream& out) const { out << number; }

void D201RteHdr_t::AcceptGdbRouteId(const gdb::RouteId_t& key, unsigned int routeNumber) {
  // Goes first, so a number out of range throws before the comment is changed.
  D200RteHdr_t::AcceptGdbRouteId(key, routeNumber);
  comment.SetText(key.NameRef().Str());
}

void D201RteHdr_t::ProduceGdbRouteId(std::string& deviceName, gdb::RouteId_t& key, bool& activeRoute) const {
  // Must precede Named, because it clears the device name and the key.
  D200RteHdr_t::ProduceGdbRouteId(deviceName, key, activeRoute);
  iog_routeheader::Named(comment.Text(), deviceName, key);
}

void D201RteHdr_t::Read(bin::istream& in) {
  D200RteHdr_t::Read(in);
  comment.Read(in);
}

void D201RteHdr_t::Write(bin::ostream& out) const {
  D200RteHdr_t::Write(out);
  comment.Write(out);
}

void D202RteHdr_t::AcceptGdbRouteId(const gdb::RouteId_t& key, unsigned int) { identifier.SetText(key.NameRef().Str()); }

// With no number in the record, the route is never reported as active.
void D202RteHdr_t::ProduceGdbRouteId(std::string& deviceName, gdb::RouteId_t& key, bool& activeRoute) const {
  iog_routeheader::Reset(deviceName, key, activeRoute);
  iog_routeheader::Named(identifier.Text(), deviceName, key);
}

void D202RteHdr_t::Read(bin::istream& in) { identifier.Read(in); }
void D202RteHdr_t::Write(bin::ostream& out) const { identifier.Write(out); }

}  // namespace iog

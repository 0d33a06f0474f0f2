// Route header records of the link protocol (packet 29): D200 (a route number), D201 (a
// number and a 20-character comment), D202 (an identifier of up to 63 bytes).
#pragma once

#include <cstdint>
#include <string>

#include "GDB_RouteId.h"
#include "IOG_IoString.h"
#include "IOG_Record.h"

namespace iog {

class RouteHeaderInterface_t {
 public:
  virtual ~RouteHeaderInterface_t();
  virtual void AcceptGdbRouteId(const gdb::RouteId_t& key, unsigned int routeNumber) = 0;
  virtual void ProduceGdbRouteId(std::string& deviceName, gdb::RouteId_t& key, bool& activeRoute) const = 0;
  virtual void Read(bin::istream& in) = 0;
  virtual void Write(bin::ostream& out) const = 0;
};

class RouteHeader_t : public RouteHeaderInterface_t, public Record_t {
 public:
  RouteHeader_t() : Record_t(29) {}
  using Record_t::Read;
  using Record_t::Write;
};

class D200RteHdr_t : public RouteHeader_t {
 public:
  // A number of 256 or more throws base::except::OutOfRange_t.
  void AcceptGdbRouteId(const gdb::RouteId_t& key, unsigned int routeNumber) override;
  // Route 0 is the unit's active route.
  void ProduceGdbRouteId(std::string& deviceName, gdb::RouteId_t& key, bool& activeRoute) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  uint8_t number = 0;
};

class D201RteHdr_t : public D200RteHdr_t {
 public:
  // Also the comment, from the key's name.
  void AcceptGdbRouteId(const gdb::RouteId_t& key, unsigned int routeNumber) override;
  // The device name is the comment; a comment clears the key's auto-name flag.
  void ProduceGdbRouteId(std::string& deviceName, gdb::RouteId_t& key, bool& activeRoute) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  IdentFixedIoString_t comment{20};
};

class D202RteHdr_t : public RouteHeader_t {
 public:
  // The identifier from the key's name; the number is not used.
  void AcceptGdbRouteId(const gdb::RouteId_t& key, unsigned int routeNumber) override;
  void ProduceGdbRouteId(std::string& deviceName, gdb::RouteId_t& key, bool& activeRoute) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  IdentVariableIoString_t identifier{64};
};

}  // namespace iog

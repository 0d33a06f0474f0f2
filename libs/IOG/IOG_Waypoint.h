// Waypoint records of the link protocol: the record interface every waypoint data type
// implements, and the fixed-field records of older units (D100 to D104, D107) with the
// proximity waypoint records D400 and D403 built on them. A record converts in both
// directions between its bytes and a geodata waypoint with its key (or a routed point of a
// route); its packet id follows the transfer protocol it is made for.
#pragma once

#include <cstdint>
#include <string>

#include "GDB_RouteNode.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "IOA_Protocols.h"
#include "IOG_CodeTables.h"
#include "IOG_IoString.h"
#include "IOG_Record.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace iog {

class WaypointInterface_t {
 public:
  virtual ~WaypointInterface_t();
  virtual void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) = 0;
  // Replaces all three outputs; the key carries the waypoint type and an empty name.
  virtual void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                  gdb::Waypoint_t& waypoint) const = 0;
  virtual void AcceptGdbRouteNode(const gdb::RouteNode_t& node) = 0;
  virtual void ProduceGdbRouteNode(gdb::RouteNode_t& node) const = 0;
  virtual bool IsRouteNode() const = 0;
  virtual bool IsUniquenessGuaranteed() const = 0;
  virtual void Read(bin::istream& in) = 0;
  virtual void Write(bin::ostream& out) const = 0;
};

class Waypoint_t : public WaypointInterface_t, public Record_t {
 public:
  // The packet id of the waypoint records of a transfer: 35 for A100, 30 for A200 and A201,
  // 19 for A400; any other protocol is a broken precondition.
  static uint16_t GetPacketId(const ioa::Protocol_t& transfer);

  explicit Waypoint_t(const ioa::Protocol_t& transfer) : Record_t(GetPacketId(transfer)) {}
  using Record_t::Read;
  using Record_t::Write;

  // No map identities: never a routed point; a node gives only its position, and a record
  // gives a default node at its position.
  void AcceptGdbRouteNode(const gdb::RouteNode_t& node) override;
  void ProduceGdbRouteNode(gdb::RouteNode_t& node) const override;
  bool IsRouteNode() const override { return false; }
  bool IsUniquenessGuaranteed() const override { return true; }

  int32_t latitude = 0;
  int32_t longitude = 0;

 protected:
  // Resets the outputs and sets the position; a latitude beyond a pole throws
  // iog::InvalidUserData_t of kind waypoint.
  void ProduceReset(std::string& deviceName, gdb::WaypointId_t& key, gdb::Waypoint_t& waypoint) const;
  // Throws iog::InvalidUserData_t of kind waypoint for a latitude beyond a pole.
  void CheckLatitude() const;
};

// Identifier (6), position, a spare word and a comment (40): the start of the D100 line.
// Unless the record keeps spaces, the identifier loses every space on reading and accepting.
class D100Wpt_t : public Waypoint_t {
 public:
  D100Wpt_t(const ioa::Protocol_t& transfer, bool keepSpaces = false)
      : Waypoint_t(transfer), mKeepSpaces(keepSpaces) {}
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  IdentFixedIoString_t identifier{6};
  uint32_t spare = 0;
  FixedIoString_t comment{40};

 private:
  bool mKeepSpaces;
};

// D100 and a proximity distance: the proximity waypoint D400 and the base of D101 and D102.
class D101Base_t : public D100Wpt_t {
 public:
  using D100Wpt_t::D100Wpt_t;
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  float proximity = 0.0f;
};

// D101Base_t and a symbol field: one byte in D101 (codes above 255 go as 18), two in D102.
template <class Symbol_t>
class SymbolWaypoint_t : public D101Base_t {
 public:
  using D101Base_t::D101Base_t;
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override {
    D101Base_t::AcceptGdbWaypoint(key, waypoint);
    symbol.SetCode(Symbol_t::CodeOf(waypoint.Symbol()).value_or(36));
  }
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override {
    D101Base_t::ProduceGdbWaypoint(deviceName, key, waypoint);
    if (auto value = symbol.Lookup()) waypoint.Symbol(*value);
  }
  void Read(bin::istream& in) override {
    D101Base_t::Read(in);
    symbol.Read(in);
  }
  void Write(bin::ostream& out) const override {
    D101Base_t::Write(out);
    symbol.Write(out);
  }

  Symbol_t symbol;
};

class D101Wpt_t : public SymbolWaypoint_t<Smbl101_t> {
 public:
  using SymbolWaypoint_t::SymbolWaypoint_t;
};

class D102Wpt_t : public SymbolWaypoint_t<Smbl102_t> {
 public:
  using SymbolWaypoint_t::SymbolWaypoint_t;
};

// D102 and a display code; keeps the identifier's spaces.
class D104Wpt_t : public D102Wpt_t {
 public:
  explicit D104Wpt_t(const ioa::Protocol_t& transfer) : D102Wpt_t(transfer, true) {}
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  Dspl104_t display;
};

// D100, a one-byte symbol of the 16-symbol table and a display code.
class D103Wpt_t : public D100Wpt_t {
 public:
  using D100Wpt_t::D100Wpt_t;
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  Smbl103_t symbol;
  Dspl103_t display;
};

// D103, a proximity distance and a colour code (always dark gray from the geodata model).
class D107Wpt_t : public D103Wpt_t {
 public:
  using D103Wpt_t::D103Wpt_t;
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  float proximity = 0.0f;
  Color107_t color;
};

// Proximity waypoint: D100 and a proximity distance.
class D400Prx_t : public D101Base_t {
 public:
  using D101Base_t::D101Base_t;
};

// Proximity waypoint: D103 and a proximity distance.
class D403Prx_t : public D103Wpt_t {
 public:
  using D103Wpt_t::D103Wpt_t;
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  float proximity = 0.0f;
};

}  // namespace iog

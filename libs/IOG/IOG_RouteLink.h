// The route link record of the link protocol (packet 98), D210: the leg between two route
// points: its class, direction, feature class, map and link ids, extended feature id and
// identifier text.
#pragma once

#include <cstdint>
#include <string>

#include "GDB_MapIds.h"
#include "GDB_Path.h"
#include "IOG_CodeTables.h"
#include "IOG_Record.h"

namespace iog {

class RteLinkInterface_t {
 public:
  virtual ~RteLinkInterface_t();
  virtual void AcceptGdbPath(const gdb::Path_t& path) = 0;
  virtual void ProduceGdbPath(gdb::Path_t& path) const = 0;
  virtual void Read(bin::istream& in) = 0;
  virtual void Write(bin::ostream& out) const = 0;
};

class RteLink_t : public RteLinkInterface_t, public Record_t {
 public:
  RteLink_t() : Record_t(98) {}
  using Record_t::Read;
  using Record_t::Write;
};

class D210RteLink_t : public RteLink_t {
 public:
  // A leg of feature class 256 or more goes as a default leg.
  void AcceptGdbPath(const gdb::Path_t& path) override;
  void ProduceGdbPath(gdb::Path_t& path) const override;
  // Link class 0 to 3 or 255 and direction 0 to 2, else the stream fails; texts in the
  // system encoding.
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  Type210_t classCode{3};
  Direction210_t direction{0};
  uint8_t featureClass = 0;
  uint32_t mapId = 0;
  uint32_t linkId = 0xFFFFFFFF;
  gdb::ExtFeatureId_t extendedId;
  std::wstring identifier;
};

}  // namespace iog

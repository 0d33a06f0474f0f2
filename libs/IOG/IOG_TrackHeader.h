// Track header records of the link protocol (packet 99): D310 and D312 (a display flag, a
// colour code and the track's identifier), D311 (a track index).
#pragma once

#include <cstdint>
#include <string>

#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "IOG_Record.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace iog {

class TrackHeaderInterface_t {
 public:
  virtual ~TrackHeaderInterface_t();
  virtual void AcceptGdbTrack(const gdb::TrackId_t& key, const gdb::Track_t& track) = 0;
  virtual void ProduceGdbTrack(std::string& deviceName, gdb::TrackId_t& key, gdb::Track_t& track) const = 0;
  virtual void Read(bin::istream& in) = 0;
  virtual void Write(bin::ostream& out) const = 0;
};

class TrackHeader_t : public TrackHeaderInterface_t, public Record_t {
 public:
  TrackHeader_t() : Record_t(99) {}
  using Record_t::Read;
  using Record_t::Write;
  // The name of a track whose header has none: "IDS_GDB_477" of table "gdb", in the
  // application's encoding, looked up once.
  static const std::string& DefaultTrackName();
};

// D310, and D312 with the other colour table.
class D310TrkHdr_t : public TrackHeader_t {
 public:
  void AcceptGdbTrack(const gdb::TrackId_t& key, const gdb::Track_t& track) override;
  void ProduceGdbTrack(std::string& deviceName, gdb::TrackId_t& key, gdb::Track_t& track) const override;
  // A colour code outside 0-15 and 255 fails the stream.
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  uint8_t display = 0;
  uint8_t colorCode = 255;
  std::string identifier;

 protected:
  virtual bool Wide() const { return false; }
};

class D312TrkHdr_t : public D310TrkHdr_t {
 public:
  D312TrkHdr_t() { colorCode = 0; }
  // Colour codes 0 to 16 and 255 are kept, any other is read as 255.
  void Read(bin::istream& in) override;

 protected:
  bool Wide() const override { return true; }
};

class D311TrkHdr_t : public TrackHeader_t {
 public:
  // Nothing of the track is taken: the index keeps its value.
  void AcceptGdbTrack(const gdb::TrackId_t& key, const gdb::Track_t& track) override;
  // The device name is the index in decimal.
  void ProduceGdbTrack(std::string& deviceName, gdb::TrackId_t& key, gdb::Track_t& track) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  uint16_t index = 0;
};

}  // namespace iog

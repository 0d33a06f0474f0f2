/*
 * Converts a track's key, display flag and colour to and from the track header records, and reads
 * and writes their bytes. D310 carries flag, colour and name, D312 has its own, more lenient Read,
 * and D311 holds just an index. The Produce methods start from a fresh key and track.
 */
#include "IOG_TrackHeader.h"

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "IOG_CodeTables.h"
#include "IOL_Exception.h"
#include "WIN_Encoding.h"
#include "WIN_ResourceString.h"

namespace iog {

namespace iog_trackheader {

// A fresh key (empty name, track type 0) and track.
void Reset(std::string& deviceName, gdb::TrackId_t& key, gdb::Track_t& track) {
  deviceName.clear();
  key = gdb::TrackId_t(gdb::Name_t(), static_cast<gdb::TrackType_t::Type_t>(0));
  track = gdb::Track_t();
}

}  // namespace iog_trackheader

TrackHeaderInterface_t::~TrackHeaderInterface_t() = default;

// Loaded from the resources on the first call and kept, so later calls return the same string.
const std::string& TrackHeader_t::DefaultTrackName() {
  static const std::string name =
      bin::EncodeText(win::ResourceString(L"gdb", L"IDS_GDB_477", __FILE__, __LINE__), win::AppEncoding());
  return name;
}

void D310TrkHdr_t::AcceptGdbTrack(const gdb::TrackId_t& key, const gdb::Track_t& track) {
  display = track.Display() ? 1 : 0;
  // Wide() picks the colour table; both directions must use the same one. A colour without a code
  // goes out as 255.
  const std::optional<uint32_t> code = Wide() ? Color110_t::CodeOf(track.Color()) : Color108_t::CodeOf(track.Color());
  colorCode = static_cast<uint8_t>(code.value_or(255));
  identifier = bin::EncodeText(key.NameRef().Str(), win::SystemEncoding());
}

void D310TrkHdr_t::ProduceGdbTrack(std::string& deviceName, gdb::TrackId_t& key, gdb::Track_t& track) const {
  iog_trackheader::Reset(deviceName, key, track);
  track.Display(display != 0);
  std::optional<gdb::Color_t> color = Wide() ? Color110_t::ValueOf(colorCode) : Color108_t::ValueOf(colorCode);
  gdb::Color_t value = color.value_or(static_cast<gdb::Color_t>(0));
  // The unit's default colour is the model's dark gray.
  if (value == static_cast<gdb::Color_t>(0)) value = static_cast<gdb::Color_t>(9);
  track.Color(value);
  deviceName = identifier.empty() ? DefaultTrackName() : identifier;
}

void D310TrkHdr_t::Read(bin::istream& in) {
  uint8_t code = 0;
  in >> display >> code >> identifier;
  if (!in.good()) return;
  // Codes 0 to 15 and 255 pass. A 16 fails the stream, which AcceptFrame turns into a bad frame.
  if (code > 15 && code != 255) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  colorCode = code;
}

void D310TrkHdr_t::Write(bin::ostream& out) const { out << display << colorCode << identifier; }

void D312TrkHdr_t::Read(bin::istream& in) {
  uint8_t code = 0;
  in >> display >> code >> identifier;
  if (!in.good()) return;
  // Does not fail on an unknown colour: 16 is kept, 17 becomes 255.
  colorCode = code <= 16 || code == 255 ? code : 255;
}

// Takes nothing from the key or track; index keeps its value.
void D311TrkHdr_t::AcceptGdbTrack(const gdb::TrackId_t&, const gdb::Track_t&) {}

void D311TrkHdr_t::ProduceGdbTrack(std::string& deviceName, gdb::TrackId_t& key, gdb::Track_t& track) const {
  iog_trackheader::Reset(deviceName, key, track);
  // The index serves as the name: 7 gives "7".
  deviceName = std::to_string(index);
}

void D311TrkHdr_t::Read(bin::istream& in) { in >> index; }

void D311TrkHdr_t::Write(bin::ostream& out) const { out << index; }

}  // namespace iog

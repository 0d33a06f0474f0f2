// The route-preference and vehicle readers after a document header.
//
// First byte: bits 0-1 the reader (0 route preferences, 1 boat, 2 and 3 general vehicle).
// Every read either fails and leaves the value as it was, or gives a value that writes and
// reads back to the same bytes; a boat read whole computes its fuel flow at any speed
// without breaking a precondition.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_Boat.h"
#include "GDB_RoutePreferences.h"
#include "GDB_Vehicle.h"
#include "TLX_FuzzSupport.h"

namespace gdb_route_prefs {

using Bytes = std::vector<unsigned char>;

template <class T>
Bytes Written(T const& value, doc::Info_t const& info) {
  bin::stringstream stream;
  doc::Output_t out(stream, info, L"");
  value.Write(out);
  return stream.Buffer();
}

// Reads over `start`; checks the read rule and that a whole value writes back unchanged.
// True when the value was read whole.
template <class T>
bool ReadAndCheck(doc::Input_t& in, T const& start, T& value) {
  value = start;
  value.Read(in);
  if (!in.Stream().good()) {
    tlx::fuzz::Check(Written(value, in.Info()) == Written(start, in.Info()), "a failed read leaves the value unchanged");
    return false;
  }
  const Bytes bytes = Written(value, in.Info());
  bin::stringstream stream(bytes);
  doc::Input_t again(stream, in.Info(), false, L"");
  T read = start;
  read.Read(again);
  // Compared as bytes: a value that is not a number equals nothing, itself included.
  tlx::fuzz::Check(stream.good() && Written(read, in.Info()) == bytes, "a value read back is the value written");
  return true;
}

void Preferences(doc::Input_t& in) {
  gdb::RoutePreferences_t start;
  start.AvoidFerries(true);
  start.CustomSpeed(gdb::RoutePreferencesIntf_t::CustomSpeedCat_t(2), 80.0);
  gdb::RoutePreferences_t value;
  if (ReadAndCheck(in, start, value)) (void)value.Equals(start);
}

template <class T>
void Vehicle(doc::Input_t& in) {
  T start;
  start.Name(L"start");
  T value;
  if (!ReadAndCheck(in, start, value)) return;
  (void)value.Clone();
  for (double speed : {-1.0, 0.0, 0.3, 1.0, 2.778, 1e300}) (void)value.CalculateFuelFlow(speed);
  for (auto const& point : value.FuelFlowPoints()) {
    (void)value.CalculateFuelFlow(point.speed);
    (void)value.CalculateFuelFlow(point.speed * 1.5 + 0.25);
  }
}

}  // namespace gdb_route_prefs

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  try {
    bin::stringstream stream(std::vector<unsigned char>(input.data, input.data + input.size));
    doc::Input_t header(stream, false);
    doc::Input_t in(stream, header.Info(), false, L"");
    if (stream.good()) {
      switch (input.options & 3u) {
        case 0: gdb_route_prefs::Preferences(in); break;
        case 1: gdb_route_prefs::Vehicle<gdb::Boat_t>(in); break;
        default: gdb_route_prefs::Vehicle<gdb::Vehicle_t>(in); break;
      }
    }
  } catch (base::except::Exception_t const&) {
  }
  return 0;
}

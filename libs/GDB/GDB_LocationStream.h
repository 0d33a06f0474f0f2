// The stream forms of positions, boxes and polylines inside geodata payloads.
//
//   position  i32 latitude, i32 longitude (semicircles)
//   box       bool "empty", then, only for a box that is not empty, the north-east and
//             the south-west corner positions
//   polyline  u32 count, then the positions
//
// A box is an optional base::location::Box_t: unset stands for the empty box.
// Reading never throws on bad input: a latitude beyond the poles or a short stream fails
// the stream and leaves the target as it was.
#pragma once

#include "BASE_Location.h"
#include "BASE_Optional.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

using OptionalBox_t = base::containers::optional<base::location::Box_t>;

void WritePosition(doc::Output_t& out, base::location::Position_t const& position);
void ReadPosition(doc::Input_t& in, base::location::Position_t& position);

void WriteBox(doc::Output_t& out, OptionalBox_t const& box);
void ReadBox(doc::Input_t& in, OptionalBox_t& box);

// More than 4294967295 positions throw base::except::OutOfRange_t before anything is
// written.
void WritePolyline(doc::Output_t& out, base::location::Polyline_t const& polyline);
void ReadPolyline(doc::Input_t& in, base::location::Polyline_t& polyline);

}  // namespace gdb

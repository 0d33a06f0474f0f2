// Bytes as a link-protocol user-data record (first byte: the record type, so far the track
// points D300 to D304): read into the record, or a bad frame; a record read writes back to
// bytes that read as the same record, and becomes a geodata track point (or the user-data
// error of a latitude beyond a pole) whose own record carries the same position and time.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "IOG_Exception.h"
#include "IOG_TrackPoint.h"
#include "IOL_Exception.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  const int type = data[0] % 5;
  auto make = [type]() -> std::unique_ptr<iog::D300Base_t> {
    switch (type) {
      case 0: return std::make_unique<iog::D300TrkPt_t>();
      case 1: return std::make_unique<iog::D301TrkPt_t>();
      case 2: return std::make_unique<iog::D302TrkPt_t>();
      case 3: return std::make_unique<iog::D303TrkPt_t>();
      default: return std::make_unique<iog::D304TrkPt_t>();
    }
  };
  const iol::Frame_t frame(34, data + 1, size - 1);
  std::unique_ptr<iog::D300Base_t> record = make();
  try {
    record->AcceptFrame(frame);
  } catch (const iol::BadFrame_t&) {
    return 0;
  }
  // Written back, a record reads as itself (a new-segment byte other than 0 goes as 1).
  const iol::Frame_t written = record->ProduceFrame();
  tlx::fuzz::Check(written.Size() <= frame.Size(), "a record writes no more than it read");
  std::unique_ptr<iog::D300Base_t> reread = make();
  reread->AcceptFrame(written);
  tlx::fuzz::Check(reread->ProduceFrame().Bytes() == written.Bytes(), "a written record reads back as itself");
  gdb::Trackpoint_t point;
  bool segment = false;
  try {
    record->ProduceGdbTrackPoint(point, segment);
  } catch (const iog::TrackPositionUnknown_t&) {
    tlx::fuzz::Check(type >= 3, "only D303 and D304 pass an unknown position");
    return 0;
  } catch (const iog::InvalidUserData_t& e) {
    tlx::fuzz::Check(type <= 2 && e.Type() == 2, "D300 to D302 report invalid track points");
    return 0;
  }
  std::unique_ptr<iog::D300Base_t> again = make();
  again->AcceptGdbTrackPoint(point, segment);
  tlx::fuzz::Check(again->latitude == record->latitude && again->longitude == record->longitude,
                   "the position goes back unchanged");
  const bool timed = record->time != 0 && record->time != 0x7FFFFFFFu && record->time != 0xFFFFFFFFu;
  tlx::fuzz::Check(again->time == (timed ? record->time : 0u), "the time goes back unchanged, or as 0 when none");
  return 0;
}

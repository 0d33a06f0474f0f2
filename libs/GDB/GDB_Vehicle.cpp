/*
 * Keeps a vehicle's fuel curve sorted by speed, reads flows off it by linear interpolation and
 * moves the vehicle to and from a document stream. The lookup relies on the order made by the
 * setter of the points, so reading passes its points through that setter too.
 */
#include "GDB_Vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_String.h"

namespace gdb {

namespace gdb_vehicle {
// Two points closer in speed than this count as one.
constexpr double kSameSpeed = 1e-5;
}  // namespace gdb_vehicle

glo::SmartPtr_t<VehicleIntf_t> Vehicle_t::Clone() const { return glo::SmartPtr_t<VehicleIntf_t>(new Vehicle_t(*this)); }

void Vehicle_t::FuelFlowPoints(FuelFlowPoints_t const& points) {
  FuelFlowPoints_t sorted(points);
  // The stable sort lets the first given of several points with equal speed answer a lookup of
  // exactly that speed.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](FuelFlowPoint_t const& a, FuelFlowPoint_t const& b) { return a.speed < b.speed; });
  mPoints = std::move(sorted);
}

double Vehicle_t::CalculateFuelFlow(double const& speed) const {
  if (mPoints.empty()) return 0;
  if (mPoints.size() == 1) return mPoints.front().fuelFlow;
  FuelFlowPoint_t const* lower = nullptr;
  FuelFlowPoint_t const* upper = nullptr;
  for (FuelFlowPoint_t const& point : mPoints) {
    if (point.speed == speed) return point.fuelFlow;
    if (point.speed < speed) lower = &point;
    // In sorted order the first faster point is the nearest above, and lower already holds the
    // nearest below.
    if (point.speed > speed) {
      upper = &point;
      break;
    }
  }
  // Reached above the fastest point, and also for a speed that is not a number, since all its
  // comparisons are false.
  if (upper == nullptr) return mPoints.back().fuelFlow;
  if (lower == nullptr) return mPoints.front().fuelFlow;
  const double span = upper->speed - lower->speed;
  // Keeps the division below away from a span near zero.
  if (std::fabs(span) < gdb_vehicle::kSameSpeed) return lower->fuelFlow;
  // With flow 2 at speed 10 and flow 4 at speed 20, speed 15 gives 2 + (4 - 2) * 5 / 10 = 3.
  return lower->fuelFlow + (upper->fuelFlow - lower->fuelFlow) * (speed - lower->speed) / span;
}

void Vehicle_t::WriteFields(doc::Output_t& out) const {
  if (mPoints.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"Too many fuel-flow points.");
  String_t(mName).Write(out);
  bin::ostream& s = out.Stream();
  s << mFuelCapacity << mIsDefault << static_cast<uint32_t>(mPoints.size());
  for (FuelFlowPoint_t const& point : mPoints) s << point.speed << point.fuelFlow;
}

void Vehicle_t::Write(doc::Output_t& out) const { WriteFields(out); }

void Vehicle_t::ReadFields(doc::Input_t& in, Vehicle_t& fresh) {
  bin::istream& s = in.Stream();
  String_t name;
  name.Read(in);
  s >> fresh.mFuelCapacity >> fresh.mIsDefault;
  fresh.mName = name.Str();
  uint32_t count = 0;
  s >> count;
  // The count comes from the file: grow while points arrive instead of reserving it.
  FuelFlowPoints_t points;
  for (uint32_t i = 0; i < count && s.good(); ++i) {
    FuelFlowPoint_t point;
    s >> point.speed >> point.fuelFlow;
    if (!s.good()) break;
    // A speed that is not a number has no place on the curve and no order.
    if (std::isnan(point.speed)) s.setstate(bin::ios::errorbit);
    points.push_back(point);
  }
  // The stored points may be in any order; the setter sorts them.
  if (s.good()) fresh.FuelFlowPoints(points);
}

void Vehicle_t::Read(doc::Input_t& in) {
  if (!in.Stream().good()) return;
  Vehicle_t fresh;
  ReadFields(in, fresh);
  if (in.Stream().good()) *this = std::move(fresh);
}

unsigned char Vehicle_t::RecordType() const {
  // Only concrete vehicle classes have a record type.
  BASE_ASSERT(false);
  return 0;
}

}  // namespace gdb

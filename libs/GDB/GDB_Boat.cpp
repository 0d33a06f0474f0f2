#include "GDB_Boat.h"

#include <algorithm>
#include <cmath>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"

namespace gdb {

namespace gdb_boat {

// The built-in curve passes through this point (10 km/h and its flow).
constexpr double kCurveSpeed = 2.778;
constexpr double kCurveFlow = 0.0028;
constexpr double kDefaultCapacity = 100.0;
// Below one knot the flow no longer falls with the speed.
constexpr double kSlowestSpeed = 0.514444444;
// The least flow the cube law gives (1/1800).
constexpr double kLeastFlow = 0.0005555555555555556;

double Cube(double v) { return v * v * v; }

// The curve divides by point speeds and takes logarithms of point flows. A curve may hold
// zeros (the item and the record file take any point), so a zero where the calculation
// needs a value fails as an error of the call, never as the end of the process.
void NeedNonZero(double value) {
  if (value == 0) {
    BASE_THROW(base::except::IllegalArgument_t, L"The fuel-flow curve has a point of speed or flow 0 here.");
  }
}

// The speed the cube law uses for `speed` below a point at `pointSpeed`.
double LawSpeed(double speed, double pointSpeed) { return speed >= pointSpeed ? speed : std::max(speed, kSlowestSpeed); }

// The flow at `speed` by the cube law from the point (pointSpeed, pointFlow).
double Extrapolate(Vehicle_t::FuelFlowPoint_t const& point, double speed) {
  NeedNonZero(point.speed);
  const double s = LawSpeed(speed, point.speed);
  return std::max(point.fuelFlow * Cube(s / point.speed), std::min(point.fuelFlow, kLeastFlow));
}

double Ln3() {
  static const double ln3 = std::log(3.0);
  return ln3;
}

}  // namespace gdb_boat

Boat_t::Boat_t() : Boat_t(std::wstring()) {}

Boat_t::Boat_t(std::wstring const& name) : Vehicle_t(name) {
  using namespace gdb_boat;
  FuelCapacity(kDefaultCapacity);
  FuelFlowPoints({{kCurveSpeed, kCurveFlow}});
}

glo::SmartPtr_t<VehicleIntf_t> Boat_t::Clone() const { return glo::SmartPtr_t<VehicleIntf_t>(new Boat_t(*this)); }

double Boat_t::CalculateFuelFlow(double const& speed) const {
  using namespace gdb_boat;
  FuelFlowPoints_t const& points = FuelFlowPoints();
  if (points.empty()) {
    return std::max(kLeastFlow, kCurveFlow * Cube(LawSpeed(speed, kCurveSpeed) / kCurveSpeed));
  }
  FuelFlowPoint_t const* lower = nullptr;
  FuelFlowPoint_t const* upper = nullptr;
  for (FuelFlowPoint_t const& point : points) {
    if (point.speed == speed) return point.fuelFlow;
    if (point.speed < speed) lower = &point;
    if (point.speed > speed) {
      upper = &point;
      break;
    }
  }
  if (upper == nullptr) return Extrapolate(points.back(), speed);
  if (lower == nullptr) return Extrapolate(points.front(), speed);
  if (lower->speed == upper->speed) return lower->fuelFlow;
  NeedNonZero(lower->speed);
  NeedNonZero(lower->fuelFlow);
  NeedNonZero(upper->speed);
  NeedNonZero(upper->fuelFlow);
  // Geometric: lower flow x (upper flow / lower flow)^t, in powers of 3.
  const double t = (speed - lower->speed) / (upper->speed - lower->speed);
  const double ln3 = Ln3();
  return lower->fuelFlow * std::pow(3.0, t * (std::log(upper->fuelFlow) / ln3 - std::log(lower->fuelFlow) / ln3));
}

void Boat_t::Write(doc::Output_t& out) const {
  WriteFields(out);
  out.Stream() << mCruisingSpeed;
}

void Boat_t::Read(doc::Input_t& in) {
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  Boat_t fresh;
  ReadFields(in, fresh);
  s >> fresh.mCruisingSpeed;
  if (s.good()) *this = std::move(fresh);
}

}  // namespace gdb

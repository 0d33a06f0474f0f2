// A boat: a vehicle with a cruising speed whose fuel flow grows with the cube of the
// speed. Between two points of its curve the flow is interpolated geometrically; beyond
// the curve it is extrapolated with the cube of the speed, never below the smaller of
// 1/1800 and the nearest point's flow, and never for speeds below 0.514444444 (one knot).
// A boat with no points uses the built-in curve through (2.778, 0.0028).
//
// Stored as record type 'B' with the vehicle's stream form and the f64 cruising speed.
#pragma once

#include "GDB_Vehicle.h"

namespace gdb {

class Boat_t : public Vehicle_t {
 public:
  static constexpr unsigned char gcRecordType = 'B';

  // Fuel capacity 100, the single point (2.778, 0.0028), cruising speed 2.778.
  Boat_t();
  explicit Boat_t(std::wstring const& name);
  Boat_t(Boat_t const&) = default;
  Boat_t& operator=(Boat_t const&) = default;

  glo::SmartPtr_t<VehicleIntf_t> Clone() const override;
  // A zero speed or flow of a point that the result divides by or takes the logarithm of
  // throws base::except::IllegalArgument_t; the boat is unchanged.
  double CalculateFuelFlow(double const& speed) const override;
  void Write(doc::Output_t& out) const override;
  // Reads the points as written, zeros included.
  void Read(doc::Input_t& in) override;
  unsigned char RecordType() const override { return gcRecordType; }

  virtual double CruisingSpeed() const { return mCruisingSpeed; }
  virtual void CruisingSpeed(double speed) { mCruisingSpeed = speed; }

 private:
  double mCruisingSpeed = 2.778;
};

}  // namespace gdb

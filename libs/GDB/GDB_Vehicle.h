// Vehicles of the geodata database: a name, a fuel capacity, a default mark and a curve
// of fuel flow against speed, from which the fuel flow at any speed is calculated.
// Vehicle_t interpolates its curve linearly; Boat_t (GDB_Boat.h) adds a cruising speed and a
// curve model that grows with the cube of the speed. Vehicles are shared through an
// intrusive, single-threaded reference count.
//
// Stream form (every data version): the name as String_t, f64 fuel capacity, bool
// default mark, u32 point count, then speed and fuel flow (f64 each) of every point; a
// boat adds its f64 cruising speed. The record file stores each vehicle under the type
// byte its class gives (RecordType).
#pragma once

#include <string>
#include <vector>

#include "GLO_SmartPtr.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class VehicleIntf_t : public glo::RefCounter_t {
 public:
  struct FuelFlowPoint_t {
    double speed = 0;
    double fuelFlow = 0;
    bool operator==(FuelFlowPoint_t const&) const = default;
  };
  // Sorted by ascending speed.
  using FuelFlowPoints_t = std::vector<FuelFlowPoint_t>;

  ~VehicleIntf_t() override = default;

  // A new copy of the same class.
  virtual glo::SmartPtr_t<VehicleIntf_t> Clone() const = 0;
  virtual std::wstring const& Name() const = 0;
  virtual void Name(std::wstring const& name) = 0;
  virtual bool IsDefault() const = 0;
  virtual void IsDefault(bool isDefault) = 0;
  virtual double FuelCapacity() const = 0;
  virtual void FuelCapacity(double capacity) = 0;
  virtual FuelFlowPoints_t const& FuelFlowPoints() const = 0;
  // Replaces the points and sorts them by speed (points of equal speed keep their order).
  virtual void FuelFlowPoints(FuelFlowPoints_t const& points) = 0;
  virtual double CalculateFuelFlow(double const& speed) const = 0;
  virtual void Write(doc::Output_t& out) const = 0;
  virtual void Read(doc::Input_t& in) = 0;
  // The type byte of the record that stores this vehicle.
  virtual unsigned char RecordType() const = 0;

 protected:
  VehicleIntf_t() = default;
  VehicleIntf_t(VehicleIntf_t const&) = default;
  VehicleIntf_t& operator=(VehicleIntf_t const&) = default;
};

class Vehicle_t : public VehicleIntf_t {
 public:
  Vehicle_t() = default;
  explicit Vehicle_t(std::wstring const& name) : mName(name) {}
  Vehicle_t(Vehicle_t const&) = default;
  Vehicle_t& operator=(Vehicle_t const&) = default;

  glo::SmartPtr_t<VehicleIntf_t> Clone() const override;
  std::wstring const& Name() const override { return mName; }
  void Name(std::wstring const& name) override { mName = name; }
  bool IsDefault() const override { return mIsDefault; }
  void IsDefault(bool isDefault) override { mIsDefault = isDefault; }
  double FuelCapacity() const override { return mFuelCapacity; }
  void FuelCapacity(double capacity) override { mFuelCapacity = capacity; }
  FuelFlowPoints_t const& FuelFlowPoints() const override { return mPoints; }
  void FuelFlowPoints(FuelFlowPoints_t const& points) override;
  // Linear between the points around the speed; outside the curve the flow of its end,
  // with no points 0.
  double CalculateFuelFlow(double const& speed) const override;
  // More than 2^32 - 1 points throw base::except::OutOfRange_t before anything is written.
  void Write(doc::Output_t& out) const override;
  // The vehicle changes only when the whole record was read; a speed that is not a
  // number fails the stream.
  void Read(doc::Input_t& in) override;
  // Only a concrete vehicle class such as a boat is stored: a broken precondition here.
  unsigned char RecordType() const override;

 protected:
  // The fields of the stream form, read into `fresh`; the caller commits them when the
  // stream is still good.
  static void ReadFields(doc::Input_t& in, Vehicle_t& fresh);
  void WriteFields(doc::Output_t& out) const;

 private:
  std::wstring mName;
  double mFuelCapacity = 0;
  bool mIsDefault = false;
  FuelFlowPoints_t mPoints;
};

}  // namespace gdb

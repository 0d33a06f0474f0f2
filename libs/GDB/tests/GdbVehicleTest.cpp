// Vehicles and boats: fuel-flow curves, point order, copies and the stream form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "BASE_Exception.h"
#include "GDB_Boat.h"
#include "GDB_Vehicle.h"
#include "GdbRouteSamples.h"
#include "GdbTestStreams.h"

using gdb::Boat_t;
using gdb::Vehicle_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::Text;
using gdbtest::F64;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Written;
using Points_t = gdb::VehicleIntf_t::FuelFlowPoints_t;

namespace gdbvehicletest {


// The fields are compared with exact equality, doubles included, so a clone or a stream round trip
// has to keep the values bit for bit and may not round. The dynamic class is not compared here;
// the clone test checks it with dynamic_cast.
void ExpectSame(Vehicle_t const& a, Vehicle_t const& b) {
  EXPECT_EQ(a.Name(), b.Name());
  EXPECT_EQ(a.FuelCapacity(), b.FuelCapacity());
  EXPECT_EQ(a.IsDefault(), b.IsDefault());
  EXPECT_EQ(a.FuelFlowPoints(), b.FuelFlowPoints());
}

// The casts pick the Vehicle_t overload for the shared fields. Without them the call would resolve
// to this function again and recurse without end.
void ExpectSame(Boat_t const& a, Boat_t const& b) {
  ExpectSame(static_cast<Vehicle_t const&>(a), static_cast<Vehicle_t const&>(b));
  EXPECT_EQ(a.CruisingSpeed(), b.CruisingSpeed());
}

TEST(GdbVehicle, DefaultsOfVehiclesAndBoats) {
  const Vehicle_t car;
  EXPECT_EQ(car.Name(), L"");
  EXPECT_EQ(car.FuelCapacity(), 0.0);
  EXPECT_FALSE(car.IsDefault());
  EXPECT_TRUE(car.FuelFlowPoints().empty());
  EXPECT_EQ(Vehicle_t(L"Van").Name(), L"Van");

  // Both constructors have to give the same defaults. Only the name differs, so it is checked
  // after the loop.
  for (Boat_t const& boat : {Boat_t(), Boat_t(L"Skiff")}) {
    EXPECT_EQ(boat.FuelCapacity(), 100.0);
    EXPECT_FALSE(boat.IsDefault());
    EXPECT_EQ(boat.FuelFlowPoints(), (Points_t{{2.778, 0.0028}}));
    EXPECT_EQ(boat.CruisingSpeed(), 2.778);
    EXPECT_EQ(boat.RecordType(), 'B');
  }
  EXPECT_EQ(Boat_t(L"Skiff").Name(), L"Skiff");
}

TEST(GdbVehicle, FuelFlowCurves) {
  const Points_t none;
  const Points_t two{{2, 0.001}, {4, 0.004}};
  const Points_t one{{2.778, 0.0028}};
  const Points_t flat{{3, 0.5}};
  const Points_t tiny{{2, 0.0001}};
  struct Row_t {
    bool boat;
    // Refers to one of the named curves above, which outlive the table.
    Points_t const& points;
    double speed;
    double flow;
  };
  // The floor, about 0.000556. The boat's cube law at speed 1 from the point {2, 0.001} gives
  // 0.001 / 8 = 0.000125, so the floor applies; from {3, 0.5} it gives 0.5 / 27, about 0.0185,
  // which stays.
  const double least = 1.0 / 1800;
  const Row_t rows[] = {
      // The boat's built-in curve, and the same through a default boat's single point.
      {true, none, 2.778, 0.0028},
      {true, none, 5.556, 0.0224},
      {true, none, 1.0, least},
      {true, none, 0.0, least},
      {true, one, 2.778, 0.0028},
      {true, one, 5.556, 0.0224},
      {true, one, 1.0, least},
      {true, one, 0.0, least},
      // Geometric between points, the cube beyond them.
      {true, two, 3, 0.002},
      {true, two, 2, 0.001},
      {true, two, 4, 0.004},
      {true, two, 8, 0.032},
      // Below the curve never under the smaller of 1/1800 and the point's own flow...
      {true, two, 1, least},
      {true, tiny, 1, 0.0001},
      // ...and below one knot the flow stops falling.
      {true, flat, 1, 0.5 / 27},
      {true, flat, 0.2, 0.5 * std::pow(0.514444444 / 3, 3)},
      {true, flat, -5, 0.5 * std::pow(0.514444444 / 3, 3)},
      // The general vehicle: linear, and the end flows outside the curve.
      {false, none, 3, 0.0},
      {false, flat, 100, 0.5},
      {false, two, 3, 0.0025},
      {false, two, 1, 0.001},
      {false, two, 10, 0.004},
      {false, two, 2, 0.001},
  };
  for (Row_t const& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.boat ? "boat" : "vehicle") << " with " << row.points.size()
                                    << " points at " << row.speed);
    Boat_t boat;
    Vehicle_t car;
    // Held by reference, so the call below goes through the base class and still runs the boat's
    // own curve. A Vehicle_t copy would slice the boat and test the linear curve instead.
    Vehicle_t& vehicle = row.boat ? static_cast<Vehicle_t&>(boat) : car;
    // For the rows without points this also removes the default boat's single point, which is what
    // brings in the built-in curve.
    vehicle.FuelFlowPoints(row.points);
    // The curves compute in floating point. Halfway between {2, 0.001} and {4, 0.004} a boat gives
    // sqrt(0.001 * 0.004) = 0.002, a general vehicle the mean 0.0025.
    EXPECT_NEAR(vehicle.CalculateFuelFlow(row.speed), row.flow, 1e-12);
  }
  // Points closer than 1e-5 in speed give the lower one's flow.
  Vehicle_t close;
  close.FuelFlowPoints({{1.0, 0.3}, {1.000002, 0.9}});
  // Interpolating halfway would give about 0.6, so the exact 0.3 shows that the narrow gap is not
  // interpolated.
  EXPECT_EQ(close.CalculateFuelFlow(1.000001), 0.3);
}

// A zero the curve would divide by or take the logarithm of fails the call; the points
// themselves stay, and speeds that do not use them still have a flow.
TEST(GdbVehicle, BoatCurveNeedsNonZeroPointsWhereItUsesThem) {
  Boat_t zeroFlow;
  zeroFlow.FuelFlowPoints({{2, 0.0}, {4, 0.004}});
  // Speed 3 lies between the points, where the geometric mean needs the logarithm of the zero
  // flow. Speed 2 hits the point itself, and speed 8 uses just the last one: 0.004 * 2^3 = 0.032.
  EXPECT_THROW(zeroFlow.CalculateFuelFlow(3), base::except::IllegalArgument_t);
  EXPECT_EQ(zeroFlow.CalculateFuelFlow(2), 0.0);
  EXPECT_DOUBLE_EQ(zeroFlow.CalculateFuelFlow(8), 0.032);
  Boat_t zeroSpeed;
  zeroSpeed.FuelFlowPoints({{0, 0.001}, {4, 0.004}});
  EXPECT_THROW(zeroSpeed.CalculateFuelFlow(-1), base::except::IllegalArgument_t);
  // A lower point at speed 0 fails the call between the points too, although both flows are
  // non-zero.
  EXPECT_THROW(zeroSpeed.CalculateFuelFlow(2), base::except::IllegalArgument_t);
  EXPECT_EQ(zeroSpeed.FuelFlowPoints(), (Points_t{{0, 0.001}, {4, 0.004}}));
  Boat_t lastAtZero;
  lastAtZero.FuelFlowPoints({{-1, 0.002}, {0, 0.001}});
  // Above the last point the cube takes the ratio to that point's speed, here 0.
  EXPECT_THROW(lastAtZero.CalculateFuelFlow(1), base::except::IllegalArgument_t);
}

// The empty pattern matches whatever the dying process prints, so just its end is checked.
// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(GdbVehicleDeathTest, OnlyConcreteVehiclesHaveARecordType) { EXPECT_DEATH(Vehicle_t().RecordType(), ""); }

TEST(GdbVehicle, PointsAreSortedStably) {
  Vehicle_t car;
  // The three points at speed 3 carry different flows, so a sort that reordered equal speeds would
  // show.
  car.FuelFlowPoints({{5, 0.5}, {1, 0.1}, {3, 0.31}, {3, 0.32}, {0, 0.0}, {3, 0.33}});
  EXPECT_EQ(car.FuelFlowPoints(), (Points_t{{0, 0.0}, {1, 0.1}, {3, 0.31}, {3, 0.32}, {3, 0.33}, {5, 0.5}}));
}

TEST(GdbVehicle, ClonesKeepClassAndValues) {
  const Boat_t boat = gdb_route_samples::Boat();
  glo::SmartPtr_t<gdb::VehicleIntf_t> copy = boat.Clone();
  // The smart pointer has to be the sole owner; a higher count would keep the clone alive after
  // the pointer is gone.
  EXPECT_EQ(copy->RefCount(), 1);
  auto const* clonedBoat = dynamic_cast<Boat_t const*>(copy.Get());
  ASSERT_NE(clonedBoat, nullptr);
  ExpectSame(*clonedBoat, boat);
  // A copy is its own object.
  copy->FuelCapacity(1.0);
  EXPECT_EQ(boat.FuelCapacity(), 240.5);

  const Vehicle_t car = gdb_route_samples::Vehicle();
  glo::SmartPtr_t<gdb::VehicleIntf_t> carCopy = car.Clone();
  EXPECT_EQ(dynamic_cast<Boat_t const*>(carCopy.Get()), nullptr);
  ExpectSame(*dynamic_cast<Vehicle_t const*>(carCopy.Get()), car);
}

TEST(GdbVehicle, GoldenBytesAndRoundTrips) {
  // A 32-bit count, then a speed and flow pair of doubles for each point.
  const Bytes points = Cat({U32(3), F64(2.0), F64(0.001), F64(4.0), F64(0.004), F64(8.0), F64(0.02)});
  const Bytes boat188 = Cat({Text("Sea Otter \xC3\xA9"), F64(240.5), Bytes{1}, points, F64(6.5)});
  // Data version 105 stores the accented letter as the single byte E9, the later ones here as the
  // UTF-8 pair C3 A9. The other fields are the same.
  const Bytes boat105 = Cat({Text("Sea Otter \xE9"), F64(240.5), Bytes{1}, points, F64(6.5)});
  const Bytes car188 = Cat({Text("Van"), F64(70.0), Bytes{0}, U32(2), F64(10.0), F64(0.0012), F64(30.0), F64(0.002)});
  struct Case_t {
    unsigned short data;
    unsigned short header;
    Bytes const& boat;
  };
  // Versions 188/102 and 188/100 expect the same bytes: the header number does not change a boat's
  // record.
  for (Case_t const& c : {Case_t{188, 102, boat188}, Case_t{188, 100, boat188}, Case_t{109, 102, boat188},
                          Case_t{105, 100, boat105}}) {
    SCOPED_TRACE(testing::Message() << "data " << c.data << " header " << c.header);
    EXPECT_EQ(Written(gdb_route_samples::Boat(), c.data, c.header), c.boat);
    // Starts with another name and no points, so a field that the read skipped would differ from
    // the sample.
    Boat_t read(L"other");
    read.FuelFlowPoints({});
    Reader_t r(c.boat, c.data, c.header);
    read.Read(r.In());
    ASSERT_TRUE(r.Good());
    // The read has to consume the whole record, or whatever follows it in a stream would be read
    // from the wrong place.
    EXPECT_EQ(r.Stream().RemainingSize(), 0u);
    ExpectSame(read, gdb_route_samples::Boat());
  }
  EXPECT_EQ(Written(gdb_route_samples::Vehicle(), 188), car188);
  Vehicle_t car;
  Reader_t r(car188, 188);
  car.Read(r.In());
  ASSERT_TRUE(r.Good());
  ExpectSame(car, gdb_route_samples::Vehicle());

  // A boat stored with no points keeps none (the built-in curve).
  Boat_t bare;
  bare.FuelFlowPoints({});
  // Starts with the default point, so an empty list afterwards shows that the read replaced it.
  Boat_t readBare;
  Reader_t rb(Written(bare, 188), 188);
  readBare.Read(rb.In());
  ASSERT_TRUE(rb.Good());
  EXPECT_TRUE(readBare.FuelFlowPoints().empty());
}

TEST(GdbVehicle, DamagedRecordsLeaveTheVehicleUnchanged) {
  const Bytes whole = Written(gdb_route_samples::Boat(), 188);
  std::vector<std::pair<std::string, Bytes>> damaged;
  // Stops one byte short of the full size, since the whole record is valid.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    damaged.emplace_back("cut at " + std::to_string(n), Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
  }
  // A speed that is not a number, a point count beyond the record.
  const std::size_t firstPoint = std::string("Sea Otter \xC3\xA9").size() + 1 + 8 + 1 + 4;
  struct Patch_t {
    char const* what;
    std::size_t at;
    Bytes bytes;
  };
  // The name takes 12 bytes, so the first point starts at 12 + 1 + 8 + 1 + 4 = 26 and the count at
  // 22. Both patches overwrite bytes in place and keep the record's length.
  for (Patch_t const& p : {Patch_t{"NaN speed", firstPoint, F64(std::numeric_limits<double>::quiet_NaN())},
                           Patch_t{"count", firstPoint - 4, U32(0xFFFFFFFF)}}) {
    Bytes b = whole;
    std::memcpy(b.data() + p.at, p.bytes.data(), p.bytes.size());
    damaged.emplace_back(p.what, b);
  }
  for (auto const& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    Boat_t kept = gdb_route_samples::Boat();
    Reader_t r(bytes, 188);
    kept.Read(r.In());
    // Damage is reported through the stream's state, not by an exception, so a caller has to check
    // the stream after reading.
    EXPECT_FALSE(r.Good());
    ExpectSame(kept, gdb_route_samples::Boat());
  }

  // A boat or a general vehicle may have a point of speed 0 or flow 0: it reads back as
  // written. A stream that has already failed reads nothing.
  for (Points_t const& points : {Points_t{{0, 0.001}, {4, 0.004}}, Points_t{{2, 0.0}, {4, 0.004}}}) {
    Boat_t boat;
    boat.FuelFlowPoints(points);
    Boat_t read;
    Reader_t r(Written(boat, 188), 188);
    read.Read(r.In());
    ASSERT_TRUE(r.Good());
    ExpectSame(read, boat);
  }
  Vehicle_t car;
  car.FuelFlowPoints({{0, 0.0}, {10, 0.001}});
  Vehicle_t read;
  Reader_t ok(Written(car, 188), 188);
  read.Read(ok.In());
  ASSERT_TRUE(ok.Good());
  ExpectSame(read, car);
  Reader_t failed(Written(gdb_route_samples::Vehicle(), 188), 188);
  // The record itself is intact and holds other values than the vehicle read just before, so
  // anything taken from it would show in the comparison.
  failed.Stream().setstate(bin::ios::errorbit);
  read.Read(failed.In());
  ExpectSame(read, car);
}

}  // namespace gdbvehicletest

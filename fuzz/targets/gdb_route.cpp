// The route readers after a document header: a route record (its key, then the route, as
// the record file stores them), a via point, a route node, a leg, a manoeuvre code and a
// route-0 record.
//
// First byte: bits 0-2 the reader (0 route record, 1 via point, 2 node, 3 leg,
// 4 manoeuvre, 5 and above route-0 record); bit 3 makes profile 2 the current profile,
// which the profile repair of a route hands out. Routes read through an activity-profile
// manager holding the fourteen built-in profiles (2 routes automatically, 6 is direct).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_Maneuver.h"
#include "GDB_Path.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_Route.h"
#include "GDB_Route0.h"
#include "GDB_RouteId.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteWaypoint.h"
#include "TLX_FuzzSupport.h"
#include "gdb_item_stream.h"
#include "WIN_Encoding.h"

namespace gdb_route_fuzz {

using Bytes = std::vector<unsigned char>;
using tlx::fuzz::gdbitem::ReadBack;

class Profile_t : public pro::ProfileIntf_t {
 public:
  explicit Profile_t(int id) : mId(id) { mPreferences.UseAutoroute(id == 2); }
  int Id() const override { return mId; }
  std::wstring ProfileName() const override { return L"Profile " + std::to_wstring(mId); }
  std::wstring ImageName() const override { return std::wstring(); }
  pro::ProfileVehicleType_t TransportationMethod() const override { return pro::ProfileVehicleType_t(mId); }
  gdb::RoutePreferencesIntf_t& Preferences() override { return mPreferences; }

 private:
  int mId;
  gdb::RoutePreferences_t mPreferences;
};

class ProfileManager_t : public pro::ProfileManagerIntf_t {
 public:
  ProfileManager_t() {
    for (int id = pro::gcFirstBuiltInProfile; id <= pro::gcLastBuiltInProfile; ++id) mProfiles.emplace(id, id);
  }
  bool ProfileExists(int id) const override { return mProfiles.count(id) != 0; }
  pro::ProfileIntf_t& Profile(int id) override {
    auto found = mProfiles.find(id);
    if (found == mProfiles.end()) BASE_THROW(base::except::OutOfRange_t, L"no such profile");
    return found->second;
  }
  std::vector<int> ProfileIds() const override {
    std::vector<int> ids;
    for (auto const& entry : mProfiles) ids.push_back(entry.first);
    return ids;
  }
  gdb::RoutePreferencesIntf_t& Preferences(int id) override {
    return id == 0 ? mGlobal : Profile(id).Preferences();
  }
  int CreateProfile(std::wstring const&, std::wstring const&, pro::ProfileVehicleType_t) override { return 0; }
  int CurrentProfile() const override { return mCurrent; }
  void CurrentProfile(int id) override { mCurrent = id; }

 private:
  std::map<int, Profile_t> mProfiles;
  gdb::RoutePreferences_t mGlobal;
  int mCurrent = 0;
};

ProfileManager_t& Profiles() {
  static ProfileManager_t* const manager = [] {
    auto* made = new ProfileManager_t();
    pro::InstallProfileManager(made);
    return made;
  }();
  return *manager;
}

bool HasPlaceholders(doc::Input_t const& in) { return in.Info().HeaderVersion().Value() <= 101; }

// The value's bytes in a document like the one it came from. What was read whole can be
// written: an error here is a finding.
template <class T>
Bytes Written(T const& value, doc::Input_t const& like) {
  try {
    return tlx::fuzz::gdbitem::Written(value, like);
  } catch (base::except::Exception_t const&) {
    tlx::fuzz::Check(false, "a value read whole can be written");
  }
  return {};
}


// A value read whole writes, reads back and writes the same bytes again (absent times
// of old headers carry the current time, so those documents are only read back).
template <class T>
void RoundTrip(T const& value, doc::Input_t const& in) {
  const Bytes bytes = Written(value, in);
  T again;
  tlx::fuzz::Check(ReadBack(bytes, in, again), "a written value reads back");
  if (!HasPlaceholders(in)) tlx::fuzz::Check(Written(again, in) == bytes, "a value survives writing and reading");
}

void Route(doc::Input_t& in) {
  gdb::RouteId_t key;
  key.Read(in);
  gdb::Route_t route;
  route.push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(L"Before")), gdb::Path_t()), gdb::Path_t(), true);
  const gdb::Route_t before = route;
  route.Read(in);
  if (!in.Stream().good()) {
    tlx::fuzz::Check(route.Equals(before) && route.total_size() == 1, "a failed read changes nothing");
    return;
  }
  (void)key.String();
  tlx::fuzz::Check(route.ProfileId() == 0 || Profiles().ProfileExists(route.ProfileId()),
                   "a route read has a known profile or none");
  for (auto via = route.via_begin(); via != route.via_end(); ++via) {
    glo::Optional_t<int> const& profile = via->via.ProfileId();
    tlx::fuzz::Check(!profile.IsKnown() || Profiles().ProfileExists(profile.Value()), "via profiles are known");
  }
  std::size_t points = 0;
  for (auto point = route.begin(); point != route.end(); ++point) ++points;
  tlx::fuzz::Check(points == route.total_size(), "iteration visits every point");
  for (double scale : {0.0, 1000.0, 3000.0, 9000.0, 30000.0}) (void)route.RouteLine(scale);
  (void)route.RequiresAutoRouting();
  (void)route.TravelTime();
  std::wstring search;
  route.SearchStr(search);
  gdb::Route_t reversed = route;
  try {
    reversed.reverse();
  } catch (base::except::OutOfRange_t const&) {
    // Times moved outside the time range by the reversal's recalculation.
  }
  // The legacy trail of data versions 152 to 187 is written as a marker that needs a
  // header above 101.
  const unsigned short version = in.Info().DataVersion().Version().Value();
  if (HasPlaceholders(in) && version >= 152 && version <= 187) return;
  RoundTrip(key, in);
  RoundTrip(route, in);
}

template <class T>
void Item(doc::Input_t& in, T const& start) {
  T value = start;
  value.Read(in);
  if (!in.Stream().good()) {
    // An absent time may be written as the current time: the value and the one it started
    // from are written within one second (the start's bytes taken before and after).
    Bytes before;
    Bytes got;
    Bytes after;
    do {
      before = Written(start, in);
      got = Written(value, in);
      after = Written(start, in);
    } while (before != after);
    tlx::fuzz::Check(got == before, "a failed read changes nothing");
    return;
  }
  RoundTrip(value, in);
}

void Route0(doc::Input_t& in) {
  gdb::Route0_t record;
  record.Read(in);
  if (in.Stream().good()) tlx::fuzz::Check(!record.RouteId().ReadOnly(), "a route-0 record is never read-only");
}

}  // namespace gdb_route_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace gdb_route_fuzz;
  const tlx::fuzz::Split_t input(data, size);
  Profiles().CurrentProfile((input.options & 8u) != 0 ? 2 : 0);
  try {
    bin::stringstream stream(std::vector<unsigned char>(input.data, input.data + input.size));
    doc::Input_t header(stream, false);
    doc::Input_t in(stream, header.Info(), false, L"");
    // The record file sets UTF-8 before the key.
    in.Stream().encodingg(win::Utf8Encoding());
    if (stream.good()) {
      const unsigned short version = in.Info().DataVersion().Version().Value();
      switch (input.options & 7u) {
        case 0: Route(in); break;
        case 1:
          if (version >= 144) Item(in, gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(L"S")), gdb::Path_t()));
          break;
        case 2:
          if (version >= 144) Item(in, gdb::RouteNode_t());
          break;
        case 3: Item(in, gdb::Path_t(geo::Position_t(1, 2), geo::Position_t(3, 4))); break;
        case 4: Item(in, gdb::Maneuver_t(7)); break;
        default: Route0(in); break;
      }
    }
  } catch (base::except::Exception_t const&) {
  }
  return 0;
}

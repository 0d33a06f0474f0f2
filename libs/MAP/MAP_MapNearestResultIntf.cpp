#include "MAP_MapNearestResultIntf.h"

#include "BASE_Exception.h"

namespace map_map_nearest_result_intf {

// The source named by the defaults' assertions, each with its own fixed line, so that a
// report tells which address part was asked of a result without one.
constexpr char const* kSource = "MAP_MapNearestResultIntf";

[[noreturn]] void Fail(uint16_t line) { ::base::except::Assert_t(kSource, line); }

}  // namespace map_map_nearest_result_intf

namespace map {

bool MapNearestResultIntf_t::HasExtendedInfo() const { return false; }
std::wstring const& MapNearestResultIntf_t::Street() const { map_map_nearest_result_intf::Fail(69); }
std::wstring const& MapNearestResultIntf_t::City() const { map_map_nearest_result_intf::Fail(78); }
std::wstring const& MapNearestResultIntf_t::State() const { map_map_nearest_result_intf::Fail(87); }
std::wstring const& MapNearestResultIntf_t::Zip() const { map_map_nearest_result_intf::Fail(96); }
std::wstring const& MapNearestResultIntf_t::Country() const { map_map_nearest_result_intf::Fail(105); }
std::wstring const& MapNearestResultIntf_t::Phone() const { map_map_nearest_result_intf::Fail(114); }
bool MapNearestResultIntf_t::PostalCodeIsBeforeCity() const { map_map_nearest_result_intf::Fail(123); }

}  // namespace map

// xsd:decimal values as the GPX layer writes them: the shortest fixed-point text that reads
// back as the same double ("1614.2", not "1614.200000000000045"), whatever the locale.
// The bindings' built-in types include this header first (before the binding runtime), so
// that every decimal the bindings serialise takes the same text as the track points the
// writer streams itself.
#pragma once

#include <string>

namespace xsd::cxx::tree {
template <typename T>
class as_decimal;
namespace bits {
// The binding runtime's decimal text, declared as the runtime defines it, and made ours for
// both character types (none of our schemas restricts the digits of a decimal).
template <typename C>
std::basic_string<C> insert(const as_decimal<double>& d);
template <>
std::basic_string<char> insert<char>(const as_decimal<double>& d);
template <>
std::basic_string<wchar_t> insert<wchar_t>(const as_decimal<double>& d);
}  // namespace bits
}  // namespace xsd::cxx::tree

namespace gpxex {

// Appends the decimal text of `value`: fixed notation, shortest exact; NaN and infinities as
// the C locale writes them ("nan", "inf", "-inf").
void AppendDecimalText(double value, std::string& out);

}  // namespace gpxex

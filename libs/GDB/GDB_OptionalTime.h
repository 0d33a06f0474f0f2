// The stream form of an optional time inside geodata payloads.
//
// A presence byte, then, when the time is present, a signed 32-bit count of seconds since
// 1970-01-01 UTC. An absent time in a document of header version 101 or lower is followed
// by a signed 32-bit placeholder holding the current time, which reading drops.
//
// The operators take exactly glo::Optional_t<glo::Time_t>: a plain glo::Time_t would
// otherwise convert silently and gain a presence byte.
#pragma once

#include <concepts>
#include <cstdint>

#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {

class Input_t;
class Output_t;

namespace detail {
// The time as the signed 32-bit count of seconds that the stream forms store; a time
// outside that range throws base::except::OutOfRange_t without a message. Plain stored
// times (without a presence byte) use it too, so every stored time is refused alike.
std::int32_t StoredSeconds(glo::Time_t const& time);
// A time outside the signed 32-bit range throws base::except::OutOfRange_t; the presence
// byte stays written.
void WriteOptionalTime(Output_t& out, glo::Optional_t<glo::Time_t> const& time);
// The same form stored at `at`, which moves past it (at most 5 bytes); `placeholders` when
// the document's header version carries them. On a time out of range the presence byte
// is stored, `at` is past it, and base::except::OutOfRange_t is thrown.
void EncodeOptionalTime(unsigned char*& at, glo::Optional_t<glo::Time_t> const& time, bool placeholders);
// A present time replaces the target only when it was read whole; a negative count reads
// as 0. An absent time leaves the target unset.
void ReadOptionalTime(Input_t& in, glo::Optional_t<glo::Time_t>& time);
}  // namespace detail

template <class T>
  requires std::same_as<T, glo::Optional_t<glo::Time_t>>
Output_t& operator<<(Output_t& out, T const& time) {
  detail::WriteOptionalTime(out, time);
  return out;
}

template <class T>
  requires std::same_as<T, glo::Optional_t<glo::Time_t>>
Input_t& operator>>(Input_t& in, T& time) {
  detail::ReadOptionalTime(in, time);
  return in;
}

}  // namespace doc

namespace gdb {

// Optional spans (stop durations, layovers) are stored as optional doubles of their seconds.
glo::Optional_t<double> SpanSeconds(glo::Optional_t<glo::TimeSpan_t> const& span);
glo::Optional_t<glo::TimeSpan_t> SecondsSpan(glo::Optional_t<double> const& seconds);

}  // namespace gdb

/*
 * Turns optional times into their stream bytes and back, and optional spans into optional seconds
 * and back. Both writing functions share one encoder, so a time stored into a buffer and one
 * written to a stream have the same bytes. Reading changes its target only after the last byte it
 * needs has arrived.
 */
#include "GDB_OptionalTime.h"

#include <cstdint>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_Versioned.h"

namespace doc::detail {

std::int32_t StoredSeconds(glo::Time_t const& time) {
  const long seconds = time.Seconds();
  // Both ends are still accepted: 2147483647 is stored, 2147483648 throws.
  if (seconds > INT32_MAX || seconds < INT32_MIN) {
    // No message: the position tells which check refused the time.
    throw base::except::OutOfRange_t("BIN_Time", 48, L"");
  }
  return static_cast<std::int32_t>(seconds);
}

void EncodeOptionalTime(unsigned char*& at, glo::Optional_t<glo::Time_t> const& time, bool placeholders) {
  if (!time.IsKnown()) {
    *at++ = 0;
    if (placeholders) {
      bin::detail::ToLittleEndian(static_cast<int32_t>(glo::Time_t().Seconds()), at);
      at += 4;
    }
    return;
  }
  *at++ = 1;
  // The presence byte is already behind `at` when this throws, so the caller's count of bytes is
  // then exactly 1.
  bin::detail::ToLittleEndian(StoredSeconds(time.Value()), at);
  at += 4;
}

void WriteOptionalTime(Output_t& out, glo::Optional_t<glo::Time_t> const& time) {
  unsigned char bytes[5];
  unsigned char* at = bytes;
  try {
    EncodeOptionalTime(at, time, gdb::HasPlaceholders(out));
  } catch (...) {
    // The bytes before the refused time stay written.
    out.Stream().write(bytes, static_cast<unsigned long>(at - bytes));
    throw;
  }
  out.Stream().write(bytes, static_cast<unsigned long>(at - bytes));
}

void ReadOptionalTime(Input_t& in, glo::Optional_t<glo::Time_t>& time) {
  bin::istream& s = in.Stream();
  bool present = false;
  s >> present;
  if (!s.good()) return;
  int32_t seconds = 0;
  // With placeholders an absent time still has four bytes to consume; stopping here would make the
  // next field start inside them.
  if (!present && !gdb::HasPlaceholders(in)) {
    time.MakeUnknown();
    return;
  }
  s >> seconds;
  if (!s.good()) return;
  if (present) {
    time.Value(glo::Time_t(static_cast<long>(seconds)));
  } else {
    time.MakeUnknown();
  }
}

}  // namespace doc::detail

namespace gdb {

glo::Optional_t<double> SpanSeconds(glo::Optional_t<glo::TimeSpan_t> const& span) {
  glo::Optional_t<double> seconds;
  // An unknown span stays unknown rather than becoming 0 seconds.
  if (span.IsKnown()) seconds.Value(span.Value().Seconds());
  return seconds;
}

glo::Optional_t<glo::TimeSpan_t> SecondsSpan(glo::Optional_t<double> const& seconds) {
  glo::Optional_t<glo::TimeSpan_t> span;
  if (seconds.IsKnown()) span.Value(glo::TimeSpan_t(seconds.Value()));
  return span;
}

}  // namespace gdb

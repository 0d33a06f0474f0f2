#include "GDB_OptionalTime.h"

#include <cstdint>

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_Versioned.h"

namespace doc::detail {

void WriteOptionalTime(Output_t& out, glo::Optional_t<glo::Time_t> const& time) {
  bin::ostream& s = out.Stream();
  if (!time.IsKnown()) {
    s << false;
    if (gdb::HasPlaceholders(out)) s << static_cast<int32_t>(glo::Time_t().Seconds());
    return;
  }
  s << true;
  const long seconds = time.Value().Seconds();
  if (seconds > INT32_MAX || seconds < INT32_MIN) {
    // No message: the position tells which check refused the time.
    throw base::except::OutOfRange_t("BIN_Time", 48, L"");
  }
  s << static_cast<int32_t>(seconds);
}

void ReadOptionalTime(Input_t& in, glo::Optional_t<glo::Time_t>& time) {
  bin::istream& s = in.Stream();
  bool present = false;
  s >> present;
  if (!s.good()) return;
  int32_t seconds = 0;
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

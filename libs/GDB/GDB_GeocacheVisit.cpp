/*
 * Carries a geocache visit through two serial forms: a document stream (Write and Read) and a
 * thread stack (Push and Pop). In the stream, an optional value is a presence flag followed by the
 * value, and HasPlaceholders decides whether an absent value still takes up its slot. On the
 * stack, the value goes first and its flag last, because Pop meets everything in reverse. Read and
 * Pop both fill a fresh visit and then move it over the current one, so no old optional value
 * survives.
 */
#include "GDB_GeocacheVisit.h"

#include <cstdint>

#include "DOC_Document.h"
#include "GDB_OptionalTime.h"
#include "GDB_Versioned.h"
#include "THR_Stack.h"
#include "WIN_Encoding.h"

namespace gdb {

namespace gdb_geocache_visit {

// A known 2.5 is written as true, 2.5. An unknown value is written as false, 0.0 where the
// document uses placeholders and as false alone elsewhere. ReadOptionalDouble must make the same
// choice or every later field shifts.
void WriteOptionalDouble(doc::Output_t& out, glo::Optional_t<double> const& value) {
  bin::ostream& s = out.Stream();
  s << value.IsKnown();
  if (value.IsKnown()) {
    s << value.Value();
  } else if (HasPlaceholders(out)) {
    s << 0.0;
  }
}

// Leaves the value untouched when it is absent or the stream fails, so callers pass one that is
// still unknown.
void ReadOptionalDouble(doc::Input_t& in, glo::Optional_t<double>& value) {
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  bool present = false;
  s >> present;
  if (!s.good() || (!present && !HasPlaceholders(in))) return;
  // Reached with the flag false only for a placeholder, which is consumed to keep the stream
  // aligned and then dropped.
  double read = 0;
  s >> read;
  if (present && s.good()) value.Value(read);
}

// Copies the object's bytes, so T must be trivially copyable, and PopRaw must be called with a
// type of the same size.
template <class T>
void PushRaw(thr::Stack_t& stack, T const& value) {
  stack.Push(&value, sizeof value);
}

template <class T>
void PopRaw(thr::Stack_t& stack, T& value) {
  stack.Pop(&value, sizeof value, "GDB_GeocacheVisit", __LINE__);
}

// The flag goes on top of the value so that PopOptional learns first whether a double lies beneath
// it.
void PushOptional(thr::Stack_t& stack, glo::Optional_t<double> const& value) {
  if (value.IsKnown()) PushRaw(stack, value.Value());
  stack << value.IsKnown();
}

void PopOptional(thr::Stack_t& stack, glo::Optional_t<double>& value) {
  bool present = false;
  stack >> present;
  value.MakeUnknown();
  if (!present) return;
  double read = 0;
  PopRaw(stack, read);
  value.Value(read);
}

}  // namespace gdb_geocache_visit

GeocacheVisit_t::GeocacheVisit_t(std::wstring const& cacheCode, VisitType_t visitType, glo::Time_t const& time,
                                 std::wstring const& text, glo::Optional_t<double> const& value1,
                                 glo::Optional_t<double> const& value2, glo::Optional_t<double> const& value3,
                                 bool flag, glo::Optional_t<std::wstring> const& optionalText)
    : mCacheCode(cacheCode),
      mVisitType(visitType),
      mTime(time),
      mText(text),
      mValue1(value1),
      mValue2(value2),
      mValue3(value3),
      mFlag(flag),
      mOptionalText(optionalText) {}

// Needs at least one character after the prefix, and the case must match: "OX1" passes, "OX" and
// "ox1" do not.
bool GeocacheVisit_t::IsOpenCache() const { return mCacheCode.size() >= 3 && mCacheCode.compare(0, 2, L"OX") == 0; }

bool GeocacheVisit_t::operator==(GeocacheVisit_t const& o) const {
  return mCacheCode == o.mCacheCode && mVisitType == o.mVisitType && mTime == o.mTime && mText == o.mText &&
         mValue1.Equal(o.mValue1) && mValue2.Equal(o.mValue2) && mValue3.Equal(o.mValue3) && mFlag == o.mFlag &&
         mOptionalText.Equal(o.mOptionalText);
}

void GeocacheVisit_t::Write(doc::Output_t& out) const {
  using namespace gdb_geocache_visit;
  bin::ostream& s = out.Stream();
  // Set before the first text and left set afterwards; Read selects the same encoding at the same
  // point.
  s.encodingp(win::Utf8Encoding());
  s << mCacheCode << static_cast<int32_t>(mVisitType);
  s << doc::detail::StoredSeconds(mTime) << mText;
  WriteOptionalDouble(out, mValue1);
  WriteOptionalDouble(out, mValue2);
  WriteOptionalDouble(out, mValue3);
  s << mFlag << mOptionalText.IsKnown();
  if (mOptionalText.IsKnown()) {
    s << mOptionalText.Value();
  } else if (HasPlaceholders(out)) {
    s << std::wstring();
  }
}

void GeocacheVisit_t::Read(doc::Input_t& in) {
  using namespace gdb_geocache_visit;
  bin::istream& s = in.Stream();
  // A stream that has already failed on entry leaves this visit unchanged.
  if (!s.good()) return;
  GeocacheVisit_t fresh;
  s.encodingg(win::Utf8Encoding());
  int32_t type = 0;
  int32_t seconds = 0;
  s >> fresh.mCacheCode >> type >> seconds;
  if (s.good()) fresh.mTime = glo::Time_t(static_cast<long>(seconds));
  s >> fresh.mText;
  ReadOptionalDouble(in, fresh.mValue1);
  ReadOptionalDouble(in, fresh.mValue2);
  ReadOptionalDouble(in, fresh.mValue3);
  s >> fresh.mFlag;
  if (s.good()) {
    bool present = false;
    s >> present;
    if (s.good() && (present || HasPlaceholders(in))) {
      std::wstring text;
      s >> text;
      if (present && s.good()) fresh.mOptionalText.Value(text);
    }
  }
  // A stored number outside 1 to 4, such as 7, is ignored and the visit keeps its default type.
  if (type >= 1 && type <= 4) fresh.mVisitType = static_cast<VisitType_t>(type);
  *this = std::move(fresh);
}

void GeocacheVisit_t::Push(thr::Stack_t& stack) const {
  using namespace gdb_geocache_visit;
  stack << mCacheCode;
  PushRaw(stack, static_cast<int32_t>(mVisitType));
  // Widened to 64 bits so the size on the stack does not depend on the platform's long; Pop takes
  // off the same width.
  PushRaw(stack, static_cast<int64_t>(mTime.Seconds()));
  stack << mText;
  PushOptional(stack, mValue1);
  PushOptional(stack, mValue2);
  PushOptional(stack, mValue3);
  stack << mFlag;
  if (mOptionalText.IsKnown()) stack << mOptionalText.Value();
  stack << mOptionalText.IsKnown();
}

// Mirrors Push step by step from last to first, so a field added to one must be added at the
// matching place in the other.
void GeocacheVisit_t::Pop(thr::Stack_t& stack) {
  using namespace gdb_geocache_visit;
  GeocacheVisit_t fresh;
  bool present = false;
  stack >> present;
  if (present) {
    std::wstring text;
    stack >> text;
    fresh.mOptionalText.Value(text);
  }
  stack >> fresh.mFlag;
  PopOptional(stack, fresh.mValue3);
  PopOptional(stack, fresh.mValue2);
  PopOptional(stack, fresh.mValue1);
  stack >> fresh.mText;
  int64_t seconds = 0;
  PopRaw(stack, seconds);
  fresh.mTime = glo::Time_t(static_cast<long>(seconds));
  int32_t type = 0;
  PopRaw(stack, type);
  fresh.mVisitType = static_cast<VisitType_t>(type);
  stack >> fresh.mCacheCode;
  *this = std::move(fresh);
}

thr::Stack_t& operator<<(thr::Stack_t& stack, GeocacheVisit_t const& visit) {
  visit.Push(stack);
  return stack;
}

thr::Stack_t& operator>>(thr::Stack_t& stack, GeocacheVisit_t& visit) {
  visit.Pop(stack);
  return stack;
}

}  // namespace gdb

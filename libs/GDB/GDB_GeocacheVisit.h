// One visit to a geocache: the cache's code (also the name of its waypoint), the kind of
// visit, when, a text, and values the system carries unchanged.
//
// Stream form (sets UTF-8 and leaves it set): cache code, i32 visit type, i32 seconds
// since 1970-01-01 UTC, text, three optional doubles and a flag byte, optional text.
// An optional is a presence byte, then the value; after a 0, a document of header
// version 101 or lower carries a placeholder (0, or an empty text).
//
// Thread form (Push/Pop): code, 4-byte type, 8-byte seconds, text, each optional value
// followed by its presence byte, the flag, the optional text followed by its presence
// byte; Pop takes them off in the reverse order.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc
namespace thr {
class Stack_t;
}

namespace gdb {

class GeocacheVisit_t {
 public:
  // 1 found; 2 to 4 the other kinds of visit; 0 not set. A note is never taken as the
  // latest visit of its geocache.
  enum VisitType_t : int32_t { NotSet = 0, Found = 1, DidNotFind = 2, Note = 3, NeedsMaintenance = 4 };

  GeocacheVisit_t() = default;
  GeocacheVisit_t(std::wstring const& cacheCode, VisitType_t visitType, glo::Time_t const& time,
                  std::wstring const& text, glo::Optional_t<double> const& value1,
                  glo::Optional_t<double> const& value2, glo::Optional_t<double> const& value3, bool flag,
                  glo::Optional_t<std::wstring> const& optionalText);

  std::wstring const& CacheCode() const { return mCacheCode; }
  VisitType_t VisitType() const { return mVisitType; }
  glo::Time_t const& Time() const { return mTime; }
  std::wstring const& Text() const { return mText; }
  glo::Optional_t<double> const& Value1() const { return mValue1; }
  glo::Optional_t<double> const& Value2() const { return mValue2; }
  glo::Optional_t<double> const& Value3() const { return mValue3; }
  bool Flag() const { return mFlag; }
  glo::Optional_t<std::wstring> const& OptionalText() const { return mOptionalText; }

  // At least 3 characters, beginning with "OX".
  bool IsOpenCache() const;

  // Reads over a fresh visit and assigns what was read (the fields read so far, defaults
  // for the rest, when the record is cut short); the caller tests the stream. A visit
  // type other than 1 to 4 reads as 0.
  void Read(doc::Input_t& in);
  // A time outside the signed 32-bit range throws base::except::OutOfRange_t.
  void Write(doc::Output_t& out) const;

  void Push(thr::Stack_t& stack) const;
  void Pop(thr::Stack_t& stack);

  bool operator==(GeocacheVisit_t const& other) const;

 private:
  std::wstring mCacheCode;
  VisitType_t mVisitType = NotSet;
  glo::Time_t mTime;
  std::wstring mText;
  glo::Optional_t<double> mValue1;
  glo::Optional_t<double> mValue2;
  glo::Optional_t<double> mValue3;
  bool mFlag = false;
  glo::Optional_t<std::wstring> mOptionalText;
};

thr::Stack_t& operator<<(thr::Stack_t& stack, GeocacheVisit_t const& visit);
thr::Stack_t& operator>>(thr::Stack_t& stack, GeocacheVisit_t& visit);

}  // namespace gdb

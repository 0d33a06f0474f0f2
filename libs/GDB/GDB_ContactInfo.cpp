#include "GDB_ContactInfo.h"

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_contactinfo {
constexpr unsigned short kFirstVersion = 109;
}  // namespace gdb_contactinfo

bool ContactInfo_t::Equals(ContactInfo_t const& other) const {
  return mNumber == other.mNumber && mCategory.Equal(other.mCategory);
}

bool ContactInfo_t::LessThan(ContactInfo_t const& other) const {
  if (mNumber != other.mNumber) return mNumber < other.mNumber;
  return mCategory.LessThan(other.mCategory);
}

void ContactInfo_t::Read(doc::Input_t& in) {
  using namespace gdb_contactinfo;
  if (DataVersion(in) < kFirstVersion) {
    BASE_THROW(doc::InvalidVersionException_t, DataVersion(in), kFirstVersion,
               L"Contact infos are stored from data version 1.09 on.");
  }
  String_t number;
  number.Read(in);
  OptionalString_t category;
  category.Read(in);
  if (!in.Stream().good()) return;
  mNumber = number.Str();
  mCategory = category.Str();
}

void ContactInfo_t::Write(doc::Output_t& out) const {
  using namespace gdb_contactinfo;
  BASE_ASSERT(DataVersion(out) >= kFirstVersion);
  String_t(mNumber).Write(out);
  OptionalString_t(mCategory).Write(out);
}

}  // namespace gdb

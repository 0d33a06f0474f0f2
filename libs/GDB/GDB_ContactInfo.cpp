/*
 * Stores, orders and distributes contact entries. Read and Write must keep the same field order,
 * number then category, and both depend on the document's data version; the free function
 * ContactInfo sorts finished entries into separate texts.
 */
#include "GDB_ContactInfo.h"

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"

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
  // Checked before anything is taken from the stream, so a refused document is still at the same
  // position.
  if (DataVersion(in) < kFirstVersion) {
    BASE_THROW(doc::InvalidVersionException_t, DataVersion(in), kFirstVersion,
               L"Contact infos are stored from data version 1.09 on.");
  }
  String_t number;
  number.Read(in);
  OptionalString_t category;
  category.Read(in);
  // One check after both reads is enough, and the members are assigned only past it.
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

// The order of entries matters. Phone entries A, B, C give phone A and phone2 B; a later phone2
// entry X then replaces B. If X comes first, A still fills phone, but B is dropped. A text already
// set by the caller counts as filled.
void ContactInfo(std::wstring& phone, std::wstring& phone2, std::wstring& fax, std::wstring& email,
                 std::wstring& homepage, std::wstring& extra, std::vector<ContactInfo_t> const& entries) {
  glo::WNoCaseEqualTo_t const same(win::SystemEncoding());
  for (ContactInfo_t const& entry : entries) {
    // Value may be read only once the category is known to be present.
    if (!entry.Category().IsKnown()) continue;
    std::wstring const& category = entry.Category().Value();
    std::wstring const& number = entry.Number();
    if (same(category, L"phone")) {
      if (phone.empty()) {
        phone = number;
      } else if (phone2.empty()) {
        phone2 = number;
      }
    } else if (same(category, L"phone2")) {
      phone2 = number;
    } else if (same(category, L"fax")) {
      fax = number;
    } else if (same(category, L"email")) {
      email = number;
    } else if (same(category, L"homepage")) {
      homepage = number;
    } else if (same(category, L"ExtraInfo")) {
      extra = number;
    }
  }
}

}  // namespace gdb

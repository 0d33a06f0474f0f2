// One phone number of a waypoint with its optional category. Stored from data version
// 109 on: the number as a String_t, then the category as an OptionalString_t.
#pragma once

#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class ContactInfo_t {
 public:
  ContactInfo_t() = default;
  ContactInfo_t(std::wstring const& number, glo::Optional_t<std::wstring> const& category)
      : mNumber(number), mCategory(category) {}

  std::wstring const& Number() const { return mNumber; }
  glo::Optional_t<std::wstring> const& Category() const { return mCategory; }

  // Equal numbers and equal categories (both absent, or both present and equal).
  bool Equals(ContactInfo_t const& other) const;
  // By number, then by category (an absent one first).
  bool LessThan(ContactInfo_t const& other) const;

  // A document below data version 109 has no contact infos: reading from one throws
  // doc::InvalidVersionException_t (the version came from the document); writing to one
  // is a failed assertion. A value read only in part leaves this one unchanged.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  std::wstring mNumber;
  glo::Optional_t<std::wstring> mCategory;
};

// Spreads a waypoint's contact entries over six texts by their categories, compared
// without regard to letter case: "phone" fills `phone` while it is empty, then `phone2`
// while that is empty, and is dropped once both are set; "phone2", "fax", "email",
// "homepage" and "ExtraInfo" fill `phone2`, `fax`, `email`, `homepage` and `extra`, a later
// entry replacing an earlier one. Entries without a category or with another one are
// ignored, and the texts are not cleared first: one that no entry fills keeps its value.
void ContactInfo(std::wstring& phone, std::wstring& phone2, std::wstring& fax, std::wstring& email,
                 std::wstring& homepage, std::wstring& extra, std::vector<ContactInfo_t> const& entries);

}  // namespace gdb

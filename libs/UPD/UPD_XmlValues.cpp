#include "UPD_XmlValues.h"

#include "BASE_Exception.h"
#include "XML_Utilities.h"

namespace upd_xmlvalues {

const wchar_t* const kPartNumberPattern = L"[\\p{Lu}\\d]{3}-[\\p{Lu}\\d]{5}-[\\p{Lu}\\d]{2}";

}  // namespace upd_xmlvalues

namespace upd {

void PartNumberConverter_t::CheckData(Data_t& data) {
  if (!xml::MatchesPattern(data, upd_xmlvalues::kPartNumberPattern)) BASE_THROW(base::except::OutOfRange_t, std::wstring());
}

void BuildTypeConverter_t::CheckData(Data_t& data) {
  if (data != L"Release" && data != L"Beta" && data != L"Alpha" && data != L"Internal")
    BASE_THROW(base::except::OutOfRange_t, std::wstring());
}

void TransferTypeConverter_t::CheckData(Data_t& data) {
  if (data != L"Serial" && data != L"USB" && data != L"Card") BASE_THROW(base::except::OutOfRange_t, std::wstring());
}

void NonEmptyStringConverter_t::CheckData(Data_t& data) {
  if (data.empty()) BASE_THROW(base::except::OutOfRange_t, std::wstring());
}

}  // namespace upd

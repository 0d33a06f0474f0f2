// A latitude in degrees, from -90 to 90 (both included).
#pragma once

#include "BASE_Exception.h"
#include "XML_SchemaBuiltIn.h"

namespace gadv1 {

class LatitudeType_t : public xml::Decimal_t {
 public:
  // Read from a validated document: no range test (the schema stands for it).
  LatitudeType_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : xml::Decimal_t(node, stream) {}
  // A value outside the range throws base::except::OutOfRange_t with an empty text.
  explicit LatitudeType_t(const xml::Decimal_t& value) : xml::Decimal_t(value) {
    if (Value() < xml::Decimal_t(L"-90.0").Value()) BASE_THROW(base::except::OutOfRange_t, std::wstring());
    if (Value() > xml::Decimal_t(L"90.0").Value()) BASE_THROW(base::except::OutOfRange_t, std::wstring());
  }
};

}  // namespace gadv1

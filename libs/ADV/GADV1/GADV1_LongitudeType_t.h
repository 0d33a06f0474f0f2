// A longitude in degrees, from -180 included to 180 excluded.
#pragma once

#include "BASE_Exception.h"
#include <string>

#include "XML_SchemaBuiltIn.h"
#include "XML_String.h"
#include "XML_TypeConverters.h"

namespace gadv1 {

class LongitudeType_t : public xml::Decimal_t {
 public:
  // Read from a validated document: no range test (the schema stands for it).
  LongitudeType_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : xml::Decimal_t(node, stream) {}
  // A value outside the range throws base::except::OutOfRange_t with an empty text.
  explicit LongitudeType_t(const xml::Decimal_t& value) : xml::Decimal_t(value) {
    if (Value() < xml::Decimal_t(L"-180.0").Value()) BASE_THROW(base::except::OutOfRange_t, std::wstring());
    if (!(Value() < xml::Decimal_t(L"180.0").Value())) BASE_THROW(base::except::OutOfRange_t, std::wstring());
  }

  // Written with seven digits after the point, a longitude just below 180 would round up to
  // "180.0000000", which the schema excludes: it is written as the largest longitude that
  // form can hold, so that a file read and written again stays valid.
  void AttachNodeTree(xml::DomElement_t& parent, const std::wstring& name) const override {
    const xml::XercesString_t text = xml::decimalConverter_t::DataToText(Value());
    if (text == xml::WideToXerces(L"180.0000000")) {
      AttachText(parent, name, xml::WideToXerces(L"179.9999999"));
    } else {
      xml::Decimal_t::AttachNodeTree(parent, name);
    }
  }
};

}  // namespace gadv1

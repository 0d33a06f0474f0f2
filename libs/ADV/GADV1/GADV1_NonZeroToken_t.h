// A text of at least one character (white space counts).
#pragma once

#include "BASE_Exception.h"
#include "XML_SchemaBuiltIn.h"

namespace gadv1 {

class NonZeroToken_t : public xml::String_t {
 public:
  // Read from a validated document: no test (the schema stands for it).
  NonZeroToken_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : xml::String_t(node, stream) {}
  // An empty text throws base::except::OutOfRange_t with an empty text.
  explicit NonZeroToken_t(const xml::String_t& value) : xml::String_t(value) {
    if (Value().empty()) BASE_THROW(base::except::OutOfRange_t, std::wstring());
  }
};

}  // namespace gadv1

// Values of the XML Schema built-in types as child elements or attributes, over the
// converters of XML_TypeConverters.h.
#pragma once

#include <string>

#include "XML_String.h"
#include "XML_TypeConverters.h"
#include "XML_XercesFwd.h"

namespace xml {

class DomElement_t;
class IStream_t;

class SchemaBuiltInBase_t {
 public:
  virtual ~SchemaBuiltInBase_t();
  [[noreturn]] static void ConvertException(const xercesc::DOMException& e);

 protected:
  // The text of the node's first child with that of the text and CDATA siblings that
  // follow it (one value); false when the node has no children. A null
  // node is a failed assertion; a first child that is neither text nor CDATA throws
  // xml::Exception_t (the node comes from a file).
  static bool ReadText(const xercesc::DOMNode* node, XercesString_t& text);
  // A child element in the parent's namespace with the parent's prefix holding the text.
  static void AttachText(DomElement_t& parent, const std::wstring& name, const XercesString_t& text);
  // An attribute of the name; a name beginning with "xsi:" also declares "xmlns:xsi" on
  // the document's root element.
  static void MakeAttribute(DomElement_t& element, const std::wstring& name,
                            const XercesString_t& text);
};

template <class Converter>
class SchemaBuiltIn_t : public SchemaBuiltInBase_t {
 public:
  using Data_t = typename Converter::Data_t;

  SchemaBuiltIn_t() : mValue() {}
  // Reads the value from the element's (or attribute's) text; no text leaves the default.
  SchemaBuiltIn_t(const xercesc::DOMNode* node, IStream_t& /*stream*/) : mValue() {
    XercesString_t text;
    if (ReadText(node, text)) Converter::TextToData(text, mValue);
  }
  explicit SchemaBuiltIn_t(const wchar_t* text) : mValue() {
    Converter::TextToData(WideToXerces(text), mValue);
  }
  SchemaBuiltIn_t(const Data_t& value) : mValue(value) {  // NOLINT: a value converts
    if constexpr (requires(Data_t& v) { Converter::CheckData(v); }) Converter::CheckData(mValue);
  }
  ~SchemaBuiltIn_t() override = default;

  virtual void AttachNodeTree(DomElement_t& parent, const std::wstring& name) const {
    AttachText(parent, name, Converter::DataToText(mValue));
  }
  virtual void MakeAttributeNode(DomElement_t& element, const std::wstring& name) const {
    MakeAttribute(element, name, Converter::DataToText(mValue));
  }
  virtual void AttachChildNodes(DomElement_t&) const {}

  const Data_t& Value() const { return mValue; }
  operator const Data_t&() const { return mValue; }  // NOLINT

  // Text comparison unit by unit; a prefix of the other text is less.
  bool LessThan(const SchemaBuiltIn_t& other) const
    requires std::is_same_v<Data_t, std::wstring>
  {
    return mValue < other.mValue;
  }

 private:
  Data_t mValue;
};

using String_t = SchemaBuiltIn_t<stringConverter_t>;
using Boolean_t = SchemaBuiltIn_t<booleanConverter_t>;
using Byte_t = SchemaBuiltIn_t<byteConverter_t>;
using UnsignedByte_t = SchemaBuiltIn_t<unsignedByteConverter_t>;
using UnsignedShort_t = SchemaBuiltIn_t<unsignedShortConverter_t>;
using UnsignedInt_t = SchemaBuiltIn_t<unsignedIntConverter_t>;
using UnsignedLong_t = SchemaBuiltIn_t<unsignedLongConverter_t>;
using PositiveInteger_t = SchemaBuiltIn_t<positiveIntegerConverter_t>;
using Float_t = SchemaBuiltIn_t<floatConverter_t>;
using Decimal_t = SchemaBuiltIn_t<decimalConverter_t>;
using DateTime_t = SchemaBuiltIn_t<dateTimeConverter_t>;
using Base64Binary_t = SchemaBuiltIn_t<base64BinaryConverter_t>;

// The string value as narrow text in a platform encoding (win::StringEncoding_t).
std::string NString(const String_t& value, unsigned encoding);

}  // namespace xml

/*
 * Maps error reports and binary-file containers to and from XML DOM trees. A type is read by a
 * constructor that takes a DOM node and a stream and hands each member the element found under its
 * name; it is written by AttachChildNodes, which passes the same names to the members'
 * AttachNodeTree. The element name strings are thus repeated in both places and must stay equal,
 * or a written document no longer reads back. Optional members are written only when IsKnown()
 * holds. Namespaces() ties the two root types, ErrorReport_t and BinaryFile_t, to their XML
 * namespaces, schemas and factories.
 */
#include "ERR_AE1.h"

#include "XML_DomDocument.h"
#include "XML_DomElement.h"
#include "XML_Text.h"
#include "XML_Utilities.h"
#include "XML_WildcardFactory.h"

namespace err_ae1 {

// Resource names, not file contents: Namespaces() puts them into the schema entry of the matching
// namespace.
const wchar_t* const kAe1SchemaResource = L"AE1/ApplicationErrorsv1.xsd";
const wchar_t* const kBf1SchemaResource = L"AE1/BinaryFilev1.xsd";

}  // namespace err_ae1

namespace ae1 {

// Used twice, as the key in Namespaces() and as the namespace a newly built ErrorReport_t passes
// to its base, so both follow a change made here.
const char16_t* const gXmlNamespace = u"http://www.talvex.com/xmlschemas/ApplicationErrors/v1";

SourceCodeLocation_t::SourceCodeLocation_t(const std::wstring& sourceFileName_, uint16_t sourceFileLine_)
    : sourceFileName(sourceFileName_), sourceFileLine(sourceFileLine_) {}

// Members are initialised in the order the class declares them, not the order of this list; that
// matters if reading an element has an effect on the shared stream.
SourceCodeLocation_t::SourceCodeLocation_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : sourceFileName(xml::FindElementByName(node, L"SourceFileName"), stream),
      sourceFileLine(xml::FindElementByName(node, L"SourceFileLine"), stream) {}

void SourceCodeLocation_t::AttachChildNodes(xml::DomElement_t& element) const {
  sourceFileName.AttachNodeTree(element, L"SourceFileName");
  sourceFileLine.AttachNodeTree(element, L"SourceFileLine");
}

// Uses the plural lookup because ReturnAddress repeats: the whole set of matches goes into one
// vector.
StackTrace_t::StackTrace_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : returnAddresses(xml::FindElementsByName(node, L"ReturnAddress"), stream) {}

// There is no enclosing list element: three addresses become three ReturnAddress elements in
// vector order, and an empty trace adds none.
void StackTrace_t::AttachChildNodes(xml::DomElement_t& element) const {
  for (const ProgramAddress_t& address : returnAddresses) address.AttachNodeTree(element, L"ReturnAddress");
}

// Holds free content, so the node itself is passed on instead of a named child. The wildcard
// elements and the texts end up in two separate lists.
Extra_t::Extra_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : elements(node, stream) {
  const xml::Text_t content(node);
  for (const xml::XercesString_t& text : content.Texts()) texts.push_back(xml::XercesToWide(text));
}

// Writes the texts first and the wildcard elements after them, so the position of a text relative
// to an element is not kept: texts "a" and "b" around an element x come out as "a", "b", x.
void Extra_t::AttachChildNodes(xml::DomElement_t& element) const {
  // DOM refuses to append a node that another document created, so the text nodes are made through
  // a document obtained from the target element.
  xml::DomDocument_t document(element);
  for (const std::wstring& text : texts) element.AppendChild(document.CreateTextNode(xml::WideToXerces(text)));
  elements.MakeWildcardNodes(element);
}

// Takes only the location, the one member AttachChildNodes writes unconditionally; the caller sets
// the others afterwards if it has them.
Exception_t::Exception_t(const SourceCodeLocation_t& sourceCodeLocation_)
    : sourceCodeLocation(sourceCodeLocation_) {}

Exception_t::Exception_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : subId(xml::FindElementByName(node, L"SubId"), stream),
      sourceCodeLocation(xml::FindElementByName(node, L"SourceCodeLocation"), stream),
      programAddress(xml::FindElementByName(node, L"ProgramAddress"), stream),
      stackTrace(xml::FindElementByName(node, L"StackTrace"), stream),
      extra(xml::FindElementByName(node, L"Extra"), stream) {}

// Up to five children, in the order the reading constructor lists them. Value() is called only
// behind IsKnown(), so an unknown member leaves no element at all, not an empty one.
void Exception_t::AttachChildNodes(xml::DomElement_t& element) const {
  if (subId.IsKnown()) subId.Value().AttachNodeTree(element, L"SubId");
  sourceCodeLocation.AttachNodeTree(element, L"SourceCodeLocation");
  if (programAddress.IsKnown()) programAddress.Value().AttachNodeTree(element, L"ProgramAddress");
  if (stackTrace.IsKnown()) stackTrace.Value().AttachNodeTree(element, L"StackTrace");
  if (extra.IsKnown()) extra.Value().AttachNodeTree(element, L"Extra");
}

// All four parameters have the same type, so swapped arguments compile without complaint: the
// order is version major, version minor, build major, build minor.
Version_t::Version_t(uint16_t versionMajor_, uint16_t versionMinor_, uint16_t buildMajor_, uint16_t buildMinor_)
    : versionMajor(versionMajor_), versionMinor(versionMinor_), buildMajor(buildMajor_), buildMinor(buildMinor_) {}

Version_t::Version_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : versionMajor(xml::FindElementByName(node, L"VersionMajor"), stream),
      versionMinor(xml::FindElementByName(node, L"VersionMinor"), stream),
      buildMajor(xml::FindElementByName(node, L"BuildMajor"), stream),
      buildMinor(xml::FindElementByName(node, L"BuildMinor"), stream) {}

void Version_t::AttachChildNodes(xml::DomElement_t& element) const {
  versionMajor.AttachNodeTree(element, L"VersionMajor");
  versionMinor.AttachNodeTree(element, L"VersionMinor");
  buildMajor.AttachNodeTree(element, L"BuildMajor");
  buildMinor.AttachNodeTree(element, L"BuildMinor");
}

// The build time is taken as text here, unlike the time of an Error_t, which is a glo::Time_t.
Build_t::Build_t(const Version_t& version_, const BuildType_t& type_, const std::wstring& time_,
                 const std::wstring& builder_)
    : version(version_), type(type_), time(time_), builder(builder_) {}

Build_t::Build_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : version(xml::FindElementByName(node, L"Version"), stream),
      type(xml::FindElementByName(node, L"Type"), stream),
      time(xml::FindElementByName(node, L"Time"), stream),
      builder(xml::FindElementByName(node, L"Builder"), stream) {}

void Build_t::AttachChildNodes(xml::DomElement_t& element) const {
  version.AttachNodeTree(element, L"Version");
  type.AttachNodeTree(element, L"Type");
  time.AttachNodeTree(element, L"Time");
  builder.AttachNodeTree(element, L"Builder");
}

Application_t::Application_t(const std::wstring& name_, const Build_t& build_, uint16_t languageId_,
                             const PartNumber_t& partNumber_)
    : name(name_), build(build_), languageId(languageId_), partNumber(partNumber_) {}

Application_t::Application_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : name(xml::FindElementByName(node, L"Name"), stream),
      build(xml::FindElementByName(node, L"Build"), stream),
      languageId(xml::FindElementByName(node, L"LanguageID"), stream),
      partNumber(xml::FindElementByName(node, L"PartNumber"), stream) {}

// The element is spelled LanguageID although the member is languageId; XML names are
// case-sensitive, so the constructor looks for the same spelling.
void Application_t::AttachChildNodes(xml::DomElement_t& element) const {
  name.AttachNodeTree(element, L"Name");
  build.AttachNodeTree(element, L"Build");
  languageId.AttachNodeTree(element, L"LanguageID");
  partNumber.AttachNodeTree(element, L"PartNumber");
}

// Operating system and processor are both plain strings, so only their order tells them apart.
Computer_t::Computer_t(const std::wstring& operatingSystem_, const std::wstring& processor_, uint32_t ramSize_)
    : operatingSystem(operatingSystem_), processor(processor_), ramSize(ramSize_) {}

Computer_t::Computer_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : operatingSystem(xml::FindElementByName(node, L"OperatingSystem"), stream),
      processor(xml::FindElementByName(node, L"Processor"), stream),
      ramSize(xml::FindElementByName(node, L"RamSize"), stream) {}

void Computer_t::AttachChildNodes(xml::DomElement_t& element) const {
  operatingSystem.AttachNodeTree(element, L"OperatingSystem");
  processor.AttachNodeTree(element, L"Processor");
  ramSize.AttachNodeTree(element, L"RamSize");
}

// The user's e-mail and description are not parameters; they are set on the finished object when
// available.
Error_t::Error_t(const Exception_t& exception_, const Application_t& application_, const Computer_t& computer_,
                 const glo::Time_t& time_)
    : exception(exception_), application(application_), computer(computer_), time(time_) {}

Error_t::Error_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : exception(xml::FindElementByName(node, L"Exception"), stream),
      application(xml::FindElementByName(node, L"Application"), stream),
      computer(xml::FindElementByName(node, L"Computer"), stream),
      time(xml::FindElementByName(node, L"Time"), stream),
      userEmail(xml::FindElementByName(node, L"UserEmail"), stream),
      userDescription(xml::FindElementByName(node, L"UserDescription"), stream) {}

// The four parts given to the constructor are always written; the two user entries follow only
// when known.
void Error_t::AttachChildNodes(xml::DomElement_t& element) const {
  exception.AttachNodeTree(element, L"Exception");
  application.AttachNodeTree(element, L"Application");
  computer.AttachNodeTree(element, L"Computer");
  time.AttachNodeTree(element, L"Time");
  if (userEmail.IsKnown()) userEmail.Value().AttachNodeTree(element, L"UserEmail");
  if (userDescription.IsKnown()) userDescription.Value().AttachNodeTree(element, L"UserDescription");
}

// The namespace is fixed, while schema location and prefix are left to the caller.
ErrorReport_t::ErrorReport_t(const xml::Vector_t<Error_t>& errors_, const xml::OptXercesString_t& schemaLocation,
                             const xml::OptXercesString_t& prefix)
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), schemaLocation, prefix), errors(errors_) {}

// The node is the ErrorReport element itself: the base reads from it directly, and the errors are
// looked up beneath it.
ErrorReport_t::ErrorReport_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node), errors(xml::FindElementsByName(node, L"Error"), stream) {}

// Must equal the factory key in Namespaces(), since that key is what names this class for its
// namespace.
xml::XercesString_t ErrorReport_t::LocalName() const { return u"ErrorReport"; }

void ErrorReport_t::AttachChildNodes(xml::DomElement_t& element) const {
  for (const Error_t& error : errors) error.AttachNodeTree(element, L"Error");
}

// Builds a new map on each call, with two newly allocated factories whose pointers go out inside
// it. A further root type needs its factory entered here under its local name, in the entry of its
// own namespace.
xml::NamespaceMap_t Namespaces() {
  xml::NamespaceMap_t map;
  xml::Classes_t& errors = map[gXmlNamespace];
  errors.schema = {L"err", err_ae1::kAe1SchemaResource};
  errors.factories[u"ErrorReport"] = new xml::WildcardFactory_t<ErrorReport_t>();
  xml::Classes_t& files = map[bf1::gXmlNamespace];
  files.schema = {L"err", err_ae1::kBf1SchemaResource};
  files.factories[u"BinaryFile"] = new xml::WildcardFactory_t<bf1::BinaryFile_t>();
  return map;
}

}  // namespace ae1

namespace bf1 {

// Defined after Namespaces() uses it, which works because a pointer to a literal is set before any
// dynamic initialisation runs.
const char16_t* const gXmlNamespace = u"http://www.talvex.com/xmlschemas/BinaryFile/v1";

// Like Extra_t it passes on the node itself, but it has no separate list of texts.
Extensions_t::Extensions_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : elements(node, stream) {}

void Extensions_t::AttachChildNodes(xml::DomElement_t& element) const { elements.MakeWildcardNodes(element); }

File_t::File_t(const std::vector<unsigned char>& binary_) : binary(binary_) {}

File_t::File_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : binary(xml::FindElementByName(node, L"Binary"), stream),
      fileName(xml::FindElementByName(node, L"FileName"), stream),
      description(xml::FindElementByName(node, L"Description"), stream),
      extensions(xml::FindElementByName(node, L"Extensions"), stream) {}

// Binary is written even when it holds no bytes; the other three elements depend on IsKnown().
void File_t::AttachChildNodes(xml::DomElement_t& element) const {
  binary.AttachNodeTree(element, L"Binary");
  if (fileName.IsKnown()) fileName.Value().AttachNodeTree(element, L"FileName");
  if (description.IsKnown()) description.Value().AttachNodeTree(element, L"Description");
  if (extensions.IsKnown()) extensions.Value().AttachNodeTree(element, L"Extensions");
}

// Starts with no schema location or prefix given; files and extensions are filled in afterwards.
BinaryFile_t::BinaryFile_t()
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), xml::OptXercesString_t(), xml::OptXercesString_t()) {}

BinaryFile_t::BinaryFile_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node),
      files(xml::FindElementsByName(node, L"File"), stream),
      extensions(xml::FindElementByName(node, L"Extensions"), stream) {}

// Has to match the BinaryFile factory key in ae1::Namespaces().
xml::XercesString_t BinaryFile_t::LocalName() const { return u"BinaryFile"; }

// One File element per entry, in vector order, then the container's own Extensions, which are
// distinct from those each File_t may carry.
void BinaryFile_t::AttachChildNodes(xml::DomElement_t& element) const {
  for (const File_t& file : files) file.AttachNodeTree(element, L"File");
  if (extensions.IsKnown()) extensions.Value().AttachNodeTree(element, L"Extensions");
}

}  // namespace bf1

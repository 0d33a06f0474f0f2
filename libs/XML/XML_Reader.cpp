/*
 * Runs a parse and holds the resulting document for the caller, behind a thin class that forwards
 * to a hidden implementation. One template reads for both namespace maps and schema lists. The
 * constructors parse at once, so an element taker is set before the read starts, and a failed
 * parse leaves no reader behind.
 */
#include "XML_Reader.h"

#include "XML_LSParser.h"
#include "XML_SchemaList.h"

namespace xml {

class ReaderImpl_t : private glo::NonCopyable_t {
 public:
  virtual ~ReaderImpl_t() = default;

  void SetElementTaker(ElementTaker_t* taker) { mParser.SetElementTaker(taker); }

  template <class Schemas>
  void Read(xercesc::DOMLSInput& input, const Schemas& schemas) {
    // Let go before the parse, so that a read that throws does not leave the previous document
    // looking like its result.
    mDocument.Reset(nullptr);
    mParser.Reset();
    mParser.SetDoNamespaces(true);
    if (!schemas.empty()) {
      mParser.SetSchemaValidation(schemas);
    } else {
      // This scheme validates only when the document itself names a grammar, so plain well-formed
      // input passes without one.
      mParser.SetValidationScheme(xercesc::AbstractDOMParser::Val_Auto);
    }
    glo::AutoPtr<xercesc::DOMDocument> document = mParser.Parse(input);
    // Ownership moves from the local pointer to the held wrapper.
    mDocument.Reset(document.release());
  }

  DomDocument_t& Document() { return mDocument; }
  void Reset() {
    mParser.Reset();
    // Gives the document up without releasing it: the caller took it or keeps it.
    if (mDocument.Owns()) {
      mDocument.Release();
    } else {
      mDocument.Reset(nullptr);
    }
  }

 private:
  LSParser_t mParser;
  DomDocument_t mDocument;
};

Reader_t::Reader_t(xercesc::DOMLSInput& input, const NamespaceMap_t& namespaces)
    : mImpl(std::make_unique<ReaderImpl_t>()) {
  mImpl->Read(input, namespaces);
}

Reader_t::Reader_t(xercesc::DOMLSInput& input, const SchemaList_t& schemas)
    : mImpl(std::make_unique<ReaderImpl_t>()) {
  mImpl->Read(input, schemas);
}

Reader_t::Reader_t(xercesc::DOMLSInput& input, const SchemaList_t& schemas, ElementTaker_t& taker)
    : mImpl(std::make_unique<ReaderImpl_t>()) {
  mImpl->SetElementTaker(&taker);
  mImpl->Read(input, schemas);
}

Reader_t::~Reader_t() = default;

void Reader_t::Read(xercesc::DOMLSInput& input, const NamespaceMap_t& namespaces) {
  mImpl->Read(input, namespaces);
}

DomElement_t Reader_t::Node() const { return mImpl->Document().RootElement(); }

DomDocument_t& Reader_t::Document() { return mImpl->Document(); }

glo::Optional_t<unsigned> Reader_t::Encoding() const { return mImpl->Document().Encoding(); }

void Reader_t::Reset() { mImpl->Reset(); }

}  // namespace xml

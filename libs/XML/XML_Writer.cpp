/*
 * Serialises a DOM document through the Xerces load-and-save interface. The public class forwards
 * to an implementation object that creates and configures one serializer and one output when it is
 * built and uses the pair for every write. Exceptions of the parser library go to the layer's
 * converters, and a serializer that only returns false ends in an exception with the error
 * handler's message.
 */
#include "XML_Writer.h"

#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationLS.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "BASE_Exception.h"
#include "GLO_NonCopyable.h"
#include "XML_DomDocument.h"
#include "XML_DomErrorHandler.h"
#include "XML_Exception.h"
#include "XML_Lib.h"
#include "XML_OStream.h"

namespace xml {

using xercesc::XMLUni;

class WriterImpl_t : private glo::NonCopyable_t {
 public:
  WriterImpl_t() {
    try {
      xercesc::DOMImplementation* impl =
          xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
      if (impl == nullptr) BASE_THROW(Exception_t, L"Dom LS API not supported");
      mSerializer = impl->createLSSerializer(xercesc::XMLPlatformUtils::fgMemoryManager);
      BASE_ASSERT(mSerializer != nullptr);
      xercesc::DOMConfiguration* config = mSerializer->getDomConfig();
      config->setParameter(XMLUni::fgDOMErrorHandler, &mErrorHandler);
      SetIfPossible(config, XMLUni::fgDOMWRTSplitCdataSections, false);
      SetIfPossible(config, XMLUni::fgDOMWRTDiscardDefaultContent, false);
      SetIfPossible(config, XMLUni::fgDOMWRTFormatPrettyPrint, true);
      SetIfPossible(config, XMLUni::fgDOMWRTBOM, false);
      mOutput = impl->createLSOutput(xercesc::XMLPlatformUtils::fgMemoryManager);
      BASE_ASSERT(mOutput != nullptr);
      mOutput->setEncoding(u"UTF-8");
    } catch (const xercesc::DOMException& e) {
      // The destructor does not run when the constructor throws, so a serializer created before
      // the failure has to be released here.
      Free();
      ConvertDomException(e, std::wstring());
    }
  }

  virtual ~WriterImpl_t() { Free(); }

  void Write(OStream_t& stream, const DomDocument_t& document) {
    bool written = false;
    try {
      // The output only points at the target and does not own it, so each call sets the target of
      // its own stream first.
      mOutput->setByteStream(&stream.OutputTarget());
      written = mSerializer->write(document.Get(), mOutput);
    } catch (const xercesc::XMLException& e) {
      ConvertXmlException(e, std::wstring());
    } catch (const xercesc::DOMLSException& e) {
      // A character the document cannot hold (a control character in a text, say).
      ConvertDomLSException(e, std::wstring());
    } catch (const xercesc::DOMException& e) {
      // DOMLSException derives from DOMException, so its handler has to stay above this one or it
      // would never be reached.
      ConvertDomException(e, std::wstring());
    } catch (const xercesc::OutOfMemoryException&) {
      BASE_THROW(Exception_t, L"Out of memory while writing");
    }
    // The serializer stops at an error it reports to the handler; say so instead of
    // leaving a cut-off document look like a success.
    if (!written) BASE_THROW(Exception_t, mErrorHandler.Message());
  }

 private:
  // Skips a setting the serializer does not support, since setting it anyway would throw and fail
  // the construction.
  static void SetIfPossible(xercesc::DOMConfiguration* config, const XMLCh* name, bool value) {
    if (config->canSetParameter(name, value)) config->setParameter(name, value);
  }

  void Free() {
    if (mSerializer != nullptr) mSerializer->release();
    if (mOutput != nullptr) mOutput->release();
    // Nulled so that a second call, as from the destructor, releases nothing twice.
    mSerializer = nullptr;
    mOutput = nullptr;
  }

  DomErrorHandler_t mErrorHandler;
  // Members are built before the constructor body and destroyed after the destructor body, so the
  // lease and the error handler outlive the serializer and output.
  Lib_t mLib;
  xercesc::DOMLSSerializer* mSerializer = nullptr;
  xercesc::DOMLSOutput* mOutput = nullptr;
};

Writer_t::Writer_t() : mImpl(std::make_unique<WriterImpl_t>()) {}

// Defined here because unique_ptr needs the complete WriterImpl_t to delete it.
Writer_t::~Writer_t() = default;

void Writer_t::Write(OStream_t& stream, const DomDocument_t& document) {
  mImpl->Write(stream, document);
}

}  // namespace xml

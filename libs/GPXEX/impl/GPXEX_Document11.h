// A GPX 1.1 document: the object tree of the GPX 1.1 binding, with the content of every
// "extensions" element kept as DOM elements. The binding's headers are not included here.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "GLO_AutoPtr.h"
#include "XML_Lib.h"
#include "impl/GPXEX_Document.h"

namespace gpx11 {
class gpxType;
}

namespace gpxex {

class Document11_t : public Document_t {
 public:
  // An empty document to be filled from a database and written with the mode.
  explicit Document11_t(WriteExtensionMode_t mode);
  // Takes over a parsed tree (the argument is left empty); mode 0.
  explicit Document11_t(glo::AutoPtr<gpx11::gpxType>& tree);
  ~Document11_t() override;

  void GetFromDatabase(const gdb::Database_t& database, const thr::CancelRequested_t& cancel) override;
  uint32_t Encoding() const override;

  // Serialises the tree as indented UTF-8 with an XML declaration; the root carries the
  // GPX 1.1 namespace as the default namespace and its schema location. Writing a
  // document without a tree is a failed assertion.
  void WriteFile(std::ostream& out) const;

  // The tree; null until a file was read or the document was filled.
  gpx11::gpxType* Tree() const { return mGpx.get(); }
  WriteExtensionMode_t Mode() const { return mMode; }

 protected:
  void SendToDatabaseImpl(gdb::Database_t& database, const thr::CancelRequested_t& cancel) const override;

 private:
  // Keeps the XML parser library initialised for the document's lifetime; declared first
  // so that it goes last.
  xml::Lib_t mLib;
  glo::AutoPtr<gpx11::gpxType> mGpx;
  uint32_t mEncoding;
  WriteExtensionMode_t mMode;
};

}  // namespace gpxex

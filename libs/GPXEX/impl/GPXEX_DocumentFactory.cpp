#include "impl/GPXEX_DocumentFactory.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "FND_RegularFile.h"
#include "GLO_XmlTransformer.h"
#include "GPX11/GPXv11.hxx"
#include "THR_Cancel.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"
#include "WIN_TempFile.h"
#include "XML_Exception.h"
#include "XML_FileUtilities.h"
#include "XML_IStream.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_Exception.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

namespace stylesheets {
const wchar_t* const gcGpx101ToGpx10 = L"GPX101toGPX10.xsl";
const wchar_t* const gcGpx10ToGpx11 = L"GPX10toGPX11.xsl";
const wchar_t* const gcGeocacheToGpx = L"GeocacheToGPX.xsl";
const wchar_t* const gcAddPrefixes = L"AddPrefixes.xsl";
}  // namespace stylesheets

namespace gpxex_documentfactory {

const wchar_t* const kModule = L"gpxex";
const char* const kFile = InvalidGpxFile_t::mcFile;

xml::SchemaResource_t StyleSheet(const wchar_t* name) { return {kModule, name}; }

// The namespaces that are validated, each with its schema, in the order their grammars
// enter the parser. TrackStatsExtension is left out on purpose: files in the wild carry
// values its schema does not allow, so that namespace is read without validation. The
// geocache namespaces have no schema and are never validated either.
xml::SchemaList_t GpxSchemaList() {
  const NamespaceEntry_t entries[] = {
      gpx11Namespaces({kModule, L"GPX11/GPXv11.xsd"}),
      gpxx2Namespaces({kModule, L"GPXX2/GpxExtensionsv2.xsd"}),
      gpxx3Namespaces({kModule, L"GPXX3/GpxExtensionsv3.xsd"}),
      trkx1Namespaces({kModule, L"TRKX1/TrackPointExtensionv1.xsd"}),
      trpx1Namespaces({kModule, L"TRPX1/TripExtensionsv1.xsd"}),
      wptx1Namespaces({kModule, L"WPTX1/WaypointExtensionv1.xsd"}),
      accx1Namespaces({kModule, L"ACCX1/AccelerationExtensionv1.xsd"}),
      prsx1Namespaces({kModule, L"PRSX1/PressureExtensionv1.xsd"}),
      pwrx1Namespaces({kModule, L"PWRX1/PowerExtensionv1.xsd"}),
      tmdx1Namespaces({kModule, L"TMDX1/TripMetaDataExtensionsv1.xsd"}),
      vptmx1Namespaces({kModule, L"VPTMX1/ViaPointTransportationModeExtensionsv1.xsd"}),
      ctx1Namespaces({kModule, L"CTX/CreationTimeExtensionv1.xsd"}),
      vidx1Namespaces({kModule, L"VIDX1/VideoExtensionv1.xsd"}),
      tmox1Namespaces({kModule, L"TMOX1/TrackMovieOffsetExtensionv1.xsd"}),
  };
  const NamespaceEntry_t trackStats = gpxtrkxNamespace({kModule, L"GPXTRKX/TrackStatsExtension.xsd"});
  (void)trackStats;
  xml::SchemaList_t list;
  uint16_t line = 60;
  for (const NamespaceEntry_t& entry : entries) {
    if (!list.Add(entry.first, entry.second)) ::base::except::Assert_t(kFile, line);
    ++line;
  }
  return list;
}

// Builds the GPX 1.1 tree from the validated DOM. The tree keeps the DOM for the content of
// its "extensions" elements, which stays DOM and is typed on demand: those elements move
// out of the parsed document into the tree's extensions, which share the document (one
// document for the whole file, not one per element). The document goes with the last of
// them; a file without extensions gives it back as soon as the tree is built. Nothing
// else of the tree refers to the DOM.
glo::AutoPtr<Document11_t> BuildDocument(xml::Reader_t& reader) {
  std::shared_ptr<xercesc::DOMDocument> dom(reader.Document().Release(),
                                            [](xercesc::DOMDocument* d) { d->release(); });
  try {
    std::unique_ptr<gpx11::gpxType> parsed;
    {
      const gpx11::extensionsType::SharedDocument_t shared(dom);
      parsed = gpx11::gpx(*dom, xml_schema::flags::dont_initialize);
    }
    dom.reset();
    glo::AutoPtr<gpx11::gpxType> tree(parsed.release());
    return glo::AutoPtr<Document11_t>(new Document11_t(tree));
  } catch (const xml_schema::exception& e) {
    std::wostringstream text;
    text << e;
    win::Log(L"GPX binding error: " + text.str());
    reader.Reset();
    throw InvalidGpxFile_t(126, text.str());
  }
}

// Parses and validates the file as GPX 1.1 and builds the document.
glo::AutoPtr<Document11_t> Parse(const std::wstring& path) {
  xml::IFileStream_t stream(path, xml::NamespaceMap_t());
  xml::Reader_t reader(stream.InputSource(), GpxSchemaList());
  return BuildDocument(reader);
}

// Whether XML 1.0 allows the character in a document.
bool IsXmlCharacter(wchar_t c) {
  const auto code = static_cast<uint32_t>(c);
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Reads the file back, drops every character that XML does not allow and parses the
// clean copy as GPX 1.1. `parseError` is the message of the parse that stopped.
glo::AutoPtr<Document11_t> ParseCleanCopy(const std::wstring& path, const std::wstring& parseError) {
  const std::string narrowPath = base::string::ToUtf8(path);
  // Only a regular file: a named pipe or a device is refused without blocking.
  std::string bytes;
  if (!fnd::ReadRegularFile(narrowPath, bytes, std::numeric_limits<uint32_t>::max())) {
    if (errno == EFBIG) throw base::except::OutOfRange_t(kFile, 145, std::wstring());
    throw InvalidGpxFile_t(305, parseError);
  }

  std::wstring text = base::string::FromUtf8(bytes);
  std::erase_if(text, [](wchar_t c) { return !IsXmlCharacter(c); });
  const std::string cleaned = base::string::ToUtf8(text);

  win::SmartTempFile_t copy(L"gpx", 0);
  {
    std::ofstream out(base::string::ToUtf8(copy.Path()), std::ios::binary | std::ios::trunc);
    out.write(cleaned.data(), static_cast<std::streamsize>(cleaned.size()));
    out.close();
    if (!out) throw InvalidGpxFile_t(305, parseError);
  }
  try {
    return Parse(copy.Path());
  } catch (const xml::ParseException_t& e) {
    throw InvalidGpxFile_t(305, e.Message());
  }
}

// The permission bits of the file that is replaced, so that an export over a file keeps
// them; a new file gets 0644.
mode_t OutputMode(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  return 0644;
}

// A stream buffer that writes through the atomic writer in blocks; a failed write (a full
// disk, a file-size limit) fails the stream.
class WriterBuffer_t : public std::streambuf {
 public:
  explicit WriterBuffer_t(fnd::AtomicFileWriter_t& writer) : mWriter(writer), mBuffer(1 << 16) {
    setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
  }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    setp(mBuffer.data(), mBuffer.data() + mBuffer.size());
    return size == 0 || mWriter.Write(std::string_view(mBuffer.data(), size));
  }

  fnd::AtomicFileWriter_t& mWriter;
  std::vector<char> mBuffer;
};

}  // namespace gpxex_documentfactory

glo::AutoPtr<DocumentIntf_t> ReadDocument(const std::wstring& path) {
  namespace df = gpxex_documentfactory;
  // GPX 1.0.1 becomes GPX 1.0; GPX 1.0 and 1.1 come out as they went in. When the style
  // sheet cannot run (the file is no XML, or not well formed), the file itself is read.
  // Both style sheets take only well-formed input: a forgiving read would repair a file
  // with a stray control character by guesswork and may cut it short, where the clean-up
  // below keeps every byte but the character.
  win::SmartTempFile_t upgraded(L"gpx", 0);
  std::wstring file = path;
  try {
    glo::TransformWellFormedXmlFile(path, upgraded.Path(), df::StyleSheet(stylesheets::gcGpx101ToGpx10));
    file = upgraded.Path();
  } catch (const glo::XsltException_t&) {
  }

  try {
    const xml::OptXercesString_t rootNamespace = xml::RootNamespace(file);
    if (!rootNamespace.IsKnown()) throw InvalidGpxFile_t(240);
    if (VerifyGpx11(rootNamespace)) return glo::AutoPtr<DocumentIntf_t>(df::Parse(file).release());
    if (!VerifyGpx10(rootNamespace)) throw InvalidGpxFile_t(279);

    win::SmartTempFile_t converted(L"gpx", 0);
    try {
      glo::TransformWellFormedXmlFile(file, converted.Path(), df::StyleSheet(stylesheets::gcGpx10ToGpx11));
    } catch (const glo::XsltException_t&) {
      throw InvalidGpxFile_t(267);
    }
    return glo::AutoPtr<DocumentIntf_t>(df::Parse(converted.Path()).release());
  } catch (const xml::ParseException_t& e) {
    // Only a character that XML does not allow ("invalid character 0x1 ..."), not a value
    // its type does not allow (a number's "invalid character encountered"), is cleaned.
    if (e.Message().find(L"invalid character 0x") == std::wstring::npos) throw InvalidGpxFile_t(310, e.Message());
    return glo::AutoPtr<DocumentIntf_t>(df::ParseCleanCopy(file, e.Message()).release());
  }
}

glo::AutoPtr<Document11_t> ReadDocument11(const std::wstring& path) {
  namespace df = gpxex_documentfactory;
  try {
    xml::IFileStream_t stream(path, xml::NamespaceMap_t());
    xml::Reader_t reader(stream.InputSource(), df::GpxSchemaList());
    if (!VerifyGpx11(reader.Node().Namespace())) throw InvalidGpxFile_t(202);
    return df::BuildDocument(reader);
  } catch (const xml::ParseException_t& e) {
    throw InvalidGpxFile_t(353, e.Message());
  }
}

void ReadDatabaseFromDocument(const std::wstring& path, const thr::CancelRequested_t& cancel,
                              gdb::Database_t& database) {
  glo::AutoPtr<DocumentIntf_t> document = ReadDocument(path);
  document->SendToDatabase(database, cancel);
}

void ReadDatabaseFromDocument11(const std::wstring& path, const thr::CancelRequested_t& cancel,
                                gdb::Database_t& database) {
  glo::AutoPtr<Document11_t> document = ReadDocument11(path);
  document->SendToDatabase(database, cancel);
}

void WriteDocument(std::ostream& out, const gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                   WriteExtensionMode_t mode) {
  Document11_t document(mode);
  document.StreamTrackPoints(true);
  document.GetFromDatabase(database, cancel);
  if (!cancel()) document.WriteFile(out);
}

void WriteDocument(const std::wstring& path, const gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                   WriteExtensionMode_t mode, bool geocache, bool prefixes) {
  WriteDocument(path, database, cancel, SuppliedWaypointDocuments_t(), SuppliedRouteDocuments_t(),
                SuppliedTrackDocuments_t(), mode, geocache, prefixes);
}

void WriteDocument(const std::wstring& path, const gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                   const SuppliedWaypointDocuments_t& waypointDocuments,
                   const SuppliedRouteDocuments_t& routeDocuments, const SuppliedTrackDocuments_t& trackDocuments,
                   WriteExtensionMode_t mode, bool geocache, bool prefixes) {
  // The GPX document takes the supplied documents over before anything else can fail, so
  // that an output that cannot be created or a failed read of the database releases them.
  glo::AutoPtr<Document11_t> document(new Document11_t(waypointDocuments, routeDocuments, trackDocuments, mode));
  document->StreamTrackPoints(true);
  WriteDocumentFile(
      path,
      [&] {
        document->GetFromDatabase(database, cancel);
        return document;
      },
      cancel, geocache && HoldsGeocacheWaypoint(database), prefixes);
}

void WriteDocumentFile(const std::wstring& path, const std::function<glo::AutoPtr<Document11_t>()>& make,
                       const thr::CancelRequested_t& cancel, bool geocacheStyleSheet, bool prefixStyleSheet) {
  namespace df = gpxex_documentfactory;
  // Everything goes to a temporary file beside the output, which replaces the output only
  // once the document and its style sheets are written: a cancel or a failure on the way
  // leaves the previous file as it was. An output that cannot be created is reported
  // here, before any work is done.
  const std::string target = base::string::ToUtf8(path);
  fnd::AtomicFileWriter_t file(target, df::OutputMode(target));
  std::string error;
  if (!file.Open(&error)) {
    win::Log(L"GPX export: " + base::string::FromUtf8(error));
    BASE_THROW(win::FileError_t, path);
  }
  const glo::AutoPtr<Document11_t> document = make();
  if (cancel()) return;
  {
    df::WriterBuffer_t buffer(file);
    std::ostream out(&buffer);
    document->WriteFile(out);
    out.flush();
    if (!out) BASE_THROW(win::FileError_t, path);
  }
  file.CloseFd();

  // Each style sheet replaces the temporary file in one rename.
  const std::wstring written = base::string::FromUtf8(file.TempPath());
  if (geocacheStyleSheet) glo::TransformXmlFile(written, df::StyleSheet(stylesheets::gcGeocacheToGpx));
  if (prefixStyleSheet) glo::TransformXmlFile(written, df::StyleSheet(stylesheets::gcAddPrefixes));
  if (!file.Commit(&error)) {
    win::Log(L"GPX export: " + base::string::FromUtf8(error));
    BASE_THROW(win::FileError_t, path);
  }
}

}  // namespace gpxex

#include "impl/GPXEX_DocumentFactory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xercesc/dom/DOMDocument.hpp>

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
#include "XML_String.h"
#include "XML_SchemaList.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_Exception.h"
#include "impl/GPXEX_StreamedTrackPoints.h"
#include "impl/GPXEX_TrackPointScan.h"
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
glo::AutoPtr<Document11_t> BuildDocument(xml::Reader_t& reader,
                                         std::unique_ptr<StreamedTrackPoints_t> points = nullptr) {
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
    if (points) return glo::AutoPtr<Document11_t>(new Document11_t(tree, std::move(points)));
    return glo::AutoPtr<Document11_t>(new Document11_t(tree));
  } catch (const xml_schema::exception& e) {
    std::wostringstream text;
    text << e;
    win::Log(L"GPX binding error: " + text.str());
    reader.Reset();
    throw InvalidGpxFile_t(126, text.str());
  }
}

// Parses and validates the file as GPX 1.1 and builds the document without its track
// points, which the taker converts from the parser's events as they are read (see
// TrackPointTaker_t): a long log is never held as a whole DOM, nor as a whole tree.
glo::AutoPtr<Document11_t> ParseForImport(const std::wstring& path) {
  TrackPointTaker_t taker;
  xml::IFileStream_t stream(path, xml::NamespaceMap_t());
  xml::Reader_t reader(stream.InputSource(), GpxSchemaList(), taker);
  std::unique_ptr<StreamedTrackPoints_t> points = taker.Points(*reader.Document().Get());
  glo::AutoPtr<Document11_t> document = BuildDocument(reader, std::move(points));
  // A point the binding could not convert fails the read as the whole tree's binding does.
  if (!taker.ConversionError().empty()) {
    win::Log(L"GPX binding error: " + taker.ConversionError());
    throw InvalidGpxFile_t(126, taker.ConversionError());
  }
  return document;
}

// The quick way to the same document: the scan takes the file's plain track points (see
// ScanTrackPointFile) and the parser validates what is left of the file. Null when the scan
// gives up, or when anything fails afterwards: the file is then read the full way, which
// gives every error its own message and place.
glo::AutoPtr<Document11_t> ParseScannedForImport(const std::wstring& path) {
  std::optional<TrackPointScan_t> scan = ScanTrackPointFile(path);
  if (!scan) return glo::AutoPtr<Document11_t>();
  try {
    xml::IStringStream_t stream(scan->rest, xml::NamespaceMap_t());
    std::string().swap(scan->rest);
    xml::Reader_t reader(stream.InputSource(), GpxSchemaList());
    return BuildDocument(reader, std::move(scan->points));
  } catch (...) {
    return glo::AutoPtr<Document11_t>();
  }
}

// Parses and validates the file as GPX 1.1 and builds the document.
glo::AutoPtr<Document11_t> Parse(const std::wstring& path) {
  xml::IFileStream_t stream(path, xml::NamespaceMap_t());
  xml::Reader_t reader(stream.InputSource(), GpxSchemaList());
  return BuildDocument(reader);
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

  const std::string cleaned = base::string::ToUtf8(xml::WithXmlCharactersOnly(base::string::FromUtf8(bytes)));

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

// Whether the text starting at `at` begins with `word`, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - std::min(at, text.size()) < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[at + i]) != lower(word[i])) return false;
  }
  return true;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of the pseudo-attribute `name` of an XML declaration; nothing when it is absent
// or not quoted.
std::optional<std::string_view> DeclarationValue(std::string_view declaration, std::string_view name) {
  for (size_t at = declaration.find(name); at != std::string_view::npos; at = declaration.find(name, at + 1)) {
    if (at == 0 || !IsXmlSpace(declaration[at - 1])) continue;
    size_t i = at + name.size();
    while (i < declaration.size() && IsXmlSpace(declaration[i])) ++i;
    if (i >= declaration.size() || declaration[i] != '=') continue;
    ++i;
    while (i < declaration.size() && IsXmlSpace(declaration[i])) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return std::nullopt;
    const size_t end = declaration.find(declaration[i], i + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return declaration.substr(i + 1, end - i - 1);
  }
  return std::nullopt;
}

// Whether the prolog is one the parser reads exactly as the style-sheet engine writes it
// again: UTF-8 (with or without its byte-order mark), XML 1.0, comments and processing
// instructions only. A document type declaration (entities, default attributes), another
// encoding (two converters that may differ) or anything unusual keeps the style sheet.
bool IsPlainUtf8Prolog(std::string_view head) {
  size_t at = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  if (head.compare(at, 5, "<?xml") == 0 && at + 5 < head.size() && IsXmlSpace(head[at + 5])) {
    const size_t end = head.find("?>", at);
    if (end == std::string_view::npos) return false;
    const std::string_view declaration = head.substr(at, end - at);
    if (DeclarationValue(declaration, "version") != std::optional<std::string_view>("1.0")) return false;
    const std::optional<std::string_view> encoding = DeclarationValue(declaration, "encoding");
    if (encoding && !(encoding->size() == 5 && StartsWithNoCase(*encoding, 0, "utf-8"))) return false;
    if (!encoding && declaration.find("encoding") != std::string_view::npos) return false;
    at = end + 2;
  }
  while (at < head.size()) {
    if (IsXmlSpace(head[at])) {
      ++at;
    } else if (head.compare(at, 4, "<!--") == 0) {
      const size_t end = head.find("-->", at + 4);
      if (end == std::string_view::npos) return false;
      at = end + 3;
    } else if (head.compare(at, 2, "<?") == 0) {
      const size_t end = head.find("?>", at + 2);
      if (end == std::string_view::npos) return false;
      at = end + 2;
    } else {
      // The root element's start; a document type declaration or text is not plain.
      return head[at] == '<' && at + 1 < head.size() && head[at + 1] != '!' && head[at + 1] != '?';
    }
  }
  return false;
}

// Whether the GPX 1.0.1 style sheet would leave the file as it is, so that the parser can
// read the file itself. The style sheet changes elements of the GPX 1.0.1 namespace and a
// root version "1.0.1": a file in which neither text occurs (nor a character reference
// that could spell one) keeps its content. The file is read in blocks, so a large log costs
// one block of memory.
bool Gpx101StyleSheetChangesNothing(const std::wstring& path) {
  constexpr size_t kBlock = 1 << 20;
  constexpr size_t kHeadLimit = 1 << 16;
  // Texts whose presence keeps the style sheet: the 1.0.1 namespace's tail, the version.
  constexpr std::string_view kMarks[] = {"/1/0/1", "1.0.1"};
  constexpr size_t kOverlap = 5;
  // Only a regular file is read here (a named pipe would block); the parser refuses others.
  const int fd = fnd::OpenRegularFile(base::string::ToUtf8(path), O_RDONLY);
  if (fd < 0) return false;
  const struct Closer_t {
    int fd;
    ~Closer_t() { ::close(fd); }
  } closer{fd};
  // A small file is read into a block of its size (and one byte to see its end), not into
  // a whole zeroed block.
  struct stat status {};
  const size_t blockSize = ::fstat(fd, &status) == 0 && status.st_size >= 0
                               ? std::min(kBlock, static_cast<size_t>(status.st_size) + 1)
                               : kBlock;
  std::string block;
  std::string carry;
  bool first = true;
  bool cutDeclaration = false;
  while (true) {
    block.resize(blockSize);
    ssize_t got = 0;
    do {
      got = ::read(fd, block.data(), block.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    block.resize(static_cast<size_t>(got));
    if (block.empty()) break;
    const std::string text = carry + block;
    if (first) {
      const std::string_view head = std::string_view(text).substr(0, kHeadLimit);
      if (!IsPlainUtf8Prolog(head)) return false;
      first = false;
    }
    for (const std::string_view mark : kMarks) {
      if (text.find(mark) != std::string::npos) return false;
    }
    // A namespace written with character references ("&#47;" for "/") is not searched for
    // text by text: such a reference inside a namespace declaration keeps the style sheet.
    // A declaration cut by the block's end is searched again with the next block.
    size_t open = std::string::npos;
    for (size_t at = text.find("xmlns"); at != std::string::npos; at = text.find("xmlns", at + 5)) {
      const size_t quote = text.find_first_of("\"'", at);
      const size_t end = quote == std::string::npos ? quote : text.find(text[quote], quote + 1);
      if (end == std::string::npos) {
        open = at;
        break;
      }
      if (text.find('&', quote) < end) return false;
    }
    if (open != std::string::npos && text.size() - open > kHeadLimit) return false;
    cutDeclaration = open != std::string::npos;
    carry = text.substr(cutDeclaration ? open : text.size() - std::min(kOverlap, text.size()));
  }
  return !first && !cutDeclaration;
}

// Whether the file is GPX 1.1 that the parser reads as it is (see above).
bool IsPlainGpx11File(const std::wstring& path) {
  if (!Gpx101StyleSheetChangesNothing(path)) return false;
  try {
    const xml::OptXercesString_t rootNamespace = xml::RootNamespace(path);
    return rootNamespace.IsKnown() && VerifyGpx11(rootNamespace);
  } catch (const xml::ParseException_t&) {
    return false;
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

namespace gpxex_documentfactory {

glo::AutoPtr<DocumentIntf_t> ReadDocument(const std::wstring& path, bool alwaysUpgrade) {
  namespace df = gpxex_documentfactory;
  // GPX 1.0.1 becomes GPX 1.0; GPX 1.0 and 1.1 come out as they went in. When the style
  // sheet cannot run (the file is no XML, or not well formed), the file itself is read.
  // Both style sheets take only well-formed input: a forgiving read would repair a file
  // with a stray control character by guesswork and may cut it short, where the clean-up
  // below keeps every byte but the character.
  // A GPX 1.1 file in which that style sheet has nothing to change is read as it is.
  win::SmartTempFile_t upgraded(L"gpx", 0);
  std::wstring file = path;
  if (alwaysUpgrade || !df::IsPlainGpx11File(path)) {
    try {
      glo::TransformWellFormedXmlFile(path, upgraded.Path(), df::StyleSheet(stylesheets::gcGpx101ToGpx10));
      file = upgraded.Path();
    } catch (const glo::XsltException_t&) {
    }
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

}  // namespace gpxex_documentfactory

glo::AutoPtr<DocumentIntf_t> ReadDocument(const std::wstring& path) {
  return gpxex_documentfactory::ReadDocument(path, false);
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

namespace gpxex_documentfactory {

void ReadDatabaseFromDocument(const std::wstring& path, const thr::CancelRequested_t& cancel,
                              gdb::Database_t& database, bool scan) {
  namespace df = gpxex_documentfactory;
  // A plain GPX 1.1 file (as ReadDocument reads it without a style sheet) is read the quick
  // way when its track points are all in forms the scan knows, else parsed with its track
  // points converted on the way; the errors are ReadDocument's.
  if (df::IsPlainGpx11File(path)) {
    glo::AutoPtr<DocumentIntf_t> document;
    if (scan) document.reset(df::ParseScannedForImport(path).release());
    if (document.get() == nullptr) {
      try {
        document.reset(df::ParseForImport(path).release());
      } catch (const xml::ParseException_t& e) {
        if (e.Message().find(L"invalid character 0x") == std::wstring::npos) throw InvalidGpxFile_t(310, e.Message());
        document.reset(df::ParseCleanCopy(path, e.Message()).release());
      }
    }
    document->SendToDatabase(database, cancel);
    return;
  }
  glo::AutoPtr<DocumentIntf_t> document = gpxex::ReadDocument(path);
  document->SendToDatabase(database, cancel);
}

}  // namespace gpxex_documentfactory

void ReadDatabaseFromDocument(const std::wstring& path, const thr::CancelRequested_t& cancel,
                              gdb::Database_t& database) {
  gpxex_documentfactory::ReadDatabaseFromDocument(path, cancel, database, true);
}

void ReadDatabaseFromDocumentUnscanned(const std::wstring& path, const thr::CancelRequested_t& cancel,
                                       gdb::Database_t& database) {
  gpxex_documentfactory::ReadDatabaseFromDocument(path, cancel, database, false);
}

void ReadDatabaseFromWholeDocument(const std::wstring& path, const thr::CancelRequested_t& cancel,
                                   gdb::Database_t& database) {
  glo::AutoPtr<DocumentIntf_t> document = gpxex_documentfactory::ReadDocument(path, true);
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

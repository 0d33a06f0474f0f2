#include "KML_Reader.h"

#include <xercesc/dom/DOM.hpp>

#include <cwctype>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "GDB_SideFileFolders.h"
#include "GLO_XmlTransformer.h"
#include "KML_Exception.h"
#include "KML_Namespaces.h"
#include "KML_PrivateFolder.h"
#include "NETWORK_Http.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_FoundFile.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"
#include "WIN_TempFile.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"
#include "ZIP_UnzipFile.h"

namespace kml {

namespace kml_reader {

// The network links followed by one read of a top-level file, on this thread, and the
// caller's answer whether they may be fetched (asked at the first link that needs it).
struct ReadContext_t {
  unsigned depth = 0;
  std::set<std::wstring> followed;
  std::wstring documentPath;
  std::optional<bool> allowed;
};
thread_local ReadContext_t* tContext = nullptr;

// Makes the context of a top-level read and drops it again; nested reads share it.
class ContextScope_t {
 public:
  explicit ContextScope_t(const std::wstring& documentPath) {
    if (tContext == nullptr) {
      mOwn.documentPath = documentPath;
      tContext = &mOwn;
      mOwner = true;
    }
  }
  ~ContextScope_t() {
    if (mOwner) tContext = nullptr;
  }
  ContextScope_t(const ContextScope_t&) = delete;
  ContextScope_t& operator=(const ContextScope_t&) = delete;

 private:
  ReadContext_t mOwn;
  bool mOwner = false;
};

std::mutex gSettingsMutex;
NetworkLinkLimits_t gLimits;
Downloader_t gDownloader;
NetworkLinkPermission_t gPermission;

NetworkLinkLimits_t Limits() {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  return gLimits;
}

void Download(const std::wstring& url, const std::wstring& destination) {
  Downloader_t downloader;
  {
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    downloader = gDownloader;
  }
  if (downloader) {
    downloader(url, destination);
  } else {
    DownloadFile(url, destination);
  }
}

// True for an absolute http or https address with a host: the only links fetched, whatever
// fetches them.
bool IsWebAddress(const std::wstring& href) {
  std::wstring lower = href.substr(0, 8);
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  size_t rest = 0;
  if (lower.rfind(L"http://", 0) == 0) {
    rest = 7;
  } else if (lower.rfind(L"https://", 0) == 0) {
    rest = 8;
  } else {
    return false;
  }
  return rest < href.size() && href.find_first_of(L"/?#", rest) != rest;
}

// The caller's answer for the links of this read, asked once; without an asker, no.
bool LinksAllowed(ReadContext_t& context, const std::wstring& href) {
  if (!context.allowed) {
    NetworkLinkPermission_t permission;
    {
      std::lock_guard<std::mutex> lock(gSettingsMutex);
      permission = gPermission;
    }
    context.allowed = permission && permission(context.documentPath, href);
  }
  return *context.allowed;
}

std::wstring LinkWarning() { return win::ResourceString(L"crl", L"IDS_CRL_NETWORKLINK_LOAD_ERR", __FILE__, __LINE__); }

[[noreturn]] void ReadFailed(const std::wstring& path, const std::wstring& text) {
  win::Log(L"Error reading file " + path + L": " + text);
  BASE_THROW(InvalidKmlFile_t, text);
}

bool HasNetworkLinkAncestor(const xercesc::DOMNode& node, const xercesc::DOMNode& root) {
  for (const xercesc::DOMNode* up = node.getParentNode(); up != nullptr && up != &root; up = up->getParentNode()) {
    if (xml::XercesString_t(up->getNodeName()) == u"NetworkLink") return true;
  }
  return false;
}

// The elements below the root with exactly this tag name, in document order; what a
// network link's content holds is not the document's own.
std::vector<const xercesc::DOMElement*> ElementsBelow(const xercesc::DOMElement& root, const XMLCh* name) {
  std::vector<const xercesc::DOMElement*> result;
  const xercesc::DOMNodeList* list = root.getElementsByTagName(name);
  for (XMLSize_t i = 0; list != nullptr && i < list->getLength(); ++i) {
    const auto* element = static_cast<const xercesc::DOMElement*>(list->item(i));
    if (!HasNetworkLinkAncestor(*element, root)) result.push_back(element);
  }
  return result;
}

// Follows one network link; its failures become the link warning.
void ProcessNetworkLink(const std::wstring& href, const std::wstring& networkLinkFolder,
                        std::vector<kml22::GroundOverlay_t>& overlays, std::vector<std::wstring>& warnings) noexcept {
  try {
    ReadContext_t& context = *tContext;
    if (context.depth >= Limits().maxDepth) BASE_THROW(Exception_t, L"Network links nested too deep");
    if (!context.followed.insert(href).second) BASE_THROW(Exception_t, L"Network link already followed");
    if (!IsWebAddress(href)) BASE_THROW(Exception_t, L"Only http and https addresses are fetched");
    // A file read from disk has no host of its own, so each of its links goes elsewhere.
    if (!LinksAllowed(context, href)) BASE_THROW(Exception_t, L"The caller did not allow fetching links");

    // The download lands in a private folder under the link's last path component, made
    // one plain name, and an archive is unpacked into a second fresh one: both go when the
    // link has been read, and nothing of the workspace (a stored overlay of the archive's
    // name) is deleted or written.
    PrivateFolder_t folder;
    const std::wstring name = gdb::PlainFileName(base::file::Path_t(href).BaseExtension());
    const std::wstring downloaded = folder.Path() + name;
    Download(href, downloaded);

    PrivateFolder_t unpackFolder;
    const std::wstring unpacked = UnzipKmz(downloaded, unpackFolder.Path());
    const std::wstring linked = unpacked.empty() ? downloaded : unpacked;

    // The linked document's images, kept in its folder "files", join the reading
    // document's folder "files" when that exists.
    const std::wstring target = win::NormalizePath(networkLinkFolder + L"/files/");
    if (win::DirectoryExists(target)) {
      const std::wstring source = base::file::Path_t(linked).Folder() + L"files";
      for (win::FoundFile_t entry(source + L"/*"); entry.IsValid(); ++entry) {
        const std::wstring entryName = entry.Name();
        if (entryName == L"." || entryName == L".." || entry.IsDirectory()) continue;
        win::CopyFile(source + L"/" + entryName, target + entryName);
      }
    }

    struct Deeper_t {
      explicit Deeper_t(unsigned& d) : depth(d) { ++depth; }
      ~Deeper_t() { --depth; }
      unsigned& depth;
    } deeper(context.depth);
    glo::AutoPtr<DocumentIntf_t> document = ReadDocument(linked, networkLinkFolder);
    if (document.get() == nullptr) BASE_THROW(Exception_t, L"The linked file is no KML 2.2 document");
    const std::vector<kml22::GroundOverlay_t> linkedOverlays = document->GroundOverlays();
    overlays.insert(overlays.end(), linkedOverlays.begin(), linkedOverlays.end());
    warnings.insert(warnings.end(), document->Warnings().begin(), document->Warnings().end());
  } catch (const std::exception& error) {
    win::Log(L"Network link " + href + L" not followed: " + base::string::FromUtf8(error.what()));
    warnings.push_back(LinkWarning() + L": " + href);
  } catch (...) {
    warnings.push_back(LinkWarning() + L": " + href);
  }
}

}  // namespace kml_reader

const NetworkLinkLimits_t& NetworkLinkLimits() {
  static thread_local NetworkLinkLimits_t copy;
  copy = kml_reader::Limits();
  return copy;
}

void SetNetworkLinkLimits(const NetworkLinkLimits_t& limits) {
  std::lock_guard<std::mutex> lock(kml_reader::gSettingsMutex);
  kml_reader::gLimits = limits;
}

void SetNetworkLinkPermission(NetworkLinkPermission_t permission) {
  std::lock_guard<std::mutex> lock(kml_reader::gSettingsMutex);
  kml_reader::gPermission = std::move(permission);
}

void SetDownloader(Downloader_t downloader) {
  std::lock_guard<std::mutex> lock(kml_reader::gSettingsMutex);
  kml_reader::gDownloader = std::move(downloader);
}

void UpgradeDocument(const std::wstring& path, const std::wstring& upgraded) {
  using namespace kml_reader;
  try {
    // The file comes from outside: a document that is not well formed is not repaired.
    glo::TransformWellFormedXmlFile(path, upgraded, {L"kml", L"KML2xtoKML22.xsl"});
  } catch (const glo::XsltException_t&) {
    // A file that does not parse is reported with the parser's text.
    try {
      xml::IFileStream_t stream(path, xml::NamespaceMap_t());
      xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
    } catch (const xml::ParseException_t& error) {
      ReadFailed(path, error.Message());
    }
    throw;
  }
}

glo::AutoPtr<DocumentIntf_t> ReadDocument(const std::wstring& path, const std::wstring& networkLinkFolder) {
  win::SmartTempFile_t upgraded(L"kml", 0);
  UpgradeDocument(path, upgraded.Path());
  return ReadUpgradedDocument(path, upgraded.Path(), networkLinkFolder);
}

glo::AutoPtr<DocumentIntf_t> ReadUpgradedDocument(const std::wstring& path, const std::wstring& upgraded,
                                                  const std::wstring& networkLinkFolder) {
  using namespace kml_reader;
  ContextScope_t scope(path);
  win::SmartTempFile_t reduced(L"kml", 0);
  glo::TransformXmlFile(upgraded, reduced.Path(), {L"kml", L"KML22Extract.xsl"});

  std::vector<kml22::Document_t> documents;
  std::vector<kml22::GroundOverlay_t> overlays;
  std::vector<kml22::GroundOverlay_t> linkedOverlays;
  std::vector<std::wstring> warnings;
  try {
    xml::IFileStream_t stream(reduced.Path(), xml::NamespaceMap_t());
    xml::Reader_t reader(stream.InputSource(), SupportedNamespaces());
    const xercesc::DOMElement& root = *reader.Node().Get();
    if (!Verifykml22(xml::OptXercesString_t(root.getNamespaceURI()))) return glo::AutoPtr<DocumentIntf_t>();
    const xml::XercesString_t rootName(root.getTagName());
    try {
      for (const xercesc::DOMElement* element : ElementsBelow(root, u"Document")) {
        documents.push_back(kml22::ParseDocument(*element));
      }
      if (documents.empty() && rootName == u"Document") documents.push_back(kml22::ParseDocument(root));
      for (const xercesc::DOMElement* element : ElementsBelow(root, u"GroundOverlay")) {
        overlays.push_back(kml22::ParseGroundOverlay(*element));
      }
      if (overlays.empty() && rootName == u"GroundOverlay") overlays.push_back(kml22::ParseGroundOverlay(root));
    } catch (const kml22::BindingError_t& error) {
      ReadFailed(path, error.Message());
    }
    for (const xercesc::DOMElement* element : ElementsBelow(root, u"NetworkLink")) {
      try {
        const kml22::NetworkLink_t link = kml22::ParseNetworkLink(*element);
        if (link.link && link.link->href) {
          ProcessNetworkLink(*link.link->href, networkLinkFolder, linkedOverlays, warnings);
        }
      } catch (...) {
        warnings.push_back(LinkWarning() + L".");
      }
    }
  } catch (const xml::ParseException_t& error) {
    ReadFailed(path, error.Message());
  }
  overlays.insert(overlays.end(), linkedOverlays.begin(), linkedOverlays.end());
  auto* document = new Document2x_t(path, documents, overlays);
  glo::AutoPtr<DocumentIntf_t> result(document);
  document->AddWarnings(warnings);
  return result;
}

void DownloadFile(const std::wstring& url, const std::wstring& destination) {
  const NetworkLinkLimits_t limits = kml_reader::Limits();
  std::string error;
  if (!network::DownloadToFile(base::string::ToUtf8(url), base::string::ToUtf8(destination), network::TlsOptions_t(),
                               limits.maxBytes, limits.stallSeconds, &error)) {
    BASE_THROW(Exception_t, base::string::FromUtf8(error));
  }
}

std::wstring UnzipKmz(const std::wstring& file, const std::wstring& destinationFolder) {
  const std::wstring folder = win::NormalizePath(destinationFolder + L"/");
  if (win::DirectoryExists(folder)) {
    // A loose KML file copied to its import path lies in the destination folder itself: it
    // is the file to read, not a leftover of an earlier unpacking.
    const std::wstring self = win::NormalizePath(file);
    for (const std::wstring& leftover :
         win::RecursiveFindFile(folder, glo::Optional_t<std::wstring>(L".kml"), 1, win::SystemFolderNameIgnores())) {
      if (win::NormalizePath(leftover) != self) win::RemoveFile(leftover);
    }
  }
  std::wstring extension = base::file::Path_t(file).Extension();
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  if (extension != L".kmz") return std::wstring();
  win::CreateDirectoryEx(folder);
  zip::UnzipFile_t(file).Unzip(folder);
  std::wstring result;
  for (win::FoundFile_t entry(folder + L"*"); entry.IsValid(); ++entry) {
    if (entry.IsDirectory()) continue;
    std::wstring entryExtension = base::file::Path_t(entry.Name()).Extension();
    for (wchar_t& c : entryExtension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (entryExtension == L".kml") result = folder + entry.Name();
  }
  return result;
}

}  // namespace kml

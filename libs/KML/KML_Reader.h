// Reading KML files of any KML 2.x version into a KML document: the file is upgraded to
// KML 2.2 and reduced to what the program reads by two style sheets, parsed with
// validation, and its network links are followed. Also the unpacking of KMZ archives.
//
// Network links come from outside (cameras, devices, adventures), so they are followed
// within bounds: only http and https addresses are fetched, and only when the caller
// allows it (SetNetworkLinkPermission), through the program's HTTP transport (TLS
// verified, redirects bounded); a download that brings no data for 30 seconds or grows
// beyond 256 MiB fails and keeps nothing; within one read a link already followed is not
// fetched again, and links nested more than 5 deep are not fetched. Each link not taken
// adds the link warning. A linked file and its unpacked archive live in private temporary
// folders that go once the link is read, so what a link brings stays only in the reading
// document's folder "files".
#pragma once

#include <functional>
#include <string>

#include "GLO_AutoPtr.h"
#include "KML_Document.h"
#include "XML_String.h"

namespace kml {

// The document of a KML file; empty when the file is not KML 2.2 after the upgrade.
// `networkLinkFolder` is the folder whose "files" folder receives the "files" of linked
// documents. Throws InvalidKmlFile_t (after logging "Error reading file <path>: <text>")
// with the parser's text when the reduced file does not parse or validate; a failed style
// sheet passes on as glo::XsltException_t. Network links never make the read fail.
glo::AutoPtr<DocumentIntf_t> ReadDocument(const std::wstring& path, const std::wstring& networkLinkFolder);

// The two halves of ReadDocument, for a caller that needs the upgraded file itself too:
// the file upgraded to KML 2.2 into `upgraded` (InvalidKmlFile_t when it does not parse),
// and the read of such an upgraded file, `path` naming the original.
void UpgradeDocument(const std::wstring& path, const std::wstring& upgraded);
glo::AutoPtr<DocumentIntf_t> ReadUpgradedDocument(const std::wstring& path, const std::wstring& upgraded,
                                                  const std::wstring& networkLinkFolder);

// Fetches the URL (http or https only; the text is taken as an absolute URL) into the
// destination file, replacing it. Throws kml::Exception_t when nothing usable arrives.
void DownloadFile(const std::wstring& url, const std::wstring& destination);

// Deletes the ".kml" files lying directly in the destination folder (but not the file
// itself, when it lies there); then, when the file is a ".kmz" archive, unpacks it there
// (the folder made first) and gives the full path of the last ".kml" file the walk of the
// folder's top level meets. Empty otherwise. The archive's errors pass on.
std::wstring UnzipKmz(const std::wstring& file, const std::wstring& destinationFolder);

// How network links are fetched and how far they are followed.
struct NetworkLinkLimits_t {
  unsigned maxDepth = 5;
  unsigned long long maxBytes = 256ull << 20;
  unsigned stallSeconds = 30;
};
const NetworkLinkLimits_t& NetworkLinkLimits();
void SetNetworkLinkLimits(const NetworkLinkLimits_t& limits);

// Whether the links of the document being read may be fetched: asked at most once per
// read of a top-level file, with its path and the first link that needs it; the answer
// holds for the rest of that read. Without a function set, no link is fetched.
using NetworkLinkPermission_t = std::function<bool(const std::wstring& documentPath, const std::wstring& url)>;
void SetNetworkLinkPermission(NetworkLinkPermission_t permission);

// What fetches a link: DownloadFile unless replaced (tests and fuzzing answer links
// without a network); an empty function restores DownloadFile.
using Downloader_t = std::function<void(const std::wstring& url, const std::wstring& destination)>;
void SetDownloader(Downloader_t downloader);

}  // namespace kml

/*
 * Converts ground overlays between their KML form and the database form, and writes them to a KML
 * file. The list mGroundOverlays is the link between the steps: a constructor or
 * GetKmlGroundOverlay fills it, and BuildKmlGroundOverlay and Write read it. Building also sorts
 * the images into files beside the KML file, which it collects for the caller, and images to be
 * fetched, for which it sets a path in a remote folder. Write depends on mFilePath, because it
 * reads back the skeleton it has just written before adding the overlays.
 */
#include "KML_Document.h"

#include <xercesc/dom/DOM.hpp>

#include <fstream>

#include "BASE_Path.h"
#include "KML_Namespaces.h"
#include "NET_Url.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "XML_DomDocument.h"
#include "XML_IStream.h"
#include "XML_OStream.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"
#include "XML_Writer.h"

namespace kml {

DocumentIntf_t::~DocumentIntf_t() = default;

namespace kml_document {

template <class T>
glo::Optional_t<T> Opt(const std::optional<T>& value) {
  // An empty optional becomes an unknown value and not a default one, so an element missing from
  // the KML stays distinguishable from one that is 0 or blank.
  return value ? glo::Optional_t<T>(*value) : glo::Optional_t<T>();
}
template <class T, class U>
glo::Optional_t<T> OptAs(const std::optional<U>& value) {
  return value ? glo::Optional_t<T>(static_cast<T>(*value)) : glo::Optional_t<T>();
}
template <class T>
std::optional<T> Std(const glo::Optional_t<T>& value) {
  return value.IsKnown() ? std::optional<T>(value.Value()) : std::nullopt;
}

// The position of a name is its enum value: GetKmlGroundOverlay indexes these arrays with the
// stored mode, and BuildKmlGroundOverlay casts the index found back to the enum. Reordering the
// names would change the meaning of stored modes.
const wchar_t* const kRefreshModes[] = {L"onChange", L"onInterval", L"onExpire"};
const wchar_t* const kAltitudeModes[] = {L"clampToGround", L"relativeToGround", L"absolute"};

template <size_t N>
glo::Optional_t<uint32_t> IndexOf(const std::optional<std::wstring>& text, const wchar_t* const (&names)[N]) {
  // The match is exact, including case: "onInterval" gives 1. A missing text and one that is not
  // in the list both give an unknown value.
  if (!text) return {};
  for (uint32_t i = 0; i < N; ++i) {
    if (*text == names[i]) return glo::Optional_t<uint32_t>(i);
  }
  return {};
}

// A link that can only name a file of the KML file's own folder: not absolute, no "..".
bool IsLocalLink(const std::wstring& href) {
  // Separators are unified first, so that "..\a.png" is recognised as leaving the folder just as
  // "../a.png" is.
  const std::wstring path = win::BackslashFreePath(href);
  if (path.empty() || path[0] == L'/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = path.find(L'/', start);
    // Whole parts are compared: "img/../a.png" is refused, while "a..b.png" is a plain name and
    // passes. After a trailing "/" the last part is empty, and the search then ends the loop.
    const std::wstring part = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (part == L"..") return false;
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return true;
}

bool IsRegularFile(const std::wstring& path) {
  try {
    // A folder can exist under the name as well, and it is no image. A failing check counts as no
    // file, so one bad link does not stop the whole import.
    return win::FileExists(path) && !win::DirectoryExists(path);
  } catch (...) {
    return false;
  }
}

// The root element is empty; Write parses this text and appends the overlays beneath that root.
const char kEmptyDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Document xmlns=\"http://www.opengis.net/kml/2.2\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.opengis.net/kml/2.2 http://schemas.opengis.net/kml/2.2.0/ogckml22.xsd\"/>\n";

}  // namespace kml_document

Document2x_t::Document2x_t() : mName(win::ResourceString(L"kml", L"IDS_KML_DEFAULT_DOC_NAME", __FILE__, __LINE__)) {}

Document2x_t::Document2x_t(const std::wstring& path, const std::vector<kml22::Document_t>& documents,
                           const std::vector<kml22::GroundOverlay_t>& overlays)
    : mGroundOverlays(overlays), mFilePath(path) {
  bool named = false;
  // The first document that has a name decides; later names are ignored.
  for (const kml22::Document_t& document : documents) {
    if (document.name) {
      mName = *document.name;
      named = true;
      break;
    }
  }
  if (!named) {
    mName = path.empty() ? win::ResourceString(L"kml", L"IDS_KML_DEFAULT_DOC_NAME", __FILE__, __LINE__)
                         : base::file::Path_t(path).BaseName();
  }
  // Done last, so that it covers a name from a document, from the path and from the resources
  // alike.
  mName = win::RemoveInvalidFilenameCharacters(mName);
}

void Document2x_t::AddWarnings(const std::vector<std::wstring>& warnings) {
  mWarnings.insert(mWarnings.end(), warnings.begin(), warnings.end());
}

void Document2x_t::GetKmlGroundOverlay(const std::wstring& baseFolder, const GroundOverlayMap_t& overlays) {
  using namespace kml_document;
  // The new list is built aside and moved in at the end. It replaces the earlier overlays, and an
  // exception on the way leaves those as they were.
  std::vector<kml22::GroundOverlay_t> elements;
  for (const auto& [key, overlay] : overlays) {
    kml22::GroundOverlay_t e;
    e.name = Std(overlay.Name());
    e.visibility = overlay.Visibility();
    e.open = Std(overlay.Open());
    e.address = Std(overlay.Address());
    e.phoneNumber = Std(overlay.PhoneNumber());
    e.snippet = Std(overlay.Snippet());
    e.description = Std(overlay.Description());
    e.drawOrder = Std(overlay.DrawOrder());
    if (overlay.Icon().IsKnown()) {
      const gdb::KmlGroundOverlay_t::Icon_t& icon = overlay.Icon().Value();
      kml22::Link_t link;
      const std::wstring& imagePath = overlay.ImagePath();
      if (!imagePath.empty()) {
        // Makes the link relative to the base folder: with "/data" as base, "/data/img/a.png"
        // becomes "img/a.png". An image path that does not contain the base folder is written in
        // full. The overlay's image path takes precedence over the link stored in its icon.
        const std::wstring marker = baseFolder + L"/";
        const size_t at = imagePath.find(marker);
        link.href = at == std::wstring::npos ? imagePath : imagePath.substr(at + marker.size());
      } else if (icon.Href().IsKnown()) {
        link.href = icon.Href().Value();
      }
      if (icon.RefreshMode().IsKnown()) {
        const uint32_t mode = icon.RefreshMode().Value();
        // A stored mode outside the three names is written as the first one, which keeps the index
        // within the array.
        link.refreshMode = kRefreshModes[mode < 3 ? mode : 0];
      }
      if (icon.ViewRefreshTime().IsKnown()) link.refreshInterval = icon.ViewRefreshTime().Value();
      if (icon.ViewBoundScale().IsKnown()) link.viewBoundScale = icon.ViewBoundScale().Value();
      link.viewFormat = Std(icon.ViewFormat());
      link.httpQuery = Std(icon.HttpQuery());
      e.icon = link;
    }
    e.altitude = Std(overlay.Altitude());
    if (overlay.AltitudeMode().IsKnown()) {
      const uint32_t mode = overlay.AltitudeMode().Value();
      e.altitudeMode = kAltitudeModes[mode < 3 ? mode : 0];
    }
    if (overlay.LatLonBox().IsKnown()) {
      const gdb::KmlGroundOverlay_t::DegreesBox_t& box = overlay.LatLonBox().Value();
      e.latLonBox = kml22::LatLonBox_t{Std(box.North()), Std(box.South()), Std(box.East()), Std(box.West()),
                                       Std(box.Rotation())};
    }
    elements.push_back(std::move(e));
  }
  mGroundOverlays = std::move(elements);
}

void Document2x_t::BuildKmlGroundOverlay(std::vector<gdb::KmlGroundOverlay_t>& overlays,
                                         std::set<std::wstring>& images, const std::wstring& kmlPath,
                                         const std::wstring& remoteFolder) const {
  using namespace kml_document;
  using Overlay_t = gdb::KmlGroundOverlay_t;
  const std::wstring kmlFolder = base::file::Path_t(kmlPath).Folder();
  for (const kml22::GroundOverlay_t& e : mGroundOverlays) {
    // The look-at and the box are passed as unknown here; the box is set further down, after its
    // position has been worked out.
    Overlay_t overlay(Opt(e.name), Opt(e.visibility), Opt(e.open), Opt(e.address), Opt(e.phoneNumber),
                      Opt(e.snippet), Opt(e.description), glo::Optional_t<Overlay_t::LookAtType_t>(),
                      Opt(e.styleUrl), glo::Optional_t<uint32_t>(), OptAs<int32_t>(e.drawOrder),
                      glo::Optional_t<Overlay_t::DegreesBox_t>());
    overlay.FilePath(kmlPath);
    if (e.icon) {
      const kml22::Link_t& link = *e.icon;
      glo::Optional_t<Overlay_t::Icon_t::RefreshMode_t> mode;
      const glo::Optional_t<uint32_t> modeIndex = IndexOf(link.refreshMode, kRefreshModes);
      if (modeIndex.IsKnown()) mode = static_cast<Overlay_t::Icon_t::RefreshMode_t>(modeIndex.Value());
      glo::Optional_t<std::wstring> iconHref = Opt(link.href);
      if (link.href) {
        const std::wstring& href = *link.href;
        // The link is resolved against the KML file's folder. The result is used only if the link
        // is local and names an existing file.
        const std::wstring candidate = win::NormalizePath(kmlFolder + L"/" + href);
        if (IsLocalLink(href) && IsRegularFile(candidate)) {
          // A set, so an image shared by several overlays is listed once.
          images.insert(candidate);
          // The overlay finds its image through the link: one written with backslashes (as
          // on Windows) names the file found only with its separators made "/".
          iconHref = glo::Optional_t<std::wstring>(win::BackslashFreePath(href));
        } else {
          // Not a file beside the KML file: an image to fetch from a URL with a host, or
          // nothing usable at all.
          std::wstring host, folder, file;
          // This leaves out the whole overlay, not just its icon. An overlay with no icon, or with
          // an icon that has no link, does not come here and is kept.
          if (!net::CrackUrl(href, host, folder, file) || host.empty()) continue;
          const std::wstring name = win::RemoveInvalidFilenameCharacters(file);
          if (name.empty()) continue;
          // The file part of the URL names the image in the remote folder: "a.png" gives
          // remoteFolder + "/a.png". Two URLs ending in the same file name therefore get the same
          // path.
          overlay.ImagePath(remoteFolder + L"/" + name, true, true);
        }
      }
      const Overlay_t::Icon_t icon(iconHref, mode, OptAs<float>(link.viewRefreshTime),
                                   OptAs<float>(link.viewBoundScale), Opt(link.viewFormat), Opt(link.httpQuery));
      try {
        overlay.Icon(glo::Optional_t<Overlay_t::Icon_t>(icon));
      } catch (const gdb::InvalidOverlay_t&) {
        // The icon is set; its image cannot be located, which is reported where it is used.
      }
    }
    overlay.Altitude(Opt(e.altitude));
    const glo::Optional_t<uint32_t> altitudeMode = IndexOf(e.altitudeMode, kAltitudeModes);
    // A mode text that is missing or not recognised leaves the overlay's altitude mode unset.
    if (altitudeMode.IsKnown()) {
      overlay.AltitudeMode(glo::Optional_t<Overlay_t::AltitudeMode_t>(
          static_cast<Overlay_t::AltitudeMode_t>(altitudeMode.Value())));
    }
    if (e.latLonBox) {
      const kml22::LatLonBox_t& b = *e.latLonBox;
      Overlay_t::DegreesBox_t box(Opt(b.north), Opt(b.south), Opt(b.east), Opt(b.west), Opt(b.rotation));
      // Has to follow the filling of the box and precede the hand-over below, which passes the box
      // on in its present state.
      box.UpdatePosition();
      overlay.LatLonBox(glo::Optional_t<Overlay_t::DegreesBox_t>(box));
    }
    // Results are appended; whatever the caller's list already holds stays in front.
    overlays.push_back(overlay);
  }
}

void Document2x_t::Write(std::ofstream& out) {
  using namespace kml_document;
  // With nothing to write, the stream is left open and untouched.
  if (Empty()) return;
  out << kEmptyDocument;
  // Closing flushes the skeleton to disk, so the parser below sees all of it. The stream has to be
  // open on mFilePath, since that is the file read back. A failed write or close shows in the
  // stream's state and ends the method.
  out.close();
  if (!out) return;
  xml::IFileStream_t input(mFilePath, xml::NamespaceMap_t());
  xml::Reader_t reader(input.InputSource(), SupportedNamespaces());
  xml::DomDocument_t& document = reader.Document();
  xercesc::DOMElement* root = document.RootElement().Get();
  for (const kml22::GroundOverlay_t& overlay : mGroundOverlays) {
    xercesc::DOMElement* element =
        document.Get()->createElementNS(gckml22Namespace.c_str(), u"GroundOverlay");
    // The element belongs to the DOM document, which frees it; nothing is deleted here.
    root->appendChild(element);
    kml22::Serialize(*element, overlay);
  }
  // The same file is opened again for output, after the skeleton has been parsed into memory, and
  // the completed document takes its place.
  xml::OFileStream_t output(mFilePath);
  xml::Writer_t().Write(output, document);
}

}  // namespace kml

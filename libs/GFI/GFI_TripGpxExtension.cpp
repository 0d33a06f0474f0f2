#include "GFI_TripGpxExtension.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/dom/impl/DOMElementImpl.hpp>
#include <xercesc/dom/impl/DOMParentNode.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "GDB_Database.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "GFI_AppDatabase.h"
#include "GFI_Database.h"
#include "GFI_Identifiers.h"
#include "GFI_Items.h"
#include "FND_MainThreadCall.h"
#include "XML_String.h"

namespace gfi {

wchar_t const* const gcTripMetaDataNamespace = L"http://www.talvex.com/xmlschemas/TripMetaDataExtensions/v1";

namespace gfi_trip_gpx_extension {

// The trip name of the day: its own, else (a day of a hub or travel-day folder inside a
// trip folder) the trip folder's, which the day then keeps.
gdb::Name_t TripNameOf(Database_t& db, int list, TripDayList_t const& day) {
  if (!day.TripName().Str().empty()) return day.TripName();
  const int parent = day.Parent();
  if (parent == gcAllData) return day.TripName();
  Folder_t const& folder = db.GetFolder(parent);
  if (folder.Type() != Folder_t::HubFolder && folder.Type() != Folder_t::TravelDayFolder) return day.TripName();
  if (folder.Parent() == gcAllData) return day.TripName();
  Folder_t const& trip = db.GetFolder(folder.Parent());
  if (trip.Type() != Folder_t::TripFolder) return day.TripName();
  const gdb::Name_t name = trip.Name();
  db.UpdateTripDayListTripName(list, name);
  db.GeoDatabase().transaction_complete();
  return name;
}

// The texts of one trip day's document, in the parser library's text form.
struct DayTexts_t {
  xml::XercesString_t tripName;
  xml::XercesString_t date;  // empty for an undated day
  bool dated = false;
  char16_t number[16] = {};
};

DayTexts_t TextsOf(gdb::Name_t const& tripName, glo::Optional_t<glo::Time_t> const& date, std::uint32_t dayNumber) {
  DayTexts_t texts;
  texts.tripName = xml::WideToXerces(tripName.Str());
  texts.dated = date.IsKnown();
  if (texts.dated) texts.date = xml::WideToXerces(date.Value().StrUtc());
  // The day number's decimal digits, written straight as the parser library's text.
  char16_t digits[16];
  char16_t* first = digits + 15;
  *first = 0;
  do {
    *--first = static_cast<char16_t>(u'0' + dayNumber % 10);
    dayNumber /= 10;
  } while (dayNumber != 0);
  std::copy(first, digits + 16, texts.number);
  return texts;
}

// What every document of one call shares: the implementation that makes documents and the
// namespace in the parser library's text form, looked up and converted once.
class DocumentMaker_t {
 public:
  xercesc::DOMDocument* Make(DayTexts_t const& texts) const {
    xercesc::DOMDocument* document = mImplementation->createDocument(mNs.c_str(), u"tmd:TripMetaData", nullptr);
    try {
      xercesc::DOMElement* root = document->getDocumentElement();
      root->setAttributeNS(xercesc::XMLUni::fgXMLNSURIName, u"xmlns:tmd", mNs.c_str());
      AppendText(*document, *root, u"tmd:TripName", texts.tripName.c_str());
      if (texts.dated) AppendText(*document, *root, u"tmd:Date", texts.date.c_str());
      AppendText(*document, *root, u"tmd:DayNumber", texts.number);
    } catch (...) {
      document->release();
      throw;
    }
    return document;
  }

 private:
  // New nodes of this document join their parents through the library's fast append,
  // the one its own parser builds documents with: a fresh element or text of the same
  // document, of a kind the parent takes and owned by no parent yet, is all it assumes,
  // and it skips the checked insertion's ancestry and ownership questions. Every element
  // the document makes is the library's element implementation, whose child list is
  // reached directly rather than through a run-time cast per insertion.
  void AppendText(xercesc::DOMDocument& document, xercesc::DOMElement& parent, char16_t const* name,
                  XMLCh const* text) const {
    xercesc::DOMElement* element = document.createElementNS(mNs.c_str(), name);
    ChildrenOf(*element).appendChildFast(document.createTextNode(text));
    ChildrenOf(parent).appendChildFast(element);
  }

  static xercesc::DOMParentNode& ChildrenOf(xercesc::DOMElement& element) {
    return static_cast<xercesc::DOMElementImpl&>(element).fParent;
  }

  xercesc::DOMImplementation* mImplementation = xercesc::DOMImplementationRegistry::getDOMImplementation(u"Core");
  xml::XercesString_t mNs = xml::WideToXerces(gcTripMetaDataNamespace);
};

void CollectTripExtensions(gdb::Database_t const& database, TripExtensions_t& extensions) {
  Database_t& db = AppDatabase();
  // Each route a trip day holds and the lowest such day, gathered once: the days come
  // lowest id first, so the first day to claim a route keeps it.
  std::map<gdb::RouteId_t, int> held;
  std::set<gdb::RouteId_t> routes;
  std::set<gdb::WaypointId_t> waypoints;
  std::set<gdb::TrackId_t> tracks;
  std::set<gdb::KmlOverlayDataId_t> kmlOverlays;
  std::set<gdb::JnxOverlayDataId_t> jnxOverlays;
  for (int list : db.FindListsOfType(List_t::TripDayList)) {
    db.GetListContents(list, routes, waypoints, tracks, kmlOverlays, jnxOverlays);
    for (gdb::RouteId_t const& key : routes) held.emplace(key, list);
  }
  if (held.empty()) return;
  const DocumentMaker_t maker;
  // The texts of each day, made when its first route is found (a day usually holds
  // several routes); a day that is no trip day gets none.
  std::map<int, std::optional<DayTexts_t>> days;
  // The held routes in key order, the database's own order: each one the database has
  // gets its day's document, under the database's key.
  for (auto const& [key, list] : held) {
    const auto route = database.rte_find(key);
    if (route == database.rte_end()) continue;
    auto [day, added] = days.try_emplace(list);
    if (added) {
      if (auto const* trip = dynamic_cast<TripDayList_t const*>(&db.GetList(list))) {
        const std::uint32_t number = trip->DayNumber();
        const glo::Optional_t<glo::Time_t> date = trip->Date();
        day->second = TextsOf(TripNameOf(db, list, *trip), date, number);
      }
    }
    if (!day->second) continue;
    xercesc::DOMDocument* document = maker.Make(*day->second);
    try {
      extensions.emplace((*route).first, document);
    } catch (...) {
      document->release();
      throw;
    }
  }
}

}  // namespace gfi_trip_gpx_extension

void GetTripExtensions(gdb::Database_t const& database, TripExtensions_t& extensions) {
  // The data store lives on the main thread: a writer on another thread (a device's) has
  // the work done there and waits for it.
  fnd::CallOnMainThreadAndWait(
      [&database, &extensions] { gfi_trip_gpx_extension::CollectTripExtensions(database, extensions); });
}

}  // namespace gfi

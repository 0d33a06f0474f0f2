#include "GFI_TripGpxExtension.h"

#include <set>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "GDB_Database.h"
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

void AppendText(xercesc::DOMDocument& document, xercesc::DOMElement& parent, xml::XercesString_t const& ns,
                char16_t const* name, std::wstring const& text) {
  xercesc::DOMElement* element = document.createElementNS(ns.c_str(), name);
  element->appendChild(document.createTextNode(xml::WideToXerces(text).c_str()));
  parent.appendChild(element);
}

xercesc::DOMDocument* MakeDocument(std::wstring const& tripName, glo::Optional_t<glo::Time_t> const& date,
                                   std::uint32_t dayNumber) {
  const xml::XercesString_t ns = xml::WideToXerces(gcTripMetaDataNamespace);
  xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(u"Core");
  xercesc::DOMDocument* document = implementation->createDocument(ns.c_str(), u"tmd:TripMetaData", nullptr);
  xercesc::DOMElement* root = document->getDocumentElement();
  root->setAttributeNS(xercesc::XMLUni::fgXMLNSURIName, u"xmlns:tmd", ns.c_str());
  AppendText(*document, *root, ns, u"tmd:TripName", tripName);
  if (date.IsKnown()) AppendText(*document, *root, ns, u"tmd:Date", date.Value().StrUtc());
  AppendText(*document, *root, ns, u"tmd:DayNumber", std::to_wstring(dayNumber));
  return document;
}

}  // namespace gfi_trip_gpx_extension

namespace gfi_trip_gpx_extension {

void CollectTripExtensions(gdb::Database_t const& database, TripExtensions_t& extensions) {
  Database_t& db = AppDatabase();
  // The trip days are gathered once: the lowest id first, as the lookup walks them.
  const std::set<int> days = db.FindListsOfType(List_t::TripDayList);
  for (auto route = database.rte_begin(); route != database.rte_end(); ++route) {
    gdb::RouteId_t const& key = (*route).first;
    // The lists that hold the route, lowest id first: the first trip day among them is
    // the lowest trip day that holds it.
    std::set<int> holding;
    db.GetListsWithRteId(key, holding);
    for (int list : holding) {
      if (days.count(list) == 0) continue;
      auto const* day = dynamic_cast<TripDayList_t const*>(&db.GetList(list));
      if (day == nullptr) break;
      const std::uint32_t number = day->DayNumber();
      const glo::Optional_t<glo::Time_t> date = day->Date();
      const gdb::Name_t name = TripNameOf(db, list, *day);
      extensions.emplace(key, MakeDocument(name.Str(), date, number));
      break;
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

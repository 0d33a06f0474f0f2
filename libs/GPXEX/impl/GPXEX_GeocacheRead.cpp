/*
 * Turns the geocache and OpenCaching elements of a waypoint into its geocache data.
 * FindCacheExtension supplies the typed cache element, AddCacheExtToWpt builds fresh data from it,
 * and AddOpenCachingExtToWpt then refines a copy of that data. The order matters: the second step
 * needs data to exist, and running the first step afterwards would discard the ratings and tags.
 * Both steps look through the waypoint's links to set the OpenCaching mark and store their result
 * in one call at the end.
 */
#include "impl/GPXEX_GeocacheRead.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GDB_GeocacheData.h"
#include "GDB_Waypoint.h"
#include "GEO_Position.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"
#include "XML_String.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

namespace gpxex_geocacheread {

// Links of caches listed by the OpenCaching service name its site.
const wchar_t* const kOpenCachingDomain = L"opencaching.com";

// A rating text as a number: the number a stream reads from its start (what follows is
// ignored), 0 when it reads none.
float Rating(const std::wstring& text) {
  // The classic locale fixes the point as decimal separator whatever the global locale is, so
  // "3.5/5" gives 3.5.
  std::wistringstream in(text);
  in.imbue(std::locale::classic());
  float value = 0;
  in >> value;
  // A number too large for a float also sets the fail state, after the stream has stored the
  // largest float; returning 0 here keeps that value out of the data.
  if (in.fail()) return 0;
  return value;
}

// A coordinate text as degrees: the leading number of the UTF-8 text, 0 when there is
// none.
double LeadingNumber(const std::wstring& text) {
  std::istringstream in(base::string::ToUtf8(text));
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  if (in.fail()) return 0;
  return value;
}

// Both comparisons that use this have a lower-case right-hand side, so they ignore the case of the
// file's text.
std::wstring Lower(const std::wstring& text) { return glo::tolowerstr(text, win::SystemEncoding()); }

// Sets the OpenCaching mark when a link of the waypoint names the service's site.
void MarkOpenCaching(const gdb::Waypoint_t& waypoint, gdb::GeocacheData_t& data) {
  for (const std::wstring& link : waypoint.Links().Links()) {
    if (Lower(link).find(kOpenCachingDomain) != std::wstring::npos) {
      data.IsOpenCaching(true);
      return;
    }
  }
}

// The writer's "True" is accepted as well as "true"; other texts, "1" and "yes" among them, count
// as false.
bool IsTrue(const std::wstring& text) { return Lower(text) == L"true"; }

// Whether the element of the geocache namespace holds a text value.
bool IsTextValue(const xercesc::DOMElement& element) {
  // Containers such as logs, log, travelbugs and travelbug are not listed, so that
  // FlattenTextValues descends into them instead of reducing them to text. A name added here loses
  // its child elements when a cache is read the lenient way.
  static const char16_t* const scNames[] = {
      u"name",    u"placed_by", u"owner",         u"type",          u"container",        u"attribute",
      u"difficulty", u"terrain", u"country",      u"state",         u"short_description", u"long_description",
      u"encoded_hints", u"date", u"finder",       u"text",
  };
  const XMLCh* ns = element.getNamespaceURI();
  if (ns == nullptr || gcGpxGc10Namespace != ns) return false;
  const XMLCh* local = element.getLocalName();
  if (local == nullptr) return false;
  for (const char16_t* name : scNames) {
    if (xml::XercesString_t(name) == local) return true;
  }
  return false;
}

// Replaces the content of every text value that holds elements by the text it contains.
void FlattenTextValues(xercesc::DOMElement& element) {
  for (xercesc::DOMElement* child = element.getFirstElementChild(); child != nullptr;) {
    xercesc::DOMElement* next = child->getNextElementSibling();
    if (IsTextValue(*child)) {
      if (child->getFirstElementChild() != nullptr) {
        // The text is copied out before the content is replaced. A long_description holding <p>Hi
        // <b>all</b></p> ends up with the plain text "Hi all".
        const xml::XercesString_t text(child->getTextContent());
        child->setTextContent(text.c_str());
      }
    } else {
      FlattenTextValues(*child);
    }
    child = next;
  }
}

}  // namespace gpxex_geocacheread

glo::AutoPtr<gpxgc10::cache> FindCacheExtension(const xsd::cxx::tree::element_sequence& elements) {
  // The elements are first tried as they stand. Flattening starts only when none of them parses,
  // so a later well-formed cache element wins over an earlier one that needs repair.
  glo::AutoPtr<gpxgc10::cache> cache = FindExtension<gpxgc10::cache>(elements, gcGpxGc10Namespace, gcCacheExtName);
  if (cache.get() != nullptr) return cache;
  for (const xercesc::DOMElement& element : elements) {
    if (!ExtensionMatches(element, gcGpxGc10Namespace, gcCacheExtName)) continue;
    // A copy outside the tree, released when read.
    auto* copy = static_cast<xercesc::DOMElement*>(element.cloneNode(true));
    // Both handlers fall through to the release below, so the copy is freed whether or not the
    // parse succeeds, and a failure moves on to the next matching element.
    try {
      gpxex_geocacheread::FlattenTextValues(*copy);
      cache.reset(new gpxgc10::cache(*copy));
    } catch (const xsd::cxx::tree::exception<wchar_t>&) {
    } catch (const xercesc::DOMException&) {
    }
    copy->release();
    if (cache.get() != nullptr) return cache;
  }
  return cache;
}

void AddCacheExtToWpt(gdb::Waypoint_t& waypoint, const gpxgc10::cache& cache) {
  namespace gc = gpxex_geocacheread;
  // Values are collected in a local object, so an exception on the way leaves the waypoint's
  // earlier data in place. Elements missing from the file keep the defaults of a new object.
  gdb::GeocacheData_t data;
  if (cache.name()) data.Name(*cache.name());
  if (cache.placed_by()) data.PlacedBy(*cache.placed_by());
  for (const gpxgc10::person_t& owner : cache.owner()) {
    gdb::GeocacheData_t::Person_t person;
    person.name = owner;
    if (owner.id()) person.id = *owner.id();
    data.AddOwner(person);
  }
  if (cache.type()) data.Type(*cache.type());
  if (cache.container()) data.Container(*cache.container());
  if (cache.difficulty()) data.Difficulty(gc::Rating(*cache.difficulty()));
  if (cache.terrain()) data.Terrain(gc::Rating(*cache.terrain()));
  if (cache.country()) data.Country(*cache.country());
  if (cache.state()) data.State(*cache.state());
  for (const gpxgc10::description_t& description : cache.short_description()) {
    // A description without an html attribute is taken as plain text.
    data.AddShortDescription({description, description.html() && gc::IsTrue(*description.html())});
  }
  for (const gpxgc10::description_t& description : cache.long_description()) {
    data.AddLongDescription({description, description.html() && gc::IsTrue(*description.html())});
  }
  if (cache.encoded_hints()) data.EncodedHints(*cache.encoded_hints());
  for (const gpxgc10::logs_t& logs : cache.logs()) {
    for (const gpxgc10::log_t& entry : logs.log()) {
      gdb::GeocacheData_t::Log_t log;
      if (entry.date()) log.date = *entry.date();
      if (entry.type()) log.type = *entry.type();
      for (const gpxgc10::person_t& finder : entry.finder()) {
        // The braces give the id first and then the name, which is the text of the finder element
        // itself. A missing id becomes an empty string.
        log.AddFinder({finder.id() ? std::wstring(*finder.id()) : std::wstring(), finder});
      }
      for (const gpxgc10::text_t& text : entry.text()) {
        log.AddText({text, text.encoded() ? std::wstring(*text.encoded()) : std::wstring()});
      }
      for (const gpxgc10::log_wpt_t& wpt : entry.log_wpt()) {
        // A log waypoint needs both attributes. One whose text does not start with a number still
        // counts, as 0 degrees, while a latitude of "95" drops the point.
        if (!wpt.lat() || !wpt.lon()) continue;
        const double lat = gc::LeadingNumber(*wpt.lat());
        const double lon = gc::LeadingNumber(*wpt.lon());
        // A position beyond a pole, or one that is no finite number, is left out rather
        // than costing the whole file.
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90) continue;
        geo::Position_t position;
        position.LatDegrees(lat);
        position.LonDegrees(lon);
        log.AddLogWpt(position);
      }
      if (entry.id()) log.id = *entry.id();
      data.AddLog(log);
    }
  }
  // Several travelbugs lists are merged into one, in file order, just as several logs lists are
  // above.
  for (const gpxgc10::travelbugs_t& bugs : cache.travelbugs()) {
    for (const gpxgc10::travelbug_t& bug : bugs.travelbug()) {
      gdb::GeocacheData_t::TravelBug_t travelBug;
      if (bug.name()) travelBug.name = *bug.name();
      if (bug.id()) travelBug.id = *bug.id();
      if (bug.ref()) travelBug.ref = *bug.ref();
      data.AddTravelBug(travelBug);
    }
  }
  if (cache.id()) data.Id(*cache.id());
  if (cache.available()) data.Available(*cache.available());
  if (cache.archived()) data.Archived(*cache.archived());
  gc::MarkOpenCaching(waypoint, data);
  waypoint.GeocacheData(data);
}

void AddOpenCachingExtToWpt(gdb::Waypoint_t& waypoint, const ocx1::opencaching& opencaching) {
  if (!waypoint.GeocacheData().IsKnown()) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Utilities", 671);
  // The change is made on a copy that is set back at the end. Ratings absent from the element keep
  // the values the cache element gave.
  gdb::GeocacheData_t data = waypoint.GeocacheData().Value();
  if (opencaching.ratings()) {
    const ocx1::ratings_t& ratings = *opencaching.ratings();
    if (ratings.awesomeness()) data.Awesomeness(*ratings.awesomeness());
    if (ratings.difficulty()) data.Difficulty(*ratings.difficulty());
    if (ratings.size()) data.Size(*ratings.size());
    if (ratings.terrain()) data.Terrain(*ratings.terrain());
  }
  if (opencaching.tags()) {
    for (const auto& tag : opencaching.tags()->tag()) data.AddTag(tag);
  }
  // This can only set the mark, so one that the copied data already carries stays.
  gpxex_geocacheread::MarkOpenCaching(waypoint, data);
  waypoint.GeocacheData(data);
}

}  // namespace gpxex

// Helpers of the tests of writing a geodata database as GPX 1.1: a database with the
// profile manager installed, track points, the extension elements of a written item by
// namespace and name, child texts, and the written text of a filled document.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Registry.h"
#include "GDB_Trackpoint.h"
#include "GEO_Position.h"
#include "GdbFakeProfileManager.h"
#include "THR_Cancel.h"
#include "XML_String.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxexport {

inline geo::Position_t At(double lat, double lon) {
  geo::Position_t p;
  p.LatDegrees(lat);
  p.LonDegrees(lon);
  return p;
}

inline gdb::Trackpoint_t Point(double lat, double lon, bool newSegment = false) {
  gdb::Trackpoint_t point;
  point.Position = At(lat, lon);
  point.NewSegment = newSegment;
  return point;
}

// The setting "SegmentHandling" for the length of a test, restored afterwards.
class SegmentHandling_t {
 public:
  explicit SegmentHandling_t(int value)
      : mSaved(gdb::Registry().SegmentHandling().TryGet(gdb::SegmentHandling_t(0))) {
    gdb::Registry().SegmentHandling().Set(gdb::SegmentHandling_t(value));
  }
  ~SegmentHandling_t() { gdb::Registry().SegmentHandling().Set(mSaved); }
  SegmentHandling_t(const SegmentHandling_t&) = delete;
  SegmentHandling_t& operator=(const SegmentHandling_t&) = delete;

 private:
  gdb::SegmentHandling_t mSaved;
};

// An empty database and the fake profile manager, installed for the test.
class ExportTest : public ::testing::Test {
 protected:
  ExportTest() : mDatabase(gdb::Name_t(L"Test"), 32), mInstalled(mProfiles) {}

  // Fills a document of the mode from the database.
  gpxex::Document11_t& Fill(gpxex::WriteExtensionMode_t mode = gpxex::eWriteBothExtensions) {
    mDocument.reset(new gpxex::Document11_t(mode));
    const thr::CancelRequestedFunctor_t cancel;
    mDocument->GetFromDatabase(mDatabase, cancel);
    return *mDocument;
  }
  gpx11::gpxType& Tree() { return *mDocument->Tree(); }
  std::string Text() const {
    std::ostringstream out;
    mDocument->WriteFile(out);
    return out.str();
  }

  gdb::Database_t mDatabase;
  gdbtest::FakeProfileManager_t mProfiles;
  gdbtest::FakeProfileManager_t::Installed_t mInstalled;
  glo::AutoPtr<gpxex::Document11_t> mDocument;
};

// The extension elements of an item's "extensions", as (namespace, local name) texts.
template <class Item>
std::vector<std::string> ExtensionNames(const Item& item) {
  std::vector<std::string> names;
  if (!item.extensions()) return names;
  for (const xercesc::DOMElement& element : item.extensions()->any()) {
    names.push_back(base::string::ToUtf8(xml::XercesToWide(element.getLocalName())));
  }
  return names;
}

// The first extension element of the namespace and local name, or null.
template <class Item>
const xercesc::DOMElement* Extension(const Item& item, const xml::XercesString_t& ns, const char16_t* name) {
  if (!item.extensions()) return nullptr;
  for (const xercesc::DOMElement& element : item.extensions()->any()) {
    if (gpxex::ExtensionMatches(element, ns, name)) return &element;
  }
  return nullptr;
}
// The element belongs to the item's extensions: a temporary item would leave it dangling.
template <class Item>
const xercesc::DOMElement* Extension(const Item&& item, const xml::XercesString_t& ns, const char16_t* name) = delete;

// The local names of the element's child elements, in order.
inline std::vector<std::string> ChildNames(const xercesc::DOMElement& element) {
  std::vector<std::string> names;
  for (const xercesc::DOMElement* child = element.getFirstElementChild(); child != nullptr;
       child = child->getNextElementSibling()) {
    names.push_back(base::string::ToUtf8(xml::XercesToWide(child->getLocalName())));
  }
  return names;
}

// The text of the first child element of the local name; "<none>" when there is none.
inline std::string ChildText(const xercesc::DOMElement& element, const char16_t* name) {
  for (const xercesc::DOMElement* child = element.getFirstElementChild(); child != nullptr;
       child = child->getNextElementSibling()) {
    if (std::u16string_view(child->getLocalName()) == name)
      return base::string::ToUtf8(xml::XercesToWide(child->getTextContent()));
  }
  return "<none>";
}

inline std::string Attribute(const xercesc::DOMElement& element, const char16_t* name) {
  if (!element.hasAttribute(name)) return "<none>";
  return base::string::ToUtf8(xml::XercesToWide(element.getAttribute(name)));
}

}  // namespace gpxexport

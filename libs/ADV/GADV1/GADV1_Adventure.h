// Typed bindings of the adventure metadata file (schema "GADV1/TalvexAdventurev1.xsd"):
// one class per complex element type, each read from a DOM node of a validated document
// (a missing required element is a failed assertion), built from values, copied deeply,
// and written back as child elements in the schema's element order. Every child element
// is written in the namespace and with the prefix of the root.
#pragma once

#include <string>

#include "GADV1_LatitudeType_t.h"
#include "GADV1_LongitudeType_t.h"
#include "GADV1_NonZeroToken_t.h"
#include "XML_Element.h"
#include "XML_IStream.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_String.h"
#include "XML_Wildcard.h"
#include "XML_Wildcards.h"

namespace gadv1 {

// The namespace URI of the adventure schema.
extern const xml::XercesString_t gXmlNamespace;
// The schema resource the metadata file reader registers: ("adv", "GADV1/TalvexAdventurev1.xsd").
extern const xml::SchemaResource_t gcSchema;
// The namespace table of an adventure file: the schema, and "Adventure" bound to
// Adventure_t.
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

// Extension elements: kept as read, an unregistered one as a placeholder that writes
// nothing (an adventure file registers no extension).
class Extensions_t : public xml::Element_t {
 public:
  // Gives an Extensions element with nothing in it, which is a different state from an unset
  // OptionalExtensions_t, where the element itself is missing.
  Extensions_t() = default;
  explicit Extensions_t(const xml::Wildcards_t& elements) : mElements(elements) {}
  Extensions_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Wildcards_t mElements;
};

using OptionalExtensions_t = xml::Optional_t<Extensions_t>;

// Has no default constructor, so an item cannot be made without a DataType and a Location, the two
// children the reader also requires.
class Item_t : public xml::Element_t {
 public:
  Item_t(const NonZeroToken_t& dataType, const xml::String_t& location, const OptionalExtensions_t& extensions)
      : DataType(dataType), Location(location), Extensions(extensions) {}
  Item_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  NonZeroToken_t DataType;
  xml::String_t Location;
  OptionalExtensions_t Extensions;
};

class StartPosition_t : public xml::Element_t {
 public:
  // Takes no extensions, unlike the value constructors of the types below, so Extensions starts
  // unset; assign the field afterwards if an element needs them.
  StartPosition_t(const LatitudeType_t& lat, const LongitudeType_t& lon) : Lat(lat), Lon(lon) {}
  StartPosition_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  LatitudeType_t Lat;
  LongitudeType_t Lon;
  OptionalExtensions_t Extensions;
};

// Wraps the list so that two cases stay apart in Adventure_t::Tags: without a Tags element the
// optional is unset, and with an element that has no entries it is set and holds an empty Tag
// vector.
class Tags_t : public xml::Element_t {
 public:
  Tags_t(const xml::Vector_t<xml::String_t>& tag, const OptionalExtensions_t& extensions)
      : Tag(tag), Extensions(extensions) {}
  Tags_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Vector_t<xml::String_t> Tag;
  OptionalExtensions_t Extensions;
};

class Waypoint_t : public xml::Element_t {
 public:
  // The type comes after the extensions here, whereas in the other nested types the extensions are
  // the last argument.
  Waypoint_t(const xml::String_t& id, const xml::UnsignedInt_t& distanceFromOrigin,
             const OptionalExtensions_t& extensions, const xml::Optional_t<xml::String_t>& wptType)
      : ID(id), DistanceFromOrigin(distanceFromOrigin), Extensions(extensions), WptType(wptType) {}
  Waypoint_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t ID;
  // An xs:unsignedInt, so it runs from 0 to 4294967295 and cannot express a place before the
  // origin. Convert signed or fractional distances before storing them.
  xml::UnsignedInt_t DistanceFromOrigin;
  OptionalExtensions_t Extensions;
  // An attribute of the element, without namespace.
  xml::Optional_t<xml::String_t> WptType;
};

// Bound to the element WaypointOrder, not to one called Order: Adventure_t supplies that name both
// when it reads and when it writes.
class Order_t : public xml::Element_t {
 public:
  Order_t(const xml::Vector_t<Waypoint_t>& waypoints, const OptionalExtensions_t& extensions)
      : Waypoints(waypoints), Extensions(extensions) {}
  Order_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Vector_t<Waypoint_t> Waypoints;
  OptionalExtensions_t Extensions;
};

// Both texts are required, so an adventure without a cover is expressed by leaving the whole
// Adventure_t::CoverPhoto optional unset.
class CoverPhoto_t : public xml::Element_t {
 public:
  CoverPhoto_t(const xml::String_t& id, const xml::String_t& fileName, const OptionalExtensions_t& extensions)
      : ID(id), FileName(fileName), Extensions(extensions) {}
  CoverPhoto_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t ID;
  xml::String_t FileName;
  OptionalExtensions_t Extensions;
};

// The form a comment has in the file. The adv::Comment_t declared in ADV_Utilities.h is a
// different class with the same short name, so code that uses both must qualify them.
class Comment_t : public xml::Element_t {
 public:
  Comment_t(const xml::Optional_t<xml::String_t>& reviewer, const xml::Optional_t<xml::DateTime_t>& timeStamp,
            const xml::Optional_t<xml::String_t>& title, const xml::String_t& text,
            const xml::Optional_t<xml::String_t>& url, const OptionalExtensions_t& extensions)
      : Reviewer(reviewer), TimeStamp(timeStamp), Title(title), Text(text), URL(url), Extensions(extensions) {}
  Comment_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Optional_t<xml::String_t> Reviewer;
  xml::Optional_t<xml::DateTime_t> TimeStamp;
  xml::Optional_t<xml::String_t> Title;
  xml::String_t Text;
  xml::Optional_t<xml::String_t> URL;
  OptionalExtensions_t Extensions;
};

// The document's root, and the only type here derived from xml::Wildcard_t, which is what lets the
// factory in Namespaces create it and what holds its namespace, schema location and prefix. It is
// distinct from adv::Adventure_t. The fields are public, so code that assigns to them must itself
// keep to the schema's rules.
class Adventure_t : public xml::Wildcard_t {
 public:
  // From values; the root gets the adventure namespace and the schema location and prefix
  // when given.
  Adventure_t(const xml::String_t& globalId, const xml::Optional_t<xml::String_t>& serverId, const xml::String_t& name,
              const xml::Vector_t<Item_t>& item, const xml::Optional_t<xml::String_t>& author,
              const xml::Optional_t<xml::String_t>& authorDisplayName, const xml::String_t& description,
              const xml::Optional_t<StartPosition_t>& startPosition, const xml::String_t& activity,
              const xml::Optional_t<xml::UnsignedInt_t>& distance, const xml::Optional_t<xml::Decimal_t>& duration,
              const xml::Optional_t<xml::Decimal_t>& ascent, const xml::Optional_t<xml::Decimal_t>& descent,
              const xml::PositiveInteger_t& difficulty, const xml::Optional_t<xml::Float_t>& rating,
              const xml::Optional_t<xml::UnsignedInt_t>& numRatings, const xml::String_t& mainTrackId,
              const xml::Optional_t<Tags_t>& tags, const xml::Optional_t<xml::String_t>& deviceName,
              const xml::Optional_t<Order_t>& waypointOrder, const xml::Optional_t<CoverPhoto_t>& coverPhoto,
              const xml::Vector_t<Comment_t>& comment, const xml::Optional_t<xml::DateTime_t>& datePosted,
              const OptionalExtensions_t& extensions,
              const xml::OptXercesString_t& schemaLocation = xml::OptXercesString_t(),
              const xml::OptXercesString_t& prefix = xml::OptXercesString_t());
  Adventure_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  // Because a destructor is declared, the compiler generates no move operations: moving an
  // Adventure_t copies its fields, including the Item and Comment vectors. Prefer passing it by
  // reference.
  ~Adventure_t() override;

  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t GlobalId;
  // May be unset while GlobalId is required, so code that needs an identifier in every case has to
  // use GlobalId.
  xml::Optional_t<xml::String_t> ServerId;
  xml::String_t Name;
  // Repeats directly under the root without a wrapper element, as Comment does. Having none is an
  // empty vector, as there is no unset state.
  xml::Vector_t<Item_t> Item;
  xml::Optional_t<xml::String_t> Author;
  xml::Optional_t<xml::String_t> AuthorDisplayName;
  xml::String_t Description;
  xml::Optional_t<StartPosition_t> StartPosition;
  xml::String_t Activity;
  xml::Optional_t<xml::UnsignedInt_t> Distance;
  // A plain decimal and not an xs:duration. The type carries no unit, so code that fills it and
  // code that reads it must agree on one; the same holds for Ascent and Descent.
  xml::Optional_t<xml::Decimal_t> Duration;
  xml::Optional_t<xml::Decimal_t> Ascent;
  xml::Optional_t<xml::Decimal_t> Descent;
  // An xs:positiveInteger starts at 1, so 0 cannot stand for an unknown difficulty, and the
  // element may not be left out either.
  xml::PositiveInteger_t Difficulty;
  xml::Optional_t<xml::Float_t> Rating;
  // Optional independently of Rating: a count of 0, a missing count and a missing rating are
  // separate states, and one does not imply another.
  xml::Optional_t<xml::UnsignedInt_t> NumRatings;
  // Held as bare text; nothing in this class ties it to an entry of Item, so code that changes the
  // items has to keep the two consistent.
  xml::String_t MainTrackId;
  xml::Optional_t<Tags_t> Tags;
  xml::Optional_t<xml::String_t> DeviceName;
  xml::Optional_t<Order_t> WaypointOrder;
  xml::Optional_t<CoverPhoto_t> CoverPhoto;
  xml::Vector_t<Comment_t> Comment;
  xml::Optional_t<xml::DateTime_t> DatePosted;
  OptionalExtensions_t Extensions;
};

}  // namespace gadv1

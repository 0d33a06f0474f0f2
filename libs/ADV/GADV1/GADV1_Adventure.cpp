/*
 * Turns the DOM tree of an adventure metadata document into value objects and writes such objects
 * back as child elements. Namespaces ties the root's name to Adventure_t, whose reading
 * constructor fetches its children by name and passes the same stream on to the nested types'
 * constructors. Writing walks the same tree through AttachChildNodes, where an object adds its
 * fields to the element it is given. A nested type does not name its own element; the parent does,
 * while the root answers through LocalName. Element names therefore have to agree between the
 * reading constructor and AttachChildNodes.
 */
#include "GADV1_Adventure.h"

#include "XML_DomElement.h"
#include "XML_Members.h"
#include "XML_Utilities.h"
#include "XML_WildcardFactory.h"

namespace gadv1 {

using xml::AttachMember;
using xml::ReadOptional;
using xml::ReadRequired;
using xml::ReadVector;

// Namespace names are compared character by character, so a change of case or an added slash would
// make the root of an existing file miss the entry that Namespaces registers. The root built from
// values uses this same constant, which keeps written and read files in step. The extern
// declaration in the header gives this const object external linkage; without it the name would be
// local to this source file.
const xml::XercesString_t gXmlNamespace = xml::WideToXerces(L"http://www.talvex.com/xmlschemas/TalvexAdventure/v1");
const xml::SchemaResource_t gcSchema{L"adv", L"GADV1/TalvexAdventurev1.xsd"};

// Builds a new table on each call with the schema the caller passes; gcSchema is not consulted
// here. It reads gXmlNamespace, which is set up during static initialisation, so a static object
// in another source file must not call this from its constructor.
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  xml::NamespaceMap_t map;
  xml::Classes_t& classes = map[gXmlNamespace];
  classes.schema = schema;
  // Only the root is registered, because nested elements are built by their parent's constructor
  // and need no factory. The key must equal what Adventure_t::LocalName returns, or a file written
  // from an Adventure_t would not be bound to this class when read again.
  classes.factories[u"Adventure"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<Adventure_t>());
  return map;
}

// Children are gathered as one list instead of being looked up by name as in the other types,
// since this binding does not know their names.
Extensions_t::Extensions_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : mElements(node, stream) {}

void Extensions_t::AttachChildNodes(xml::DomElement_t& element) const { mElements.MakeWildcardNodes(element); }

// As in the other reading constructors, the helper follows the field's type: ReadRequired for a
// plain value, ReadOptional for an Optional_t, ReadVector for a Vector_t. Making a required child
// optional means changing the field, this call and the value constructor together.
Item_t::Item_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : DataType(ReadRequired<NonZeroToken_t>(node, L"DataType", stream)),
      Location(ReadRequired<xml::String_t>(node, L"Location", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

// The calls follow the schema's element order, so a new child belongs at its schema position and
// not simply at the end.
void Item_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"DataType", DataType);
  AttachMember(element, L"Location", Location);
  AttachMember(element, L"Extensions", Extensions);
}

// Latitude and longitude are required together, so a position is either complete or missing as a
// whole, in which case the parent's optional StartPosition is unset.
StartPosition_t::StartPosition_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Lat(ReadRequired<LatitudeType_t>(node, L"Lat", stream)),
      Lon(ReadRequired<LongitudeType_t>(node, L"Lon", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void StartPosition_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Lat", Lat);
  AttachMember(element, L"Lon", Lon);
  AttachMember(element, L"Extensions", Extensions);
}

Tags_t::Tags_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Tag(ReadVector<xml::String_t>(node, L"Tag", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {
  // Neither child is required, so an element without tags gives an empty list and not a failure.
  // What must exist is the element's own node.
  BASE_ASSERT(node != nullptr);
}

void Tags_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Tag", Tag);
  AttachMember(element, L"Extensions", Extensions);
}

// WptType is the one field here that is not a child element: it is looked up among the node's
// attributes, and the optional is built straight from the result of that lookup.
Waypoint_t::Waypoint_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : ID(ReadRequired<xml::String_t>(node, L"ID", stream)),
      DistanceFromOrigin(ReadRequired<xml::UnsignedInt_t>(node, L"DistanceFromOrigin", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)),
      WptType(xml::FindAttributeByName(node, L"WptType"), stream) {}

void Waypoint_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"ID", ID);
  AttachMember(element, L"DistanceFromOrigin", DistanceFromOrigin);
  AttachMember(element, L"Extensions", Extensions);
  // Value is asked for only when the type is known, so a waypoint without one is written without
  // the attribute and not with an empty one. Attributes have no order in XML, so this line need
  // not keep a place among the child elements.
  if (WptType.IsKnown()) WptType.Value().MakeAttributeNode(element, L"WptType");
}

// Despite the plural name, each Waypoints element is a single waypoint: a WaypointOrder element
// with three Waypoints children gives a vector of three.
Order_t::Order_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Waypoints(ReadVector<Waypoint_t>(node, L"Waypoints", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {
  BASE_ASSERT(node != nullptr);
}

void Order_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Waypoints", Waypoints);
  AttachMember(element, L"Extensions", Extensions);
}

CoverPhoto_t::CoverPhoto_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : ID(ReadRequired<xml::String_t>(node, L"ID", stream)),
      FileName(ReadRequired<xml::String_t>(node, L"FileName", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void CoverPhoto_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"ID", ID);
  AttachMember(element, L"FileName", FileName);
  AttachMember(element, L"Extensions", Extensions);
}

// Text is the only child a comment must have. The reviewer, time, title and URL can each be unset,
// so code that shows a comment has to test them first.
Comment_t::Comment_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Reviewer(ReadOptional<xml::String_t>(node, L"Reviewer", stream)),
      TimeStamp(ReadOptional<xml::DateTime_t>(node, L"TimeStamp", stream)),
      Title(ReadOptional<xml::String_t>(node, L"Title", stream)),
      Text(ReadRequired<xml::String_t>(node, L"Text", stream)),
      URL(ReadOptional<xml::String_t>(node, L"URL", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void Comment_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Reviewer", Reviewer);
  AttachMember(element, L"TimeStamp", TimeStamp);
  AttachMember(element, L"Title", Title);
  AttachMember(element, L"Text", Text);
  AttachMember(element, L"URL", URL);
  AttachMember(element, L"Extensions", Extensions);
}

// Several neighbouring parameters share a type: duration, ascent and descent are optional
// decimals, author and authorDisplayName optional strings. Exchanging two such arguments still
// compiles and stores each value under the other's element name.
Adventure_t::Adventure_t(
    const xml::String_t& globalId, const xml::Optional_t<xml::String_t>& serverId, const xml::String_t& name,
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
    const OptionalExtensions_t& extensions, const xml::OptXercesString_t& schemaLocation,
    const xml::OptXercesString_t& prefix)
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), schemaLocation, prefix),
      GlobalId(globalId),
      ServerId(serverId),
      Name(name),
      Item(item),
      Author(author),
      AuthorDisplayName(authorDisplayName),
      Description(description),
      StartPosition(startPosition),
      Activity(activity),
      Distance(distance),
      Duration(duration),
      Ascent(ascent),
      Descent(descent),
      Difficulty(difficulty),
      Rating(rating),
      NumRatings(numRatings),
      MainTrackId(mainTrackId),
      Tags(tags),
      DeviceName(deviceName),
      WaypointOrder(waypointOrder),
      CoverPhoto(coverPhoto),
      Comment(comment),
      DatePosted(datePosted),
      Extensions(extensions) {}

// The base takes its data from the node before the children are read. Members are then initialised
// in the order the class declares them, whatever order is written here, so keep the two lists
// alike. A waypoint, for example, is reached through WaypointOrder, read as Order_t, then
// Waypoints, read as Waypoint_t, then its ID, DistanceFromOrigin and WptType.
Adventure_t::Adventure_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node),
      GlobalId(ReadRequired<xml::String_t>(node, L"GlobalId", stream)),
      ServerId(ReadOptional<xml::String_t>(node, L"ServerId", stream)),
      Name(ReadRequired<xml::String_t>(node, L"Name", stream)),
      Item(ReadVector<Item_t>(node, L"Item", stream)),
      Author(ReadOptional<xml::String_t>(node, L"Author", stream)),
      AuthorDisplayName(ReadOptional<xml::String_t>(node, L"AuthorDisplayName", stream)),
      Description(ReadRequired<xml::String_t>(node, L"Description", stream)),
      StartPosition(ReadOptional<StartPosition_t>(node, L"StartPosition", stream)),
      Activity(ReadRequired<xml::String_t>(node, L"Activity", stream)),
      Distance(ReadOptional<xml::UnsignedInt_t>(node, L"Distance", stream)),
      Duration(ReadOptional<xml::Decimal_t>(node, L"Duration", stream)),
      Ascent(ReadOptional<xml::Decimal_t>(node, L"Ascent", stream)),
      Descent(ReadOptional<xml::Decimal_t>(node, L"Descent", stream)),
      Difficulty(ReadRequired<xml::PositiveInteger_t>(node, L"Difficulty", stream)),
      Rating(ReadOptional<xml::Float_t>(node, L"Rating", stream)),
      NumRatings(ReadOptional<xml::UnsignedInt_t>(node, L"NumRatings", stream)),
      MainTrackId(ReadRequired<xml::String_t>(node, L"MainTrackId", stream)),
      Tags(ReadOptional<Tags_t>(node, L"Tags", stream)),
      DeviceName(ReadOptional<xml::String_t>(node, L"DeviceName", stream)),
      WaypointOrder(ReadOptional<Order_t>(node, L"WaypointOrder", stream)),
      CoverPhoto(ReadOptional<CoverPhoto_t>(node, L"CoverPhoto", stream)),
      Comment(ReadVector<Comment_t>(node, L"Comment", stream)),
      DatePosted(ReadOptional<xml::DateTime_t>(node, L"DatePosted", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

Adventure_t::~Adventure_t() = default;

xml::XercesString_t Adventure_t::LocalName() const { return u"Adventure"; }

// A field added to the class must be added here too; leaving it out still compiles, but its value
// is lost on writing.
void Adventure_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"GlobalId", GlobalId);
  AttachMember(element, L"ServerId", ServerId);
  AttachMember(element, L"Name", Name);
  AttachMember(element, L"Item", Item);
  AttachMember(element, L"Author", Author);
  AttachMember(element, L"AuthorDisplayName", AuthorDisplayName);
  AttachMember(element, L"Description", Description);
  AttachMember(element, L"StartPosition", StartPosition);
  AttachMember(element, L"Activity", Activity);
  AttachMember(element, L"Distance", Distance);
  AttachMember(element, L"Duration", Duration);
  AttachMember(element, L"Ascent", Ascent);
  AttachMember(element, L"Descent", Descent);
  AttachMember(element, L"Difficulty", Difficulty);
  AttachMember(element, L"Rating", Rating);
  AttachMember(element, L"NumRatings", NumRatings);
  AttachMember(element, L"MainTrackId", MainTrackId);
  AttachMember(element, L"Tags", Tags);
  AttachMember(element, L"DeviceName", DeviceName);
  AttachMember(element, L"WaypointOrder", WaypointOrder);
  AttachMember(element, L"CoverPhoto", CoverPhoto);
  AttachMember(element, L"Comment", Comment);
  AttachMember(element, L"DatePosted", DatePosted);
  AttachMember(element, L"Extensions", Extensions);
}

}  // namespace gadv1

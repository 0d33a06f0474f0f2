// The document interface of the GPX layer: a parsed GPX file that can fill a geodata
// database, or be filled from one and written.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "GDB_Database.h"
#include "GDB_Symbol.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "XML_SchemaBuiltIn.h"
namespace thr {
class CancelRequested_t;
}

namespace gpxex {

// Which element a waypoint or trackpoint carries its extension values in: the combined
// GpxExtensions v3 element, the per-kind v1 element (WaypointExtension v1,
// TrackPointExtension v1), or both. Every other extension element is written in every
// mode. A value from 3 up is invalid.
enum WriteExtensionMode_t : uint32_t {
  eWriteBothExtensions = 0,
  eWriteV3ExtensionsOnly = 1,
  eWriteV1ExtensionsOnly = 2,
};

class DocumentIntf_t : private glo::NonCopyable_t {
 public:
  virtual ~DocumentIntf_t();
  // Fills the document from the database's waypoints, routes and tracks.
  virtual void GetFromDatabase(const gdb::Database_t& database, const thr::CancelRequested_t& cancel) = 0;
  // Stores the document's waypoints, routes and tracks in the database.
  virtual void SendToDatabase(gdb::Database_t& database, const thr::CancelRequested_t& cancel) const = 0;
  // The text encoding of the document (win::Utf8Encoding()).
  virtual uint32_t Encoding() const = 0;
};

class Document_t : public DocumentIntf_t {
 public:
  void SendToDatabase(gdb::Database_t& database, const thr::CancelRequested_t& cancel) const override;

  // Stores a waypoint read from a "wpt" or "rtept" and settles a clash with the name of a
  // stored waypoint; returns the entry that now stands for the waypoint (a new one, or the
  // stored one it was merged into). Between two user waypoints an equal one adds nothing
  // and a different one goes under a numbered name. Otherwise the two count as one when
  // they lie at the same place (position, description, symbol, links equal, elevations
  // within 1 m): a user waypoint then takes over a stored map point's entry (the stored
  // data stays) and anything else adds nothing. Not at the same place, a user waypoint
  // takes the name from a stored map point, which moves to a numbered name; anything else
  // goes under a numbered name itself. A waypoint without a name gets a generated one.
  gdb::wpt_iterator SaveWaypointToDB(gdb::Database_t& database,
                                     const std::pair<gdb::WaypointId_t, gdb::Waypoint_t>& waypoint) const;
  // The symbol of a "sym" text: the first in symbol order whose name equals the text
  // ignoring case (the whole text, no trimming); 18 ("Waypoint") when none does.
  gdb::Symbol_t SymbolFromName(const xml::String_t& name) const;
  // The "href" text of a stored link: the link itself when it is a valid URI reference
  // (one without a scheme only when it holds no "%", which reading would decode), else the
  // link with backslashes turned to slashes and percent-encoded, when that is valid (for a
  // link without a scheme, with each "#" as "%23" too when the "#" cannot stay); nothing
  // for an empty link or one that cannot be made valid.
  glo::Optional_t<xml::String_t> GetLinkAsUrl(const std::wstring& link) const;

 protected:
  virtual void SendToDatabaseImpl(gdb::Database_t& database, const thr::CancelRequested_t& cancel) const = 0;
};

}  // namespace gpxex

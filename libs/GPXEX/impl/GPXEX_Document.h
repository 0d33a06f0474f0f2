// The document interface of the GPX layer: a parsed GPX file that can fill a geodata
// database, or be filled from one and written.
#pragma once

#include <cstdint>

#include "GLO_NonCopyable.h"

namespace gdb {
class Database_t;
}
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

 protected:
  virtual void SendToDatabaseImpl(gdb::Database_t& database, const thr::CancelRequested_t& cancel) const = 0;
};

}  // namespace gpxex

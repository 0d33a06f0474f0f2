// The map-product layer's side of the engine's host port: the host handle that carries the
// maps database to the engine's file opener, and the conversions of engine units and
// localizations that the layer reports with.
#pragma once

#include <cstdint>
#include <string>

#include "MDB_HostSerial.h"

#include "GLO_SmartPtr.h"
#include "MPL_MapsDatabase.h"

// One per opened map tile, search index, sort work area or traffic reader.
struct MDB_user_hndl_type_struct : public glo::RefCounter_t {
  // Where mdb_fopen looks names up.
  mpl::MapsDatabase_t database;
  // Folder (ending in the separator) that standard_fopen puts before a name.
  std::wstring folder;
  uint16_t family_id = 0;
  // Given once when the handle is made and never again in this process (see
  // mdb_host_serial): what the engine keeps of a tile opened through this handle may be taken
  // up again by a later opening of the same tile through it.
  uint64_t serial = mdb_new_host_serial();
};

namespace mpl {

// Engine distance units (0 feet, 1 tenths of a foot, 2 metres, 3 tenths of a metre, 4
// fathoms) in metres; another unit is a broken precondition.
double MdbUnitsToMeters(double const& value, uint8_t unit);

// The engine language code of a localization identifier ("pt-BR"); one without a row tries
// its language alone, then gives 4 ("en"). found is false when the identifier itself has no row.
uint8_t MdbLanguageCode(std::string const& localization, bool* found = nullptr);

}  // namespace mpl

// What the map's search near a position answers: one result object per feature found,
// behind one interface (name, position, kind, source map, symbol image, properties window
// and, where the map holds them, the parts of an address). Results are reference-counted.
#pragma once

#include <cstdint>
#include <string>

#include "GDI_Rect.h"
#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "MDB_TmapId.h"

namespace gdi {
class CoreGraphicsImage_t;
}

namespace map {

class NearestResultIntf_t : public virtual glo::RefCounter_t {
 public:
  ~NearestResultIntf_t() override = default;
  virtual glo::Optional_t<double> Depth() const = 0;
  // Hands the feature to the properties display.
  virtual void DisplayProperties() const = 0;
  virtual glo::Optional_t<double> Elevation() const = 0;
  virtual bool HasProperties() const = 0;
  virtual bool HasImage() const = 0;
  virtual gdi::CoreGraphicsImage_t const& Image() const = 0;
  virtual gdi::Rect_t ImageRect() const = 0;
  virtual std::wstring Name() const = 0;
  virtual glo::Optional_t<geo::Position_t> NearestPosition() const = 0;
};

// A result that comes from a map. The address parts are asked only of results whose
// HasExtendedInfo is true; the defaults fail with base::except::Assert_t.
class MapNearestResultIntf_t : public NearestResultIntf_t {
 public:
  virtual uint32_t FeatureId() const = 0;
  virtual uint16_t Type() const = 0;
  virtual uint8_t SubType() const = 0;
  virtual MDB_tmap_id_type TmapId() const = 0;
  virtual bool HasExtendedInfo() const;
  virtual std::wstring const& Street() const;
  virtual std::wstring const& City() const;
  virtual std::wstring const& State() const;
  virtual std::wstring const& Zip() const;
  virtual std::wstring const& Country() const;
  virtual std::wstring const& Phone() const;
  virtual bool PostalCodeIsBeforeCity() const;
};

}  // namespace map

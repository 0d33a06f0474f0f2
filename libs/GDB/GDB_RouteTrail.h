// The named road or trail a route follows: its name, the road's identifier and the map
// product's identifier. Kept in the route's extension set under index 0.
//
// Payload (UTF-8): name and NUL, road identifier u32, map product identifier u32.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "BASE_Extensions.h"
#include "GDB_Serializable.h"

namespace gdb {

class RouteTrail_t : public base::containers::Extension_t, public SerializableIntf_t {
 public:
  static char const* Guid() { return "6C347B16-C940-47B6-B325-B29907840871"; }
  static char const* ExtensionId() { return Guid(); }

  RouteTrail_t() = default;
  RouteTrail_t(std::wstring const& name, uint32_t roadId, uint32_t productId)
      : mName(name), mRoadId(roadId), mProductId(productId) {}
  ~RouteTrail_t() override;

  std::shared_ptr<base::containers::Extension_t> Clone() const override;
  bool IsSerializable() const override { return true; }

  // The three fields replace these only when all were read.
  void Read(doc::Input_t& in) override;
  // The document's data version must be 152 or later (a failed assertion otherwise).
  // Leaves the stream's text encoding at UTF-8.
  void Write(doc::Output_t& out) const override;

  std::wstring const& Name() const { return mName; }
  uint32_t RoadId() const { return mRoadId; }
  uint32_t ProductId() const { return mProductId; }

  bool equals(RouteTrail_t const& other) const {
    return mName == other.mName && mRoadId == other.mRoadId && mProductId == other.mProductId;
  }

 private:
  std::wstring mName;
  uint32_t mRoadId = 0;
  uint32_t mProductId = 0;
};

}  // namespace gdb

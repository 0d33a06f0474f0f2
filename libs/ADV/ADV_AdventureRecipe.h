// What goes into a new adventure before it exists: a geodata database of its own, the
// track the adventure is about and the name of the device that recorded that track.
#pragma once

#include <memory>
#include <string>

#include "GDB_TrackId.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace gdb {
class Database_t;
}

namespace adv {

class AdventureRecipe_t : public glo::RefCounter_t {
 public:
  // An empty database (the geodata settings' name and name length) and an empty main
  // track id.
  AdventureRecipe_t();
  // An empty database and the given main track id; the caller puts the track in.
  explicit AdventureRecipe_t(gdb::TrackId_t const& id);
  // A copy of `source`, with the device name of the track `id` taken at once.
  AdventureRecipe_t(gdb::Database_t const& source, gdb::TrackId_t const& id);
  AdventureRecipe_t(AdventureRecipe_t const& other);
  AdventureRecipe_t& operator=(AdventureRecipe_t const& other);
  ~AdventureRecipe_t() override;

  gdb::Database_t const& Database() const { return *mDatabase; }
  gdb::Database_t& Database() { return *mDatabase; }
  gdb::TrackId_t const& MainTrackId() const { return mMainTrackId; }
  // Stores the id and takes the device name of that track in the recipe's database.
  void MainTrackId(gdb::TrackId_t const& id);
  // Computed from the main track on the first call and kept.
  std::wstring const& DeviceName() const;
  // The adventure score of the database and main track (0 to 100), computed each call.
  std::uint32_t Score() const;
  std::wstring Synopsis() const;

  // By score, then by main track name; equal score and name are equivalent.
  bool operator<(AdventureRecipe_t const& other) const;

 private:
  std::unique_ptr<gdb::Database_t> mDatabase;
  gdb::TrackId_t mMainTrackId;
  mutable glo::Optional_t<std::wstring> mDeviceName;
};

}  // namespace adv

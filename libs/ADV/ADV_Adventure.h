// An adventure: a shareable trip with a GUID, a title, an optional duration (the main
// track's total time) and a geodata database of its own that holds its tracks and
// waypoints, described by its metadata.
#pragma once

#include <memory>
#include <string>

#include "ADV_AdventureMetadata.h"
#include "ADV_Constants.h"
#include "GDB_TrackId.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gdb {
class Database_t;
}

namespace adv {

class Adventure_t {
 public:
  // The longest duration an adventure carries, in seconds.
  static constexpr double gcMaxDurationSeconds = adv::gcMaxDurationSeconds;

  // An adventure with an empty geodata database (default name, name length 32).
  Adventure_t(std::string guid, std::wstring title);
  // Copies everything, the geodata database as a database of its own.
  Adventure_t(Adventure_t const& other);
  Adventure_t& operator=(Adventure_t const&) = delete;
  ~Adventure_t();

  // The GUID as UTF-8 text.
  std::string const& Guid() const { return mGuid; }
  std::wstring const& Title() const { return mTitle; }
  void Title(std::wstring const& title) { mTitle = title; }
  glo::Optional_t<glo::TimeSpan_t> const& Duration() const { return mDuration; }
  // A duration above the longest one throws base::except::OutOfRange_t.
  void Duration(glo::Optional_t<glo::TimeSpan_t> const& duration);
  gdb::Database_t& Database() const { return *mDatabase; }
  AdventureMetadata_t const& Metadata() const { return mMetadata; }
  AdventureMetadata_t& Metadata() { return mMetadata; }

 private:
  std::string mGuid;
  std::wstring mTitle;
  glo::Optional_t<glo::TimeSpan_t> mDuration;
  std::unique_ptr<gdb::Database_t> mDatabase;
  AdventureMetadata_t mMetadata;
};

}  // namespace adv

#include "ADV_Adventure.h"

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_Name.h"

namespace adv {

Adventure_t::Adventure_t(std::string guid, std::wstring title)
    : mGuid(std::move(guid)),
      mTitle(std::move(title)),
      mDatabase(std::make_unique<gdb::Database_t>(gdb::Name_t(), 32)) {}

Adventure_t::Adventure_t(Adventure_t const& other)
    : mGuid(other.mGuid),
      mTitle(other.mTitle),
      mDuration(other.mDuration),
      mDatabase(std::make_unique<gdb::Database_t>(*other.mDatabase)),
      mMetadata(other.mMetadata) {}

Adventure_t::~Adventure_t() = default;

void Adventure_t::Duration(glo::Optional_t<glo::TimeSpan_t> const& duration) {
  if (duration.IsKnown() && duration.Value().Seconds() > gcMaxDurationSeconds) {
    BASE_THROW(base::except::OutOfRange_t, L"The duration of an adventure is at most 99999999 seconds.");
  }
  mDuration = duration;
}

}  // namespace adv

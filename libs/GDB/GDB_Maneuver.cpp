/*
 * Decodes the parts of the manoeuvre byte that depend on the turn code, and stores the byte
 * through the versioned field helpers.
 */
#include "GDB_Maneuver.h"

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_maneuver {
constexpr Versions_t kStored = Since(110);
}  // namespace gdb_maneuver

unsigned Maneuver_t::MapJump() const {
  BASE_ASSERT(IsMapJump());
  // For example, 0xB4 has turn code 20 and gives target 5.
  return mValue >> 5;
}

bool Maneuver_t::RampIsLeft() const {
  BASE_ASSERT(Turn() == gcRampTurn);
  return (mValue & 0x40u) != 0;
}

bool Maneuver_t::RampIsExit() const {
  BASE_ASSERT(Turn() == gcRampTurn);
  // 0x8A has turn code 10, bit 7 set and bit 6 clear: an exit that is not on the left.
  return (mValue & 0x80u) != 0;
}

void Maneuver_t::Read(doc::Input_t& in) {
  if (!in.Stream().good()) return;
  Maneuver_t fresh;
  ReadField(in, gdb_maneuver::kStored, fresh.mValue);
  CommitIfGood(in, *this, std::move(fresh));
}

void Maneuver_t::Write(doc::Output_t& out) const { WriteField(out, gdb_maneuver::kStored, mValue); }

}  // namespace gdb

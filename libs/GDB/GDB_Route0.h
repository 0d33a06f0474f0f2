// The route-0 record of the record file: a route key and one flag of its own.
#pragma once

#include "GDB_Name.h"
#include "GDB_RouteId.h"

namespace doc {
class Input_t;
class Output_t;
}

namespace gdb {

class Route0_t {
 public:
  Route0_t() = default;
  // The key's name and flags, and the record's own flag.
  Route0_t(gdb::RouteId_t const& id, bool flag)
      : mName(id.NameRef()), mAutoNamed(id.AutoNamed()), mReadOnly(id.ReadOnly()), mFlag(flag) {}

  // The key (name and automatic-name flag) and then the flag byte. A failed stream
  // leaves the record as it was; a whole one leaves the read-only mark clear.
  void Read(doc::Input_t& in);
  // The key (name and automatic-name flag), then the flag byte.
  void Write(doc::Output_t& out) const;

  // A key with the record's name and both flags.
  gdb::RouteId_t RouteId() const { return gdb::RouteId_t(mName, mAutoNamed, mReadOnly); }
  bool Flag() const { return mFlag; }

 private:
  Name_t mName;
  bool mAutoNamed = true;
  bool mReadOnly = false;
  bool mFlag = false;
};

}  // namespace gdb

// The common base of the keys under which the geodata database stores its items
// (waypoints, routes, tracks, maps, overlays). A key names its item; the concrete key
// types add the ordering and the stream form.
#pragma once

#include <string>

#include "GDB_Name.h"

namespace gdb {

class Key_t {
 public:
  virtual ~Key_t();

  // The item's name. Each concrete key also gives it without a copy, as `NameRef()`.
  virtual Name_t Name() const = 0;
  // A display text: the kind of item followed by the name, such as "Track: " and the name.
  virtual std::wstring String() const = 0;

 protected:
  Key_t() = default;
  Key_t(Key_t const&) = default;
  Key_t& operator=(Key_t const&) = default;
};

}  // namespace gdb

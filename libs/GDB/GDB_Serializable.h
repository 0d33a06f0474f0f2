// The interface of an extension record that can store itself in a geodata document.
// A storable extension type derives from base::containers::Extension_t first and from
// this second, and says so by returning true from IsSerializable().
#pragma once

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class SerializableIntf_t {
 public:
  virtual ~SerializableIntf_t() = default;
  virtual void Read(doc::Input_t& in) = 0;
  virtual void Write(doc::Output_t& out) const = 0;
};

}  // namespace gdb

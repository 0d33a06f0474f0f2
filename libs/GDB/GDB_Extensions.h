// The extension set of a geodata item (waypoint, route, track, overlay records, the
// database itself) with its stream form.
//
// Beside the live records of base::containers::Extensions_t, the set keeps the stored
// records it read and has not yet turned into objects: each a byte block holding a
// small document (header and payload). A block becomes a live record when some code
// first asks for its type (GetExtension); a block nobody asks for is written back
// byte for byte, with its own header and data version, so records of types this build
// does not know survive a save. A key may be in both maps (a live record added over a
// stored one); the live one wins everywhere.
//
// Stream form:
//   u32 count (storable live records + stored blocks), then per record:
//   GUID text (bytes and NUL), index (8 bytes, low 32 bits count),
//   block length (8 bytes, low 32 bits count), block bytes.
// Live records come first in key order, then the stored blocks in key order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "BASE_Extensions.h"
#include "GDB_Serializable.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Extensions_t : public base::containers::Extensions_t {
 public:
  // One stored record exactly as it was read: document header and payload.
  using ExtensionBlob_t = std::vector<unsigned char>;
  using Extension_t = base::containers::Extension_t;

  Extensions_t() = default;
  // Deep copies: live records cloned, stored blocks copied byte for byte.
  Extensions_t(Extensions_t const& other);
  Extensions_t& operator=(Extensions_t const& other);
  ~Extensions_t() override;

  // The record of type T under (T's GUID, index), or an empty pointer. A stored block
  // of that key is turned into a live record first (or dropped when it cannot be read),
  // so even the const form changes the set.
  template <class T>
  std::shared_ptr<T> GetExtension(uint64_t index) {
    const Key_t key(base::containers::ExtensionTraits_t<T>::Id(), index);
    std::shared_ptr<Extension_t> candidate;
    auto live = mExtensions.find(key);
    if (live != mExtensions.end()) {
      candidate = live->second;
    } else {
      candidate = LoadExtension(key, std::make_unique<T>());
    }
    return std::dynamic_pointer_cast<T>(candidate);
  }
  template <class T>
  std::shared_ptr<T> GetExtension(uint64_t index) const {
    return const_cast<Extensions_t*>(this)->GetExtension<T>(index);
  }

  // True when the key is live or stored; loads nothing.
  template <class T>
  bool ContainsExtension(uint64_t index) const {
    const Key_t key(base::containers::ExtensionTraits_t<T>::Id(), index);
    return mExtensions.count(key) != 0 || mBlobs.count(key) != 0;
  }

  // Turns the stored block of the key into a live record, using the given fresh object
  // of the wanted type. Empty when the object is absent or not storable, when no block
  // is stored under the key, or when the block cannot be read (it is dropped then). An
  // existing live record of the key stays.
  std::shared_ptr<Extension_t> LoadExtension(Key_t const& key, std::unique_ptr<Extension_t> object);

  // Adds the stored records of the input (the maps are not cleared first and nothing is
  // loaded). A damaged or truncated section leaves no stored block at all and the input
  // failed.
  void Read(doc::Input_t& in);
  // Each storable live record is written as a block with the header of `out`.
  void Write(doc::Output_t& out) const;

 private:
  std::map<Key_t, std::unique_ptr<ExtensionBlob_t>> mBlobs;
};

}  // namespace gdb

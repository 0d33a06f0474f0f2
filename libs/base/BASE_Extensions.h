// Open-ended extra data on model objects: a set of extensions keyed by the extension
// kind's identifier and an index, so that several extensions of one kind can sit side by
// side.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace base::containers {

// The base of every extension.
class Extension_t {
 public:
  virtual ~Extension_t() = default;
  // A new independent copy.
  virtual std::shared_ptr<Extension_t> Clone() const = 0;
  virtual bool IsSerializable() const { return false; }
};

// An extension that wraps one plain value.
template <class T>
class ValueExtension_t : public Extension_t {
 public:
  ValueExtension_t() = default;
  explicit ValueExtension_t(const T& v) : value(v) {}

  std::shared_ptr<Extension_t> Clone() const override { return std::make_shared<ValueExtension_t<T>>(value); }

  T value{};
};

// The identifier of an extension kind: a 36-character upper-case GUID text. A kind
// supplies it as a static member function `ExtensionId()`, or through a specialisation
// of this template (the way for ValueExtension_t instances, whose identifiers belong to
// the library that uses them).
template <class T>
struct ExtensionTraits_t {
  static const char* Id() { return T::ExtensionId(); }
};

class Extensions_t {
 public:
  // (identifier, index), ordered by identifier text, then by index.
  using Key_t = std::pair<std::string, uint64_t>;

  Extensions_t() = default;
  // The copy owns clones of every extension under the same keys.
  Extensions_t(const Extensions_t& other) { CopyFrom(other); }
  Extensions_t& operator=(const Extensions_t& other) {
    if (&other == this) return *this;
    mExtensions.clear();
    CopyFrom(other);
    return *this;
  }
  virtual ~Extensions_t() = default;

  // Stores the extension under (T's identifier, index), replacing what was there; the
  // caller and the set share it.
  template <class T>
  void AddOrReplaceExtension(const std::shared_ptr<T>& extension, uint64_t index) {
    mExtensions[Key_t(ExtensionTraits_t<T>::Id(), index)] = extension;
  }

  // The extension under (T's identifier, index), or an empty owner when there is none or
  // the stored object is not a T.
  template <class T>
  std::shared_ptr<T> GetExtension(uint64_t index) const {
    auto it = mExtensions.find(Key_t(ExtensionTraits_t<T>::Id(), index));
    if (it == mExtensions.end()) return nullptr;
    return std::dynamic_pointer_cast<T>(it->second);
  }

 protected:
  std::map<Key_t, std::shared_ptr<Extension_t>> mExtensions;

 private:
  void CopyFrom(const Extensions_t& other) {
    for (const auto& [key, extension] : other.mExtensions) {
      mExtensions.emplace(key, extension ? extension->Clone() : nullptr);
    }
  }
};

}  // namespace base::containers

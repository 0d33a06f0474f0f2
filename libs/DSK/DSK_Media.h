// dsk::Media_t: the medium under a map disk image, through which every byte of the image
// is read and written. Implementations: a plain file (mpl::FileMedia_t), a file on a memory
// card, a file on an MTP unit. A medium may throw fil::MediaUnavailable_t when it went away
// and glo::Terminate_t when its cancel test fires; the disk code lets both pass.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace dsk {

class Media_t : public glo::NonCopyable_t, public glo::RefCounter_t {
 public:
  ~Media_t() override;

  // The current length in bytes.
  virtual uint64_t Size() const = 0;
  // Writes at the current position and advances it; may grow the medium; throws on failure.
  virtual void Write(const void* data, unsigned long n) = 0;
  // Reads at the current position; the count read, short at the end of the medium.
  virtual uint64_t Read(void* data, unsigned long n) = 0;
  // Sets the absolute byte position.
  virtual void Seek(unsigned long position) = 0;
  // The path or name of the medium.
  virtual const std::wstring& Name() const = 0;
  virtual bool IsReadOnly() const = 0;
  virtual bool IsBandwidthLimited() const = 0;

 protected:
  Media_t() = default;
};

using MediaPtr_t = glo::SmartPtr_t<Media_t>;

// Asks the user to insert a missing medium; implemented by the map-product layer.
class MediaPrompterIntf_t {
 public:
  virtual ~MediaPrompterIntf_t();
  // Puts the two texts to the user: true when the user inserted the medium, false when
  // they gave up.
  virtual bool Ask(const std::wstring& text, const std::wstring& detail) const = 0;
};

// The prompter the installed-product layer hands to its media: asks nothing and answers
// true at once, so a medium that cannot be read fails with its own error.
class MediaPrompter_t : public MediaPrompterIntf_t {
 public:
  bool Ask(const std::wstring& text, const std::wstring& detail) const override;
};

}  // namespace dsk

// One packet of the link protocol: a 16-bit packet id and its data bytes, shared between
// copies (the count is not atomic: a frame and its copies belong to one thread), and the
// stream that reads and writes frame data in the protocol's encoding (little-endian
// numbers, NUL-terminated texts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <type_traits>
#include <vector>

#include "BIN_StringStream.h"
#include "GLO_SmartPtr.h"

namespace iol {

class FrameStream_t;

class Frame_t {
 public:
  class Data_t : public glo::RefCounter_t {
   public:
    explicit Data_t(std::vector<unsigned char> bytes) : mBytes(std::move(bytes)) {}
    const std::vector<unsigned char>& Bytes() const { return mBytes; }

   private:
    std::vector<unsigned char> mBytes;
  };

  // A frame with the id and no data bytes.
  explicit Frame_t(uint16_t id = 0);
  // Copies count bytes; more than 4,294,967,295 throws iol::Exception_t.
  Frame_t(uint16_t id, const unsigned char* bytes, std::size_t count);
  // Takes the bytes; more than 4,294,967,295 throws iol::Exception_t.
  Frame_t(uint16_t id, std::vector<unsigned char>&& bytes);
  // The bytes of the stream from its read position to its end.
  Frame_t(uint16_t id, const FrameStream_t& stream);

  uint16_t Id() const { return mId; }
  const unsigned char* Data() const;
  std::size_t Size() const;
  const std::vector<unsigned char>& Bytes() const;

  // The frame for logs and error texts: a header, the id and a hex dump of the data.
  void Write(std::wostream& out) const;

 private:
  uint16_t mId;
  glo::SmartPtr_t<Data_t> mData;
};

// What writes the data of a frame sent in place: a reference to a callable taking the
// address of the data, which the caller keeps alive for the call.
class FrameFiller_t {
 public:
  template <class Fill_t>
    requires(!std::is_same_v<std::remove_cv_t<Fill_t>, FrameFiller_t>)
  FrameFiller_t(Fill_t& fill)  // NOLINT: implicit, a lambda passes as it is
      : mObject(const_cast<void*>(static_cast<const void*>(&fill))), mCall([](void* object, unsigned char* data) { (*static_cast<Fill_t*>(object))(data); }) {}
  void operator()(unsigned char* data) const { mCall(mObject, data); }

 private:
  void* mObject;
  void (*mCall)(void*, unsigned char*);
};

// A stream over a copy of a frame's data: reading and writing start at byte 0.
class FrameStream_t : public bin::stringstream {
 public:
  FrameStream_t() = default;
  explicit FrameStream_t(const Frame_t& frame);
};

}  // namespace iol

// Binary streams: the byte encoding of every binary file and record of the system.
//
// Every number is little-endian in its fixed width with no alignment and no padding; a
// `long` takes 8 bytes but holds only its low 32 bits; a narrow text is its bytes and a
// NUL; a wide text is narrow text in the encoding chosen on the stream, then a NUL.
//
// istream and ostream are abstract: a concrete stream supplies the few primitives
// (BinInput, StringInput, RemainingSize, BinOutput and the positioning calls) over
// memory, an owned byte vector or a file; every typed read and write is built on them.
// The streams never throw on a short read or write: failures go into the state word,
// and once it shows a failure every further read, write, seek and skip does nothing
// until clear().
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "GLO_Optional.h"

namespace bin {

// The text conversions of the wide-text operators. DecodeText: the wide text of narrow
// bytes (which hold no NUL) in the encoding, empty when they are not valid in it.
// EncodeText: the narrow bytes of the wide text up to its first NUL in the encoding.
std::wstring DecodeText(std::string_view bytes, unsigned int encoding);
// The same decoded into `text`, whose storage is kept where it has room.
void DecodeText(std::string_view bytes, unsigned int encoding, std::wstring& text);
std::string EncodeText(std::wstring_view text, unsigned int encoding);
// EncodeText's bytes written to `to` (room for text.size() bytes, no NUL after them) when
// the encoding narrows 7-bit text to itself and every character before the text's first
// NUL is 7-bit: their count. Otherwise npos, and `to` may have been written in part.
std::size_t EncodePlainText(std::wstring_view text, unsigned int encoding, unsigned char* to);

// The state word shared by the input and output side of a stream.
class ios {
 public:
  // An underlying file operation failed, or a record could not be read whole.
  static constexpr uint32_t errorbit = 1;
  // A read, skip or seek tried to go past the end of the data, or a read came while
  // the stream already stood at its end.
  static constexpr uint32_t overrunbit = 2;
  // The read position stands exactly at the end of the data.
  static constexpr uint32_t endbit = 4;

  virtual ~ios();

  uint32_t rdstate() const { return mState; }
  void setstate(uint32_t bits) { mState |= bits; }
  void clear() { mState = 0; }
  // endbit alone does not make a stream bad.
  bool good() const { return (mState & (errorbit | overrunbit)) == 0; }
  bool eof() const { return (mState & endbit) != 0; }

 protected:
  ios() = default;
  ios(const ios&) = default;
  ios& operator=(const ios&) = default;

 private:
  uint32_t mState = 0;
};

namespace detail {

// The value of the sizeof(T) little-endian bytes at src.
template <class T>
inline T FromLittleEndian(const unsigned char* src) {
  T v;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, src, sizeof(T));
  } else {
    unsigned char b[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = src[sizeof(T) - 1 - i];
    std::memcpy(&v, b, sizeof(T));
  }
  return v;
}

// The sizeof(T) little-endian bytes of v, stored at dst.
template <class T>
inline void ToLittleEndian(T v, unsigned char* dst) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(dst, &v, sizeof(T));
  } else {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) dst[i] = b[sizeof(T) - 1 - i];
  }
}

}  // namespace detail

class istream : public virtual ios {
 public:
  ~istream() override;

  // Skips n bytes.
  virtual void ignore(unsigned long n) = 0;
  // Skips past the next NUL.
  virtual void ignore_string() = 0;
  // The byte at the read position (0 to 255) without moving, or -1.
  virtual int peek() = 0;
  virtual void seekg(unsigned long pos) = 0;
  // The read position; all bits set (-1) when the stream cannot tell.
  virtual unsigned long tellg() const = 0;
  // Copies n bytes to dst and advances, or sets a flag and copies nothing.
  virtual void BinInput(void* dst, unsigned long n) = 0;
  // The count of bytes left to read; all bits set when the stream does not know.
  virtual unsigned long RemainingSize() const = 0;
  // The bytes up to the next NUL; the read position moves past the NUL.
  virtual void StringInput(std::string& out) = 0;
  // The bytes from the read position to the end, where the stream holds them in memory
  // and is good (a reader may take them from there and seek past what it used); empty
  // otherwise.
  virtual std::span<unsigned char const> Unread() const { return {}; }

  istream& operator>>(bool& v) {
    unsigned char b = 0;
    BinInput(&b, 1);
    if (good()) v = b != 0;
    return *this;
  }
  istream& operator>>(char& v) { return Fixed(v); }
  istream& operator>>(signed char& v) { return Fixed(v); }
  istream& operator>>(unsigned char& v) { return Fixed(v); }
  istream& operator>>(short& v) { return Fixed(v); }
  istream& operator>>(unsigned short& v) { return Fixed(v); }
  istream& operator>>(int& v) { return Fixed(v); }
  istream& operator>>(unsigned int& v) { return Fixed(v); }
  // 8 bytes on the wire; only the low 4 are kept, the high half of v becomes 0.
  istream& operator>>(long& v) { return Long(v); }
  istream& operator>>(unsigned long& v) { return Long(v); }
  istream& operator>>(long long& v) { return Fixed(v); }
  istream& operator>>(unsigned long long& v) { return Fixed(v); }
  istream& operator>>(float& v) { return Fixed(v); }
  istream& operator>>(double& v) { return Fixed(v); }
  istream& operator>>(std::string& v);
  // Decoded with the decode encoding, which must be set (a failed assertion otherwise).
  istream& operator>>(std::wstring& v);

  // One byte as a value from 0 to 255; the state tells whether a byte was read.
  int get() {
    unsigned char b = 0;
    BinInput(&b, 1);
    return b;
  }
  // Reads min(n, RemainingSize()) bytes; gcount() becomes that count, or 0 when the
  // stream is not good afterwards.
  istream& read(char* dst, unsigned long n);
  unsigned long gcount() const { return mGCount; }

  void encodingg(glo::Optional_t<unsigned int> const& encoding) { mDecodeEncoding.Assign(encoding); }
  glo::Optional_t<unsigned int> const& encodingg() const { return mDecodeEncoding; }

 protected:
  istream() = default;

 private:
  template <class T>
  istream& Fixed(T& v) {
    unsigned char b[sizeof(T)];
    BinInput(b, sizeof(T));
    if (good()) v = detail::FromLittleEndian<T>(b);
    return *this;
  }
  template <class T>
  istream& Long(T& v) {
    unsigned char b[8];
    BinInput(b, 8);
    if (good()) v = static_cast<T>(detail::FromLittleEndian<uint32_t>(b));
    return *this;
  }

  unsigned long mGCount = 0;
  glo::Optional_t<unsigned int> mDecodeEncoding;
};

class ostream : public virtual ios {
 public:
  ~ostream() override;

  virtual void seekp(unsigned long pos) = 0;
  virtual unsigned long tellp() const = 0;
  // Writes n bytes at the write position and advances.
  virtual void BinOutput(void const* src, unsigned long n) = 0;
  // Tells the stream that about n more bytes follow, so one that grows in memory makes
  // room for them once; writes nothing.
  virtual void reserve(unsigned long n) { static_cast<void>(n); }

  ostream& operator<<(bool v) { return put(v ? 1 : 0); }
  ostream& operator<<(char v) { return Fixed(v); }
  ostream& operator<<(signed char v) { return Fixed(v); }
  ostream& operator<<(unsigned char v) { return Fixed(v); }
  ostream& operator<<(short v) { return Fixed(v); }
  ostream& operator<<(unsigned short v) { return Fixed(v); }
  ostream& operator<<(int v) { return Fixed(v); }
  ostream& operator<<(unsigned int v) { return Fixed(v); }
  // 8 bytes: the low 32 bits of the value, zero-extended.
  ostream& operator<<(long v) { return Long(static_cast<uint32_t>(v)); }
  ostream& operator<<(unsigned long v) { return Long(static_cast<uint32_t>(v)); }
  ostream& operator<<(long long v) { return Fixed(v); }
  ostream& operator<<(unsigned long long v) { return Fixed(v); }
  ostream& operator<<(float v) { return Fixed(v); }
  ostream& operator<<(double v) { return Fixed(v); }
  // The bytes, then one NUL.
  ostream& operator<<(std::string const& v) {
    BinOutput(v.c_str(), v.size() + 1);
    return *this;
  }
  // Encoded with the encode encoding, which must be set (a failed assertion
  // otherwise), then one NUL.
  ostream& operator<<(std::wstring const& v);
  // A character pointer would otherwise convert silently to bool and write one byte.
  ostream& operator<<(char const*) = delete;
  ostream& operator<<(wchar_t const*) = delete;

  ostream& put(unsigned char c) {
    BinOutput(&c, 1);
    return *this;
  }
  ostream& write(void const* src, unsigned long n) {
    BinOutput(src, n);
    return *this;
  }
  // n copies of c; nothing when n is 0.
  ostream& fill(char c, unsigned long n);

  void encodingp(glo::Optional_t<unsigned int> const& encoding) { mEncodeEncoding.Assign(encoding); }
  glo::Optional_t<unsigned int> const& encodingp() const { return mEncodeEncoding; }

 protected:
  ostream() = default;

 private:
  template <class T>
  ostream& Fixed(T v) {
    unsigned char b[sizeof(T)];
    detail::ToLittleEndian<T>(v, b);
    BinOutput(b, sizeof(T));
    return *this;
  }
  ostream& Long(uint32_t low) { return Fixed(static_cast<uint64_t>(low)); }

  glo::Optional_t<unsigned int> mEncodeEncoding;
};

// Input and output over one shared state word.
class iostream : public istream, public ostream {
 public:
  ~iostream() override;

 protected:
  iostream() = default;
};

// Reads values of T from a stream, one per step. A default-built iterator is the end.
// The value is read when first looked at (or skipped on a step without a look), so the
// last value before the end of the data is delivered before the iterator reaches the
// end. An iterator over a stream equals the end once its stream stands at the end of the
// data, or has failed, so a loop over damaged data ends too.
template <class T>
class istream_iterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = const T*;
  using reference = const T&;

  istream_iterator() = default;
  explicit istream_iterator(istream& stream) : mStream(&stream) {}

  const T& operator*() const {
    Load();
    return mValue;
  }
  const T* operator->() const { return &**this; }
  istream_iterator& operator++() {
    Load();
    mLoaded = false;
    return *this;
  }
  istream_iterator operator++(int) {
    Load();
    istream_iterator old = *this;
    mLoaded = false;
    return old;
  }

  friend bool operator==(const istream_iterator& a, const istream_iterator& b) {
    if (a.mStream == nullptr && b.mStream == nullptr) return true;
    if (a.mStream == nullptr) return b.AtEnd();
    if (b.mStream == nullptr) return a.AtEnd();
    return false;
  }

 private:
  bool AtEnd() const { return !mLoaded && (mStream->eof() || !mStream->good()); }
  void Load() const {
    if (mLoaded || mStream == nullptr) return;
    mValue = T();
    *mStream >> mValue;
    mLoaded = true;
  }

  istream* mStream = nullptr;
  mutable T mValue{};
  mutable bool mLoaded = false;
};

}  // namespace bin

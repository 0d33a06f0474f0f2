// MD5 digests of files, streams and texts, as 32 lower-case hexadecimal digits.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace win {

// Progress of a long byte-processing operation. The interface itself wants no
// progress: its BytesProcessed does nothing.
class BytesProcessedIntf_t {
 public:
  virtual ~BytesProcessedIntf_t();
  // The bytes handled since the last call (0 once at the start).
  virtual void BytesProcessed(unsigned long long count);
};

// The digest of a file. Throws the file errors when it cannot be read and win::Error_t
// when the digest machinery fails.
std::wstring CreateMD5Sum(const std::wstring& path);

namespace detail {
std::wstring CreateMD5Sum(const std::wstring& path, BytesProcessedIntf_t& progress,
                          const std::function<bool()>& cancelled);
}  // namespace detail

// The same, reporting each block of 32768 bytes to progress and asking the cancel test
// after each; a cancel throws glo::Terminate_t. Cancel is the cancel test of the task
// layer (anything callable as a const function answering true when cancelled).
template <class Cancel>
std::wstring CreateMD5Sum(const std::wstring& path, BytesProcessedIntf_t& progress, const Cancel& cancel) {
  return detail::CreateMD5Sum(path, progress, [&cancel]() { return static_cast<bool>(cancel()); });
}

// The digest of everything that remains in the stream.
std::wstring CreateMD5Sum(std::istream& stream);

// The digest of the UTF-8 text with every ASCII letter moved 13 places along the
// alphabet of its case.
std::string Rotate13AndCreateMD5Sum(const std::wstring& text);

}  // namespace win

// Joins a list of parts (blocks of bytes, files and input streams) into one byte stream and
// writes it through a fixed buffer into an output stream driven by the run loop. For a
// request body it makes a bound stream pair and hands out the pair's read end, filling the
// write end itself, so a file part is streamed from disk and never held in memory: memory
// stays at the writer's buffer plus the pair's own, whatever the parts' size. It can also
// collect its whole output in memory.
//
// Lives on the thread whose run loop it scheduled its output on; not for two threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "FND_Stream.h"

namespace network {

class MultiStreamWriter final : public fnd::StreamDelegate_t {
 public:
  static constexpr uint64_t kDefaultBufferSize = 32768;

  // A part: bytes, the path of a file, or an input stream.
  struct FilePart_t {
    std::string path;
  };
  using Part_t = std::variant<std::string, FilePart_t, std::shared_ptr<fnd::InputStream_t>>;

  // Null when the buffer cannot be allocated.
  static std::unique_ptr<MultiStreamWriter> Create(uint64_t bufferSize = kDefaultBufferSize);
  ~MultiStreamWriter() override;
  MultiStreamWriter(const MultiStreamWriter&) = delete;
  MultiStreamWriter& operator=(const MultiStreamWriter&) = delete;

  // Appends the part and adds `length` to length().
  void addInput(Part_t part, int64_t length);
  void addStream(std::shared_ptr<fnd::InputStream_t> stream, int64_t length);
  // A stream without a given length: length() becomes -1.
  void addStream(std::shared_ptr<fnd::InputStream_t> stream);
  // An empty block is not added.
  void addData(std::string bytes);
  // The file at a file URL (or path), with its size as length; false, adding nothing, when
  // its size cannot be read.
  bool addFileURL(const std::string& fileUrl);
  bool addFile(const std::string& path);

  // The read end of a new bound pair (the same one until close()), filled from the run loop.
  std::shared_ptr<fnd::InputStream_t> openForInputStream();
  // Writes into `output` from the run loop.
  void openForOutputTo(std::shared_ptr<fnd::OutputStream_t> output);
  // Ends the writing; a later opening starts again at the first part.
  void close();
  bool isOpen() const { return mIsOpen; }
  // Writes everything into memory, running the current run loop meanwhile, and returns it.
  std::string allOutput();

  // Reads across the parts: the count read, 0 when the parts are exhausted, negative on a
  // read error (earlier bytes of the same call then not counted).
  int64_t read(uint8_t* destination, size_t maxLength);

  int64_t length() const { return mLength; }
  const std::optional<fnd::StreamError_t>& error() const { return mError; }
  void setError(std::optional<fnd::StreamError_t> error) { mError = std::move(error); }

  // The stream delegate's callback (events of other streams than the output are ignored).
  void StreamHandleEvent(fnd::Stream_t& stream, fnd::StreamEvent_t event) override;

 private:
  explicit MultiStreamWriter(uint64_t bufferSize, std::unique_ptr<uint8_t[]> buffer);
  void opened();
  std::shared_ptr<fnd::InputStream_t> streamForInput(const Part_t& part);
  bool openNextInput();
  void setErrorFrom(const fnd::Stream_t& stream);
  bool refillBuffer();
  bool writeToOutput();
  void retryWrite(const std::shared_ptr<fnd::OutputStream_t>& stream);

  std::vector<Part_t> mInputs;
  uint64_t mNextInputIndex = 0;
  std::shared_ptr<fnd::InputStream_t> mCurrentInput;
  std::unique_ptr<uint8_t[]> mBuffer;
  uint64_t mBufferSize;
  uint64_t mBufferLength = 0;
  std::shared_ptr<fnd::OutputStream_t> mOutput;
  std::shared_ptr<fnd::InputStream_t> mInput;
  std::optional<fnd::StreamError_t> mError;
  int64_t mLength = 0;
  bool mIsOpen = false;
  // Lets a delayed retry find out whether the writer still exists.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace network

/*
 * Pulls bytes from a list of parts through one buffer and pushes them into an output stream as its
 * run loop events arrive. Both ways of opening end in opened(); the open event then starts the
 * first part and fills the buffer, and each space event writes once and refills. The writer closes
 * itself when nothing is left to write, when a write fails or when the output reports its end.
 */
#include "NETWORK_MultiStreamWriter.h"

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <new>

#include "FND_FileUrl.h"
#include "FND_RunLoop.h"

namespace network {

namespace network_multi_stream_writer {

// How long a write waits for the consumer to open the pair's read end before it looks again.
constexpr auto kRetryInterval = std::chrono::milliseconds(100);
// How long one slice of the run loop lasts while allOutput waits.
constexpr auto kOutputSlice = std::chrono::milliseconds(500);

}  // namespace network_multi_stream_writer

namespace nmsw = network_multi_stream_writer;

// A size of 0 is refused because read() without room returns 0, the same answer as for exhausted
// parts.
std::unique_ptr<MultiStreamWriter> MultiStreamWriter::Create(uint64_t bufferSize) {
  if (bufferSize == 0) return nullptr;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bufferSize]);
  if (!buffer) return nullptr;
  return std::unique_ptr<MultiStreamWriter>(new MultiStreamWriter(bufferSize, std::move(buffer)));
}

MultiStreamWriter::MultiStreamWriter(uint64_t bufferSize, std::unique_ptr<uint8_t[]> buffer)
    : mBuffer(std::move(buffer)), mBufferSize(bufferSize) {}

MultiStreamWriter::~MultiStreamWriter() { close(); }

void MultiStreamWriter::addInput(Part_t part, int64_t length) {
  mInputs.push_back(std::move(part));
  mLength += length;
}

void MultiStreamWriter::addStream(std::shared_ptr<fnd::InputStream_t> stream, int64_t length) {
  addInput(std::move(stream), length);
}

void MultiStreamWriter::addStream(std::shared_ptr<fnd::InputStream_t> stream) {
  mInputs.emplace_back(std::move(stream));
  mLength = -1;
}

void MultiStreamWriter::addData(std::string bytes) {
  if (bytes.empty()) return;
  const auto size = static_cast<int64_t>(bytes.size());
  addInput(std::move(bytes), size);
}

// Only a regular file is taken, since st_size is then its byte count. The size is measured now but
// the file is opened when its turn comes, so it must not change in between if length() is to match
// the bytes sent.
bool MultiStreamWriter::addFileURL(const std::string& fileUrl) {
  const std::string path = fnd::PathOfFileUrl(fileUrl);
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  addInput(FilePart_t{path}, static_cast<int64_t>(info.st_size));
  return true;
}

bool MultiStreamWriter::addFile(const std::string& path) { return addFileURL(path); }

std::shared_ptr<fnd::InputStream_t> MultiStreamWriter::openForInputStream() {
  if (!mInput) {
    fnd::BoundStreamPair_t pair = fnd::CreateBoundStreamPair(static_cast<size_t>(mBufferSize));
    mInput = pair.input;
    mOutput = pair.output;
    opened();
  }
  return mInput;
}

void MultiStreamWriter::openForOutputTo(std::shared_ptr<fnd::OutputStream_t> output) {
  mOutput = std::move(output);
  opened();
}

// The delegate and the run loop are set before Open(), so that the open event, which loads the
// first bytes, has a receiver. An earlier error is cleared here and not in close(), so error()
// stays readable after the end.
void MultiStreamWriter::opened() {
  mError.reset();
  mIsOpen = true;
  mOutput->SetDelegate(this);
  mOutput->ScheduleInRunLoop(fnd::RunLoop_t::Current(), fnd::kDefaultRunLoopMode);
  mOutput->Open();
}

// Bytes still in the buffer are dropped, while the parts, length() and the error stay.
void MultiStreamWriter::close() {
  if (mOutput) {
    mOutput->Close();
    mOutput->SetDelegate(nullptr);
    mOutput->RemoveFromRunLoop();
  }
  mIsOpen = false;
  mOutput.reset();
  mInput.reset();
  mBufferLength = 0;
  if (mCurrentInput) mCurrentInput->Close();
  mCurrentInput.reset();
  mNextInputIndex = 0;
}

std::string MultiStreamWriter::allOutput() {
  // This local reference keeps the collected bytes readable after close() has let go of mOutput.
  auto memory = std::make_shared<fnd::MemoryOutputStream_t>();
  openForOutputTo(memory);
  fnd::RunLoop_t& loop = fnd::RunLoop_t::Current();
  while (isOpen()) loop.RunUntil([this] { return !isOpen(); }, fnd::RunLoopClock_t::now() + nmsw::kOutputSlice);
  return memory->Data();
}

// Bytes and files get a new stream at each call, so they can be read from the start again; a
// stream part is handed on as it is.
std::shared_ptr<fnd::InputStream_t> MultiStreamWriter::streamForInput(const Part_t& part) {
  if (const auto* bytes = std::get_if<std::string>(&part)) return fnd::InputStream_t::WithData(*bytes);
  if (const auto* file = std::get_if<FilePart_t>(&part)) return fnd::InputStream_t::WithFileAtPath(file->path);
  if (const auto* stream = std::get_if<std::shared_ptr<fnd::InputStream_t>>(&part)) return *stream;
  return nullptr;
}

bool MultiStreamWriter::openNextInput() {
  if (mCurrentInput) mCurrentInput->Close();
  mCurrentInput.reset();
  if (mNextInputIndex >= mInputs.size()) return false;
  mCurrentInput = streamForInput(mInputs[mNextInputIndex]);
  ++mNextInputIndex;
  if (mCurrentInput) mCurrentInput->Open();
  return true;
}

void MultiStreamWriter::setErrorFrom(const fnd::Stream_t& stream) {
  if (stream.Error() && !mError) mError = stream.Error();
}

// A part that yields 0 is finished, and the next one goes on filling the same call. With parts of
// 3 and 5 bytes and a maxLength of 6, the first call takes 3 and 3, the second returns the last 2.
int64_t MultiStreamWriter::read(uint8_t* destination, size_t maxLength) {
  if (maxLength == 0) return 0;
  size_t count = 0;
  while (mCurrentInput) {
    const int64_t got = mCurrentInput->Read(destination + count, maxLength - count);
    if (got > 0) {
      count += static_cast<size_t>(got);
      if (count == maxLength) break;
    } else if (got == 0) {
      openNextInput();
    } else {
      setErrorFrom(*mCurrentInput);
      return got;
    }
  }
  return static_cast<int64_t>(count);
}

bool MultiStreamWriter::refillBuffer() {
  const int64_t got = read(mBuffer.get() + mBufferLength, static_cast<size_t>(mBufferSize - mBufferLength));
  if (got <= 0) return false;
  mBufferLength += static_cast<uint64_t>(got);
  return true;
}

bool MultiStreamWriter::writeToOutput() {
  const int64_t written = mOutput->Write(mBuffer.get(), static_cast<size_t>(mBufferLength));
  if (written <= 0) {
    setErrorFrom(*mOutput);
    return false;
  }
  const auto taken = static_cast<uint64_t>(written);
  std::memmove(mBuffer.get(), mBuffer.get() + taken, static_cast<size_t>(mBufferLength - taken));
  mBufferLength -= taken;
  // Refilling waits until at most half the buffer is left. With 32768 bytes held and 10000 taken,
  // 22768 remain and no input is read; after 10000 more, 12768 remain and up to 20000 are read.
  if (mBufferLength > mBufferSize / 2) return true;
  // The result is not needed: after a read error or the last part, bytes already held must still
  // go out before false ends the writing.
  refillBuffer();
  return mBufferLength > 0;
}

// The timer holds only weak references, so a writer or stream that is gone by then turns the retry
// into nothing. The locked stream also stays alive through the call, even if close() drops mOutput
// in it.
void MultiStreamWriter::retryWrite(const std::shared_ptr<fnd::OutputStream_t>& stream) {
  std::weak_ptr<bool> alive = mAlive;
  std::weak_ptr<fnd::OutputStream_t> weak = stream;
  fnd::RunLoop_t::Current().AddTimer(
      nmsw::kRetryInterval, false,
      [this, alive, weak] {
        const std::shared_ptr<fnd::OutputStream_t> live = weak.lock();
        if (!alive.lock() || !live) return;
        StreamHandleEvent(*live, fnd::kStreamEventHasSpaceAvailable);
      },
      fnd::kDefaultRunLoopMode);
}

void MultiStreamWriter::StreamHandleEvent(fnd::Stream_t& stream, fnd::StreamEvent_t event) {
  if (!mOutput || &stream != mOutput.get()) return;
  switch (event) {
    case fnd::kStreamEventOpenCompleted:
      if (openNextInput()) refillBuffer();
      break;
    case fnd::kStreamEventHasSpaceAvailable:
      // Only a bound pair has mInput; an output given by the caller is written at once.
      if (mInput) {
        const fnd::StreamStatus_t status = mInput->Status();
        if (status == fnd::StreamStatus_t::NotOpen || status == fnd::StreamStatus_t::Opening) {
          retryWrite(mOutput);
          break;
        }
      }
      if (!writeToOutput()) close();
      break;
    case fnd::kStreamEventEndEncountered:
      close();
      break;
    default:
      break;
  }
}

}  // namespace network

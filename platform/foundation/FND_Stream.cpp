/*
 * Implements input streams over bytes or a file, a memory output stream and a bound pair sharing a
 * ring buffer. Operations change the status and call Notify, which posts at most one pending copy
 * of an event to the scheduled loop; Deliver later clears that mark and calls the delegate.
 * Reading or writing usually queues the next event, so a delegate that handles one chunk per event
 * keeps being called. The ends of a pair wake each other through WriterChanged and ReaderChanged,
 * which take the pair's lock themselves and so must be called without it.
 */
#include "FND_Stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "FND_RegularFile.h"
#include "FND_RunLoop.h"

namespace fnd {

namespace fnd_stream {

StreamError_t PosixError(int code) {
  StreamError_t error;
  error.domain = "POSIX";
  error.code = code;
  error.description = std::strerror(code);
  return error;
}

class DataInputStream_t final : public InputStream_t {
 public:
  explicit DataInputStream_t(std::string bytes) : mBytes(std::move(bytes)) {}

  void Open() override {
    if (Status() != StreamStatus_t::NotOpen) return;
    SetStatus(StreamStatus_t::Open);
    Notify(kStreamEventOpenCompleted);
    Notify(mBytes.empty() ? kStreamEventEndEncountered : kStreamEventHasBytesAvailable);
  }
  void Close() override { SetStatus(StreamStatus_t::Closed); }

  int64_t Read(uint8_t* buffer, size_t maxLength) override {
    const StreamStatus_t status = Status();
    if (status == StreamStatus_t::AtEnd || status == StreamStatus_t::Closed) return 0;
    if (status != StreamStatus_t::Open) return -1;
    const size_t count = std::min(maxLength, mBytes.size() - mPosition);
    std::memcpy(buffer, mBytes.data() + mPosition, count);
    mPosition += count;
    if (mPosition == mBytes.size()) {
      // The status turns AtEnd only on a read that finds nothing. With 5 bytes and a 5-byte
      // buffer, the first read returns 5 and queues the end event while the stream stays Open; the
      // next read returns 0 and sets AtEnd.
      if (count == 0) SetStatus(StreamStatus_t::AtEnd);
      Notify(kStreamEventEndEncountered);
    } else {
      Notify(kStreamEventHasBytesAvailable);
    }
    return static_cast<int64_t>(count);
  }
  bool HasBytesAvailable() const override {
    return Status() == StreamStatus_t::Open && mPosition < mBytes.size();
  }

 private:
  std::string mBytes;
  size_t mPosition = 0;
};

class FileInputStream_t final : public InputStream_t {
 public:
  explicit FileInputStream_t(std::string path) : mPath(std::move(path)) {}
  ~FileInputStream_t() override { CloseFile(); }

  void Open() override {
    if (Status() != StreamStatus_t::NotOpen) return;
    mFd = OpenRegularFile(mPath, O_RDONLY);
    if (mFd < 0) {
      Fail(PosixError(errno));
      return;
    }
    SetStatus(StreamStatus_t::Open);
    Notify(kStreamEventOpenCompleted);
    Notify(kStreamEventHasBytesAvailable);
  }
  void Close() override {
    CloseFile();
    SetStatus(StreamStatus_t::Closed);
  }

  int64_t Read(uint8_t* buffer, size_t maxLength) override {
    const StreamStatus_t status = Status();
    if (status == StreamStatus_t::AtEnd || status == StreamStatus_t::Closed) return 0;
    if (status != StreamStatus_t::Open || mFd < 0) return -1;
    // A zero-length read would also make ::read return 0, which is taken for the end of the file
    // below.
    if (maxLength == 0) return 0;
    ssize_t count;
    // A read interrupted by a signal before it got any bytes is repeated rather than reported as
    // an error.
    do {
      count = ::read(mFd, buffer, maxLength);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
      Fail(PosixError(errno));
      return -1;
    }
    if (count == 0) {
      SetStatus(StreamStatus_t::AtEnd);
      Notify(kStreamEventEndEncountered);
      return 0;
    }
    Notify(kStreamEventHasBytesAvailable);
    return count;
  }
  // Stays true until a read has met the end, so it can be true when no byte is left; only Read
  // returning 0 settles it.
  bool HasBytesAvailable() const override { return Status() == StreamStatus_t::Open; }

 private:
  void CloseFile() {
    if (mFd >= 0) ::close(mFd);
    // Resetting the descriptor makes a second call harmless: the destructor after Close must not
    // close a number that may since have been given to another file.
    mFd = -1;
  }
  std::string mPath;
  int mFd = -1;
};

// The buffer both ends of a bound pair share, and how the ends wake each other.
struct PairState_t {
  // Guards all fields below. It is not recursive, so each end releases it before telling the other
  // end, whose handler locks it again.
  std::mutex lock;
  std::vector<uint8_t> buffer;
  // Stays below buffer.size(), while count never exceeds it; the buffer keeps its size once the
  // pair is made.
  size_t head = 0;   // first held byte
  size_t count = 0;  // bytes held
  bool writeClosed = false;
  bool readClosed = false;
};

class BoundOutputStream_t;

class BoundInputStream_t final : public InputStream_t {
 public:
  explicit BoundInputStream_t(std::shared_ptr<PairState_t> state) : mState(std::move(state)) {}
  ~BoundInputStream_t() override { MarkClosed(); }

  void Open() override {
    if (Status() != StreamStatus_t::NotOpen) return;
    SetStatus(StreamStatus_t::Open);
    Notify(kStreamEventOpenCompleted);
    // Bytes written, or a close, before this end was opened were not reported, because
    // WriterChanged ignores an end that is not Open. Asking again here catches up.
    WriterChanged();
  }
  void Close() override {
    MarkClosed();
    SetStatus(StreamStatus_t::Closed);
  }

  // Defined after BoundOutputStream_t, whose members it calls.
  int64_t Read(uint8_t* buffer, size_t maxLength) override;
  bool HasBytesAvailable() const override {
    std::lock_guard<std::mutex> guard(mState->lock);
    return Status() == StreamStatus_t::Open && mState->count > 0;
  }

  // The write end wrote or closed: tells the delegate what there is now.
  void WriterChanged() {
    if (Status() != StreamStatus_t::Open) return;
    bool bytes;
    bool ended;
    {
      std::lock_guard<std::mutex> guard(mState->lock);
      bytes = mState->count > 0;
      ended = mState->writeClosed;
    }
    // Held bytes come before the end: a closed writer is reported as the end only once the buffer
    // has been drained.
    if (bytes) {
      Notify(kStreamEventHasBytesAvailable);
    } else if (ended) {
      Notify(kStreamEventEndEncountered);
    }
  }

  // Weak in both directions, so the two ends do not keep each other alive; the shared state lives
  // as long as either end.
  std::weak_ptr<BoundOutputStream_t> output;

 private:
  void MarkClosed();
  std::shared_ptr<PairState_t> mState;
};

class BoundOutputStream_t final : public OutputStream_t {
 public:
  explicit BoundOutputStream_t(std::shared_ptr<PairState_t> state) : mState(std::move(state)) {}
  ~BoundOutputStream_t() override { MarkClosed(); }

  void Open() override {
    if (Status() != StreamStatus_t::NotOpen) return;
    SetStatus(StreamStatus_t::Open);
    Notify(kStreamEventOpenCompleted);
    ReaderChanged();
  }
  void Close() override {
    MarkClosed();
    SetStatus(StreamStatus_t::Closed);
  }

  int64_t Write(const uint8_t* buffer, size_t length) override {
    if (Status() != StreamStatus_t::Open) return -1;
    size_t taken = 0;
    bool room;
    {
      std::lock_guard<std::mutex> guard(mState->lock);
      if (mState->readClosed) {
        // Marks a closed reader with a value no real count can reach, so that the failure is
        // raised after the lock is released.
        taken = SIZE_MAX;
      } else {
        PairState_t& s = *mState;
        const size_t capacity = s.buffer.size();
        taken = std::min(length, capacity - s.count);
        // The free part may wrap around the end of the ring: copy in up to two pieces.
        size_t tail = (s.head + s.count) % capacity;
        // With capacity 8, head 6, 1 byte held and 4 to write: tail is 7, so 1 byte goes to index
        // 7 and the other 3 to indexes 0 to 2.
        const size_t first = std::min(taken, capacity - tail);
        std::memcpy(s.buffer.data() + tail, buffer, first);
        std::memcpy(s.buffer.data(), buffer + first, taken - first);
        s.count += taken;
      }
      room = mState->count < mState->buffer.size();
    }
    if (taken == SIZE_MAX) {
      Fail(PosixError(EPIPE));
      return -1;
    }
    if (taken > 0) {
      if (const auto input = this->input.lock()) input->WriterChanged();
    }
    // A full buffer queues nothing here; ReaderChanged announces room once the read end has taken
    // bytes.
    if (room) Notify(kStreamEventHasSpaceAvailable);
    return static_cast<int64_t>(taken);
  }
  bool HasSpaceAvailable() const override {
    std::lock_guard<std::mutex> guard(mState->lock);
    // A closed read end counts as space so that a waiting writer is woken, tries to write and
    // learns of the EPIPE error.
    return Status() == StreamStatus_t::Open && (mState->readClosed || mState->count < mState->buffer.size());
  }

  bool StillHolds(StreamEvent_t event) const override {
    // Dropping a stale room event loses nothing: Deliver has already cleared its pending mark, so
    // the next ReaderChanged can queue it again.
    return event != kStreamEventHasSpaceAvailable || HasSpaceAvailable();
  }

  // The read end took bytes or closed: room to write again (or a write that will fail).
  void ReaderChanged() {
    if (Status() != StreamStatus_t::Open) return;
    if (HasSpaceAvailable()) Notify(kStreamEventHasSpaceAvailable);
  }

  std::weak_ptr<BoundInputStream_t> input;

 private:
  void MarkClosed() {
    {
      std::lock_guard<std::mutex> guard(mState->lock);
      // Close followed by the destructor comes here twice; the reader is told only the first time.
      if (mState->writeClosed) return;
      mState->writeClosed = true;
    }
    if (const auto in = input.lock()) in->WriterChanged();
  }
  std::shared_ptr<PairState_t> mState;
};

int64_t BoundInputStream_t::Read(uint8_t* buffer, size_t maxLength) {
  const StreamStatus_t status = Status();
  if (status == StreamStatus_t::AtEnd || status == StreamStatus_t::Closed) return 0;
  if (status != StreamStatus_t::Open) return -1;
  size_t taken;
  bool ended = false;
  {
    std::lock_guard<std::mutex> guard(mState->lock);
    PairState_t& s = *mState;
    taken = std::min(maxLength, s.count);
    const size_t capacity = s.buffer.size();
    // The mirror of Write: with capacity 8, head 6, 5 bytes held and 4 wanted, 2 come from indexes
    // 6 and 7 and 2 from the start. Head becomes (6 + 4) % 8 = 2 and 1 byte remains.
    const size_t first = std::min(taken, capacity - s.head);
    std::memcpy(buffer, s.buffer.data() + s.head, first);
    std::memcpy(buffer + first, s.buffer.data(), taken - first);
    s.head = (s.head + taken) % capacity;
    s.count -= taken;
    // An empty ring restarts at index 0, so the next write is copied in one piece.
    if (s.count == 0) s.head = 0;
    ended = s.count == 0 && s.writeClosed;
  }
  // An empty buffer means the end only when the writer has closed; otherwise more may come. A
  // zero-length request is answered with 0, not with would-block.
  if (taken == 0 && !ended) return maxLength == 0 ? 0 : kStreamWouldBlock;
  if (taken > 0) {
    if (const auto out = output.lock()) out->ReaderChanged();
  }
  if (taken == 0) {
    SetStatus(StreamStatus_t::AtEnd);
    Notify(kStreamEventEndEncountered);
    return 0;
  }
  // Called on itself to queue what comes next: more bytes if some remain, or the end if this read
  // drained a closed pair. The status becomes AtEnd on the following read.
  WriterChanged();
  return static_cast<int64_t>(taken);
}

void BoundInputStream_t::MarkClosed() {
  {
    std::lock_guard<std::mutex> guard(mState->lock);
    if (mState->readClosed) return;
    mState->readClosed = true;
  }
  if (const auto out = output.lock()) out->ReaderChanged();
}

}  // namespace fnd_stream

namespace fs_ = fnd_stream;

// Where a stream's events go: the loop, its mode and the events queued but not delivered.
struct Stream_t::Schedule_t {
  std::mutex lock;
  std::weak_ptr<RunLoop_t> loop;
  std::string mode;
  // One bit per event posted but not yet delivered.
  unsigned pending = 0;
};

StreamDelegate_t::~StreamDelegate_t() = default;
Stream_t::Stream_t() : mSchedule(std::make_shared<Schedule_t>()) {}
Stream_t::~Stream_t() = default;

void Stream_t::ScheduleInRunLoop(RunLoop_t& loop, const std::string& mode) {
  std::lock_guard<std::mutex> guard(mSchedule->lock);
  mSchedule->loop = loop.shared_from_this();
  mSchedule->mode = mode;
}

void Stream_t::RemoveFromRunLoop() {
  std::lock_guard<std::mutex> guard(mSchedule->lock);
  mSchedule->loop.reset();
  // Functions already posted cannot be recalled from the loop; with their bits cleared, Deliver
  // returns without calling the delegate.
  mSchedule->pending = 0;
}

void Stream_t::Notify(StreamEvent_t event) {
  const std::shared_ptr<Schedule_t> schedule = mSchedule;
  if (!schedule) return;
  std::shared_ptr<RunLoop_t> loop;
  std::string mode;
  {
    std::lock_guard<std::mutex> guard(schedule->lock);
    loop = schedule->loop.lock();
    if (!loop || (schedule->pending & event) != 0) return;
    schedule->pending |= event;
    mode = schedule->mode;
  }
  // Queued events hold the stream weakly, so they do not prolong its life; an event whose stream
  // is gone does nothing.
  std::weak_ptr<Stream_t> weak = weak_from_this();
  loop->Post(
      [weak, event] {
        if (const std::shared_ptr<Stream_t> stream = weak.lock()) stream->Deliver(event);
      },
      mode);
}

void Stream_t::Deliver(StreamEvent_t event) {
  {
    std::lock_guard<std::mutex> guard(mSchedule->lock);
    if ((mSchedule->pending & event) == 0) return;  // taken off the loop meanwhile
    // Cleared before the delegate is called, so that a read or write inside the handler can queue
    // the same event again. The lock is released first as well, because Notify takes it.
    mSchedule->pending &= ~static_cast<unsigned>(event);
  }
  if (mDelegate && StillHolds(event)) mDelegate->StreamHandleEvent(*this, event);
}

bool Stream_t::StillHolds(StreamEvent_t) const { return true; }

void Stream_t::Fail(StreamError_t error) {
  // Stored before the status, so that whoever sees Error also finds the error.
  mError = std::move(error);
  mStatus = StreamStatus_t::Error;
  Notify(kStreamEventErrorOccurred);
}

std::shared_ptr<InputStream_t> InputStream_t::WithData(std::string bytes) {
  return std::make_shared<fs_::DataInputStream_t>(std::move(bytes));
}

std::shared_ptr<InputStream_t> InputStream_t::WithFileAtPath(std::string path) {
  return std::make_shared<fs_::FileInputStream_t>(std::move(path));
}

std::shared_ptr<OutputStream_t> OutputStream_t::ToMemory() { return std::make_shared<MemoryOutputStream_t>(); }

void MemoryOutputStream_t::Open() {
  if (Status() != StreamStatus_t::NotOpen) return;
  SetStatus(StreamStatus_t::Open);
  Notify(kStreamEventOpenCompleted);
  Notify(kStreamEventHasSpaceAvailable);
}

void MemoryOutputStream_t::Close() { SetStatus(StreamStatus_t::Closed); }

int64_t MemoryOutputStream_t::Write(const uint8_t* buffer, size_t length) {
  if (Status() != StreamStatus_t::Open) return -1;
  mData.append(reinterpret_cast<const char*>(buffer), length);
  Notify(kStreamEventHasSpaceAvailable);
  return static_cast<int64_t>(length);
}

bool MemoryOutputStream_t::HasSpaceAvailable() const { return Status() == StreamStatus_t::Open; }

BoundStreamPair_t CreateBoundStreamPair(size_t bufferSize) {
  auto state = std::make_shared<fs_::PairState_t>();
  // At least one byte, because the ring positions are taken modulo this size and zero would divide
  // by zero.
  state->buffer.resize(std::max<size_t>(bufferSize, 1));
  auto input = std::make_shared<fs_::BoundInputStream_t>(state);
  auto output = std::make_shared<fs_::BoundOutputStream_t>(state);
  input->output = output;
  output->input = input;
  return BoundStreamPair_t{input, output};
}

}  // namespace fnd

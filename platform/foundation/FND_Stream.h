// Byte streams driven by a run loop: input streams over a block of bytes or a file, an
// output stream into memory, and a bound pair (what is written into one end is read from
// the other, through a buffer of the pair's own). A stream scheduled on a run loop tells
// its delegate on that loop what it can do next (open, bytes to read, room to write, end,
// error); a stream that is not scheduled is used by plain calls.
//
// No call blocks. A bound pair's read end that holds no byte while its write end is still
// open answers kStreamWouldBlock; its delegate hears "bytes available" once bytes arrive.
// Each end of a pair belongs to one thread; the pair's buffer may be shared by two.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace fnd {

class RunLoop_t;

enum class StreamStatus_t { NotOpen, Opening, Open, Reading, Writing, AtEnd, Closed, Error };

// Events, as bits: one delivery carries one event.
enum StreamEvent_t : unsigned {
  kStreamEventNone = 0,
  kStreamEventOpenCompleted = 1u << 0,
  kStreamEventHasBytesAvailable = 1u << 1,
  kStreamEventHasSpaceAvailable = 1u << 2,
  kStreamEventErrorOccurred = 1u << 3,
  kStreamEventEndEncountered = 1u << 4,
};

// Read answers: no byte now, but the stream has not ended.
inline constexpr int64_t kStreamWouldBlock = -2;

struct StreamError_t {
  std::string domain;  // "POSIX" for system errors
  long code = 0;       // errno for system errors
  std::string description;
};

class Stream_t;

class StreamDelegate_t {
 public:
  virtual ~StreamDelegate_t();
  virtual void StreamHandleEvent(Stream_t& stream, StreamEvent_t event) = 0;
};

class Stream_t : public std::enable_shared_from_this<Stream_t> {
 public:
  virtual ~Stream_t();
  Stream_t(const Stream_t&) = delete;
  Stream_t& operator=(const Stream_t&) = delete;

  virtual void Open() = 0;
  virtual void Close() = 0;
  StreamStatus_t Status() const { return mStatus.load(); }
  // The stream's error once its status is Error.
  const std::optional<StreamError_t>& Error() const { return mError; }

  // The delegate is not owned; null stops the reports.
  void SetDelegate(StreamDelegate_t* delegate) { mDelegate = delegate; }
  StreamDelegate_t* Delegate() const { return mDelegate; }
  // Events are delivered on `loop` in `mode` from now on (one loop at a time).
  void ScheduleInRunLoop(RunLoop_t& loop, const std::string& mode);
  void RemoveFromRunLoop();

 protected:
  Stream_t();
  // Queues the event for the delegate on the scheduled loop; an event already queued and
  // not yet delivered is not queued twice. Nothing happens while not scheduled. Thread-safe.
  void Notify(StreamEvent_t event);
  void SetStatus(StreamStatus_t status) { mStatus.store(status); }
  void Fail(StreamError_t error);
  // Whether a queued event still holds when its turn comes; one that no longer does (room
  // announced, then filled) is dropped rather than delivered.
  virtual bool StillHolds(StreamEvent_t event) const;

 private:
  struct Schedule_t;
  void Deliver(StreamEvent_t event);

  std::atomic<StreamStatus_t> mStatus{StreamStatus_t::NotOpen};
  std::optional<StreamError_t> mError;
  StreamDelegate_t* mDelegate = nullptr;
  std::shared_ptr<Schedule_t> mSchedule;
};

class InputStream_t : public Stream_t {
 public:
  // Reads up to `maxLength` bytes: the count read, 0 at the end (and once closed: a closed
  // stream yields nothing more), kStreamWouldBlock when no byte is there yet, -1 before
  // opening and on an error (see Error()).
  virtual int64_t Read(uint8_t* buffer, size_t maxLength) = 0;
  virtual bool HasBytesAvailable() const = 0;

  // A stream over a copy of the bytes.
  static std::shared_ptr<InputStream_t> WithData(std::string bytes);
  // A stream over the regular file at the path (UTF-8 bytes), opened by Open; a file that
  // cannot be opened puts the stream into Error at Open.
  static std::shared_ptr<InputStream_t> WithFileAtPath(std::string path);
};

class OutputStream_t : public Stream_t {
 public:
  // Writes up to `length` bytes: the count taken (possibly fewer, never more than there is
  // room for), or -1 on an error (see Error()).
  virtual int64_t Write(const uint8_t* buffer, size_t length) = 0;
  virtual bool HasSpaceAvailable() const = 0;

  // A stream that keeps everything written to it (see MemoryOutputStream_t::Data).
  static std::shared_ptr<OutputStream_t> ToMemory();
};

class MemoryOutputStream_t final : public OutputStream_t {
 public:
  void Open() override;
  void Close() override;
  int64_t Write(const uint8_t* buffer, size_t length) override;
  bool HasSpaceAvailable() const override;
  // Everything written so far.
  const std::string& Data() const { return mData; }

 private:
  std::string mData;
};

struct BoundStreamPair_t {
  std::shared_ptr<InputStream_t> input;
  std::shared_ptr<OutputStream_t> output;
};

// A pair whose read end gives what was written into its write end, through a buffer of
// `bufferSize` bytes (at least 1). The read end ends once the write end is closed and the
// buffer read; a write after the read end was closed fails.
BoundStreamPair_t CreateBoundStreamPair(size_t bufferSize);

}  // namespace fnd

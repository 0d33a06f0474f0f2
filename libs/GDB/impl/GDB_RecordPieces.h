// Records of a record file encoded ahead of the saving thread on worker threads, and
// written in file order.
//
// The body is cut into numbered pieces (one track's record, a run of waypoints' records);
// workers, and the saving thread itself when it needs a piece that no worker has taken
// yet, encode the pieces in order, each into a record buffer of its own, while the saving
// thread writes the finished ones in order. The workers stay within a window ahead of the
// piece written next (a few pieces, more while the finished pieces waiting hold little),
// so at most a few pieces' bytes are in memory at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DOC_Info.h"
#include "GDB_RecordWriter.h"

namespace bin {
class ostream;
}

namespace gdb {

class RecordPieces_t {
 public:
  // Appends the records of piece `index` to the buffer. It runs on any of the threads,
  // several pieces at once, so it must only read what other pieces' encoding reads, and
  // change only what belongs to its own piece.
  using Encode_t = std::function<void(std::size_t index, RecordBuffer_t& buffer)>;

  // Starts the workers (none for fewer than two pieces).
  RecordPieces_t(std::size_t count, doc::Info_t const& info, std::wstring const& folder, Encode_t encode);
  // Stops the workers (a piece being encoded is finished first) and joins them.
  ~RecordPieces_t();
  // The same before the end of the object's life: once it returns, no piece is being
  // encoded, and none will be but by WriteNext on the calling thread.
  void Stop();
  RecordPieces_t(RecordPieces_t const&) = delete;
  RecordPieces_t& operator=(RecordPieces_t const&) = delete;

  // Writes the next piece's records to the stream; false when every piece is written.
  // The error that encoding the piece threw (on whichever thread) is thrown here after the
  // piece's records before it are written, as a plain walk would have thrown it.
  bool WriteNext(bin::ostream& out);
  // Every piece not written yet, in order.
  void WriteAll(bin::ostream& out);

  // The worker threads a save starts: one per usable core but the saving thread's, at
  // least two and at most five.
  static unsigned WorkerCount();

 private:
  enum class State_t { Queued, Encoding, Done };
  struct Piece_t {
    std::unique_ptr<RecordBuffer_t> buffer;
    std::exception_ptr error;
    State_t state = State_t::Queued;
  };

  // Under the lock: the next queued piece may be taken.
  bool MayClaim() const;
  void Work();
  // Encodes the piece; runs without the lock (the piece is claimed).
  void Encode(std::size_t index);

  doc::Info_t const mInfo;
  std::wstring const mFolder;
  Encode_t const mEncode;
  std::size_t mWindow = 0;
  // Every piece, in file order; never resized, so a piece stays where it is.
  std::deque<Piece_t> mPieces;

  std::mutex mMutex;
  std::condition_variable mClaimable;
  std::condition_variable mFinished;
  std::size_t mNextClaim = 0;
  std::size_t mNextWrite = 0;
  // The bytes of the finished pieces not yet written.
  std::size_t mAheadBytes = 0;
  // Workers waiting for a piece to take, and whether the saving thread waits for one to
  // finish: wake-ups go only to who waits.
  std::size_t mIdleWorkers = 0;
  bool mWriterWaits = false;
  bool mStop = false;
  std::vector<std::thread> mWorkers;
};

}  // namespace gdb

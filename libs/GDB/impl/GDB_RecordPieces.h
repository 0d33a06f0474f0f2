// Records of a record file encoded ahead of the saving thread on worker threads, and
// written in file order.
//
// The body is cut into pieces (one track's record, a run of waypoints' records), added in
// file order, also while the saving thread still walks its tables for the next ones;
// workers, and the saving thread itself when it needs a piece that no worker has taken
// yet, encode the pieces in order, each into a record buffer of its own, while the saving
// thread writes the finished ones in order. The workers stay within a window ahead of the
// piece written next (a few pieces, more while the finished pieces waiting hold little),
// so at most a few pieces' bytes are in memory at once. A written piece's buffer keeps its
// storage for a later piece. When the records go to a file, a worker starts the disk
// write of every few megabytes written, so the save's final flush finds little left.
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
class ofstream;
}  // namespace bin

namespace gdb {

class RecordPieces_t {
 public:
  // Appends the records of one piece to the buffer. It runs on any of the threads,
  // several pieces at once, so it must only read what other pieces' encoding reads, and
  // change only what belongs to its own piece.
  using Encode_t = std::function<void(RecordBuffer_t& buffer)>;

  // No piece yet, no worker yet.
  RecordPieces_t(doc::Info_t const& info, std::wstring const& folder);
  // Stops the workers (a piece being encoded is finished first) and joins them.
  ~RecordPieces_t();
  // The same before the end of the object's life: once it returns, no piece is being
  // encoded, and none will be but by WriteNext on the calling thread.
  void Stop();
  RecordPieces_t(RecordPieces_t const&) = delete;
  RecordPieces_t& operator=(RecordPieces_t const&) = delete;

  // Adds the next piece in file order (on the saving thread). From the second piece on,
  // workers are started as pieces come, up to WorkerCount().
  void Add(Encode_t encode);

  // Writes the next piece's records to the stream; false when every piece added is
  // written. The error that encoding the piece threw (on whichever thread) is thrown here
  // after the piece's records before it are written, as a plain walk would have thrown it.
  bool WriteNext(bin::ostream& out);
  // Writes the pieces finished by now, in order, without waiting for any or encoding any.
  void WriteFinished(bin::ostream& out);
  // Every piece not written yet, in order.
  void WriteAll(bin::ostream& out);

  // The worker threads a save starts: one per usable core but the saving thread's, at
  // least two and at most five.
  static unsigned WorkerCount();

 private:
  enum class State_t { Queued, Encoding, Done };
  struct Piece_t {
    explicit Piece_t(Encode_t f) : encode(std::move(f)) {}
    Encode_t encode;
    std::unique_ptr<RecordBuffer_t> buffer;
    std::exception_ptr error;
    State_t state = State_t::Queued;
  };

  // Under the lock: the next queued piece may be taken.
  bool MayClaim() const;
  // Under the lock: claims the next queued piece, with a spare buffer when there is one.
  Piece_t& Claim();
  // Under the lock: marks the piece encoded.
  void Finish(Piece_t& piece);
  void Work();
  // Encodes the piece; runs without the lock (the piece is claimed).
  void Encode(Piece_t& piece);
  // Writes a finished piece (taken off the queue under the lock) and throws its error.
  void Write(Piece_t& piece, bin::ostream& out);
  // After a write: when the output is a file and enough bytes went to it since the last
  // time, asks a worker to start their disk write.
  void AskWriteback(bin::ostream& out);

  doc::Info_t const mInfo;
  std::wstring const mFolder;
  std::size_t mWindow = 0;
  // Every piece, in file order; pieces are only added at the end, so a piece stays where
  // it is.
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
  // The buffers of written pieces, emptied but with their storage, for the next pieces.
  std::vector<std::unique_ptr<RecordBuffer_t>> mSpare;
  // The buffer of the piece written last, which goes to the spares at the next write
  // (only the saving thread uses it).
  std::unique_ptr<RecordBuffer_t> mWritten;
  // The file being written, once a disk write is asked for, and the bytes of it that a
  // worker is to start writing next.
  bin::ofstream const* mFile = nullptr;
  unsigned long mWritebackFrom = 0;
  unsigned long mWritebackTo = 0;
  // The end of the bytes asked for so far (only the saving thread uses it).
  unsigned long mWritebackAsked = 0;
  // Started and joined by the saving thread only.
  std::vector<std::thread> mWorkers;
};

}  // namespace gdb

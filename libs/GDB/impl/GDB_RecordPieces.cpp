#include "GDB_RecordPieces.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <sched.h>

#include "BIN_Stream.h"

namespace gdb {

namespace gdb_record_pieces {
// The worker threads: one per core but the saving thread's, at least gcLeastWorkers
// (with a single one, encoding stalls whenever the saving thread waits in a write and
// that worker is held by the window: on two cores two workers save a fifth of the time)
// and at most gcMostWorkers (encoding a track's points waits mostly on their first touch,
// so more workers overlap more of those waits: five saved a tenth of the time over three
// on eight cores, seven no more than five).
constexpr unsigned gcLeastWorkers = 2;
constexpr unsigned gcMostWorkers = 5;
// How far the workers may run ahead of the piece the saving thread writes next: always
// one piece per worker and two more; beyond that, while the finished pieces waiting to be
// written hold less than gcAheadBytes, up to gcMostAhead pieces.
constexpr std::size_t gcSparePieces = 2;
constexpr std::size_t gcAheadBytes = std::size_t{4} << 20;
constexpr std::size_t gcMostAhead = 64;

// The cores this process may run on (its affinity mask), at least one.
unsigned UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  return std::max(std::thread::hardware_concurrency(), 1u);
}
}  // namespace gdb_record_pieces

unsigned RecordPieces_t::WorkerCount() {
  using namespace gdb_record_pieces;
  unsigned const cores = UsableCores();
  return std::clamp(cores > 1 ? cores - 1 : 1u, gcLeastWorkers, gcMostWorkers);
}

RecordPieces_t::RecordPieces_t(std::size_t count, doc::Info_t const& info, std::wstring const& folder,
                               Encode_t encode)
    : mInfo(info), mFolder(folder), mEncode(std::move(encode)), mPieces(count) {
  using namespace gdb_record_pieces;
  // A single piece is encoded by the saving thread when it is written.
  if (count < 2) return;
  unsigned const workers = static_cast<unsigned>(std::min<std::size_t>(WorkerCount(), count));
  mWindow = workers + gcSparePieces;
  for (unsigned i = 0; i < workers; ++i) {
    try {
      mWorkers.emplace_back([this] { Work(); });
    } catch (std::system_error const&) {
      // No more threads to be had: the saving thread encodes what no worker takes.
      break;
    }
  }
}

RecordPieces_t::~RecordPieces_t() { Stop(); }

void RecordPieces_t::Stop() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mClaimable.notify_all();
  for (std::thread& worker : mWorkers) worker.join();
  mWorkers.clear();
}

bool RecordPieces_t::MayClaim() const {
  using namespace gdb_record_pieces;
  if (mNextClaim >= mPieces.size()) return false;
  std::size_t const ahead = mNextClaim - mNextWrite;
  return ahead < mWindow || (ahead < gcMostAhead && mAheadBytes < gcAheadBytes);
}

void RecordPieces_t::Work() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    ++mIdleWorkers;
    mClaimable.wait(lock, [this] { return mStop || MayClaim(); });
    --mIdleWorkers;
    if (mStop) return;
    std::size_t const index = mNextClaim++;
    Piece_t& piece = mPieces[index];
    piece.state = State_t::Encoding;
    // One wake-up at a time: a woken worker wakes the next while pieces are left to take,
    // rather than every worker (and the saving thread's core) at each written piece.
    if (mIdleWorkers != 0 && MayClaim()) mClaimable.notify_one();
    lock.unlock();
    Encode(index);
    lock.lock();
    piece.state = State_t::Done;
    if (piece.buffer) mAheadBytes += piece.buffer->Size();
    if (mWriterWaits) mFinished.notify_one();
  }
}

void RecordPieces_t::Encode(std::size_t index) {
  Piece_t& piece = mPieces[index];
  try {
    piece.buffer = std::make_unique<RecordBuffer_t>(mInfo, mFolder);
    mEncode(index, *piece.buffer);
  } catch (...) {
    piece.error = std::current_exception();
  }
}

bool RecordPieces_t::WriteNext(bin::ostream& out) {
  Piece_t* next = nullptr;
  bool wake = false;
  {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mNextWrite >= mPieces.size()) return false;
    Piece_t& piece = mPieces[mNextWrite];
    if (piece.state == State_t::Queued) {
      // No worker has come to it (claims go in order, so it is the next to claim):
      // encoding it here beats waiting.
      ++mNextClaim;
      piece.state = State_t::Encoding;
      lock.unlock();
      Encode(mNextWrite);
      lock.lock();
      piece.state = State_t::Done;
    } else {
      mWriterWaits = true;
      mFinished.wait(lock, [&piece] { return piece.state == State_t::Done; });
      mWriterWaits = false;
      if (piece.buffer) mAheadBytes -= piece.buffer->Size();
    }
    ++mNextWrite;
    next = &piece;
    // The window moved on: a waiting worker may take the next piece.
    wake = mIdleWorkers != 0 && MayClaim();
  }
  if (wake) mClaimable.notify_one();
  if (next->buffer) {
    next->buffer->WriteTo(out);
    next->buffer.reset();
  }
  if (next->error) std::rethrow_exception(next->error);
  return true;
}

void RecordPieces_t::WriteAll(bin::ostream& out) {
  while (WriteNext(out)) {
  }
}

}  // namespace gdb

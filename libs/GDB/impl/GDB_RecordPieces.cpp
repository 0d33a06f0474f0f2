#include "GDB_RecordPieces.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <sched.h>

#include "BIN_FileStream.h"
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
// The bytes written to a file between two starts of their disk write (the records are
// on the disk by the time the save's final flush asks for them, instead of all being
// written out by that flush), and the system's page, the unit of that write.
constexpr unsigned long gcWritebackBytes = 2ul << 20;
constexpr unsigned long gcPageBytes = 4096;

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

RecordPieces_t::RecordPieces_t(doc::Info_t const& info, std::wstring const& folder) : mInfo(info), mFolder(folder) {}

RecordPieces_t::~RecordPieces_t() { Stop(); }

void RecordPieces_t::Stop() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mClaimable.notify_all();
  for (std::thread& worker : mWorkers) worker.join();
  mWorkers.clear();
  mSpare.clear();
  mWritten.reset();
}

void RecordPieces_t::Add(Encode_t encode) {
  using namespace gdb_record_pieces;
  std::size_t pieces = 0;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mPieces.emplace_back(std::move(encode));
    pieces = mPieces.size();
    wake = mIdleWorkers != 0 && MayClaim();
  }
  if (wake) mClaimable.notify_one();
  // A single piece is encoded by the saving thread when it is written; from the second
  // on, a worker a piece until there are enough.
  if (pieces < 2 || mStop) return;
  std::size_t const wanted = std::min<std::size_t>(WorkerCount(), pieces);
  while (mWorkers.size() < wanted) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mWindow = mWorkers.size() + 1 + gcSparePieces;
    }
    try {
      mWorkers.emplace_back([this] { Work(); });
    } catch (std::system_error const&) {
      // No more threads to be had: the saving thread encodes what no worker takes.
      std::lock_guard<std::mutex> lock(mMutex);
      mWindow = mWorkers.size() + gcSparePieces;
      break;
    }
  }
}

bool RecordPieces_t::MayClaim() const {
  using namespace gdb_record_pieces;
  if (mNextClaim >= mPieces.size()) return false;
  std::size_t const ahead = mNextClaim - mNextWrite;
  return ahead < mWindow || (ahead < gcMostAhead && mAheadBytes < gcAheadBytes);
}

RecordPieces_t::Piece_t& RecordPieces_t::Claim() {
  Piece_t& piece = mPieces[mNextClaim++];
  piece.state = State_t::Encoding;
  if (!mSpare.empty()) {
    piece.buffer = std::move(mSpare.back());
    mSpare.pop_back();
  }
  return piece;
}

void RecordPieces_t::Finish(Piece_t& piece) {
  piece.state = State_t::Done;
  if (piece.buffer) mAheadBytes += piece.buffer->Size();
}

void RecordPieces_t::Work() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    ++mIdleWorkers;
    mClaimable.wait(lock, [this] { return mStop || mWritebackTo > mWritebackFrom || MayClaim(); });
    --mIdleWorkers;
    if (mStop) return;
    if (mWritebackTo > mWritebackFrom) {
      // Taken under the lock: the saving thread sets them again with the next request.
      bin::ofstream const* const file = mFile;
      unsigned long const from = std::exchange(mWritebackFrom, mWritebackTo);
      unsigned long const to = mWritebackTo;
      lock.unlock();
      file->StartWriteback(from, to);
      lock.lock();
      continue;
    }
    Piece_t& piece = Claim();
    // One wake-up at a time: a woken worker wakes the next while pieces are left to take,
    // rather than every worker (and the saving thread's core) at each written piece.
    if (mIdleWorkers != 0 && MayClaim()) mClaimable.notify_one();
    lock.unlock();
    Encode(piece);
    lock.lock();
    Finish(piece);
    if (mWriterWaits) mFinished.notify_one();
  }
}

void RecordPieces_t::Encode(Piece_t& piece) {
  try {
    if (!piece.buffer) piece.buffer = std::make_unique<RecordBuffer_t>(mInfo, mFolder);
    piece.encode(*piece.buffer);
  } catch (...) {
    piece.error = std::current_exception();
  }
  // What the encoding held on to goes now rather than with the whole save.
  piece.encode = nullptr;
}

bool RecordPieces_t::WriteNext(bin::ostream& out) {
  Piece_t* next = nullptr;
  bool wake = false;
  {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mWritten) mSpare.push_back(std::move(mWritten));
    if (mNextWrite >= mPieces.size()) return false;
    Piece_t& piece = mPieces[mNextWrite];
    if (piece.state == State_t::Queued) {
      // No worker has come to it (claims go in order, so it is the next to claim):
      // encoding it here beats waiting.
      Claim();
      lock.unlock();
      Encode(piece);
      lock.lock();
      Finish(piece);
    } else if (piece.state != State_t::Done) {
      mWriterWaits = true;
      mFinished.wait(lock, [&piece] { return piece.state == State_t::Done; });
      mWriterWaits = false;
    }
    if (piece.buffer) mAheadBytes -= piece.buffer->Size();
    ++mNextWrite;
    next = &piece;
    // The window moved on: a waiting worker may take the next piece.
    wake = mIdleWorkers != 0 && MayClaim();
  }
  if (wake) mClaimable.notify_one();
  Write(*next, out);
  return true;
}

void RecordPieces_t::WriteFinished(bin::ostream& out) {
  for (;;) {
    Piece_t* next = nullptr;
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mWritten) mSpare.push_back(std::move(mWritten));
      if (mNextWrite >= mPieces.size() || mPieces[mNextWrite].state != State_t::Done) return;
      next = &mPieces[mNextWrite++];
      if (next->buffer) mAheadBytes -= next->buffer->Size();
      wake = mIdleWorkers != 0 && MayClaim();
    }
    if (wake) mClaimable.notify_one();
    Write(*next, out);
  }
}

void RecordPieces_t::Write(Piece_t& piece, bin::ostream& out) {
  if (piece.buffer) {
    piece.buffer->WriteTo(out);
    mWritten = std::move(piece.buffer);
    AskWriteback(out);
  }
  if (piece.error) std::rethrow_exception(piece.error);
}

void RecordPieces_t::WriteAll(bin::ostream& out) {
  while (WriteNext(out)) {
  }
}

void RecordPieces_t::AskWriteback(bin::ostream& out) {
  using namespace gdb_record_pieces;
  auto const* file = dynamic_cast<bin::ofstream const*>(&out);
  if (file == nullptr || !out.good()) return;
  // Whole pages only: the last one is still being filled.
  unsigned long const end = out.tellp() / gcPageBytes * gcPageBytes;
  if (end < mWritebackAsked + gcWritebackBytes) return;
  mWritebackAsked = end;
  if (mWorkers.empty()) {
    // No worker to hand it to: a start of the disk write does not wait for it.
    file->StartWriteback(mWritebackFrom, end);
    mWritebackFrom = end;
    return;
  }
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mFile = file;
    mWritebackTo = end;
    wake = mIdleWorkers != 0;
  }
  if (wake) mClaimable.notify_one();
}

}  // namespace gdb

#include "GDB_Export100to143.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

#include "BASE_Exception.h"
#include "BIN_FileStream.h"
#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_Database.h"
#include "GDB_GeocacheData.h"
#include "GDB_Map.h"
#include "GDB_OldTrack.h"
#include "GDB_RecordWriter.h"
#include "GDB_Route0.h"
#include "GDB_String.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Versioned.h"
#include "GDB_Volume.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"

namespace gdb {

namespace gdb_export100to143 {
constexpr unsigned short gcFirstCurrentVersion = 144;
// Above this data version the file ends with the end record.
constexpr unsigned short gcLastVersionWithoutEnd = 128;
// The worker threads that encode track records: one per core but the saving thread's,
// at least gcLeastWorkers (with a single one, encoding stalls whenever the saving thread
// waits in a write and that worker is held by the window: on two cores two workers save
// a fifth of the time) and at most gcMostWorkers (encoding a point waits mostly on its
// first touch, so more workers overlap more of those waits: five saved a tenth of the
// time over three on eight cores, seven no more than five).
constexpr unsigned gcLeastWorkers = 2;
constexpr unsigned gcMostWorkers = 5;
// How far the workers may run ahead of the record the saving thread writes next: always
// one record per worker and two more; beyond that, while the finished records waiting to
// be written hold less than gcAheadBytes, up to gcMostAhead records.
constexpr std::size_t gcSpareRecords = 2;
constexpr std::size_t gcAheadBytes = std::size_t{4} << 20;
constexpr std::size_t gcMostAhead = 64;
// Workers that found the window full wait until the records ahead take no more than
// this share of it (in records and in bytes).
constexpr std::size_t gcRefillShare = 2;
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

unsigned WorkerCount() {
  unsigned const cores = UsableCores();
  return std::clamp(cores > 1 ? cores - 1 : 1u, gcLeastWorkers, gcMostWorkers);
}

// The waypoints' "W" records are encoded in chunks of this many waypoints, on at most
// gcMostEncoders threads (the saving thread's included) and at most one a core.
constexpr std::size_t gcChunkWaypoints = 256;
constexpr unsigned gcMostEncoders = 6;
}  // namespace gdb_export100to143

// The "T" records of one save, in the database's track order, encoded ahead of the
// saving thread. The saving thread loads every track's points first (the one lazy fill a
// track does while it is written); then workers, and the saving thread itself when it
// needs a record that no worker has taken yet, encode the tracks in order, each into a
// record buffer of its own, while the saving thread writes the finished ones in order.
// The workers stay within a window ahead of the record written next, so at most a few
// tracks' records are in memory at once.
class OldTrackRecords_t {
 public:
  OldTrackRecords_t(Database_t const& database, doc::Info_t const& info, std::wstring const& folder);
  // Stops the workers (a record being encoded is finished first) and joins them.
  ~OldTrackRecords_t();
  OldTrackRecords_t(OldTrackRecords_t const&) = delete;
  OldTrackRecords_t& operator=(OldTrackRecords_t const&) = delete;

  // Writes the next track's record; false when every track's is written. The error that
  // encoding this record threw (on whichever thread) is thrown here, as a plain walk
  // would have thrown it; the records before it are written.
  bool WriteNext(doc::Output_t& out);

 private:
  enum class State_t { Queued, Encoding, Done };
  struct Job_t {
    Job_t(TrackId_t const& key, Track_t const& item) : id(key), track(item) {}
    TrackId_t const& id;
    Track_t const& track;
    bin::record_t record{'T'};
    std::exception_ptr error;
    State_t state = State_t::Queued;
  };

  // Under the lock: the next queued track may be taken, within the window (share 1) or
  // within the given share of it.
  bool MayClaim(std::size_t share = 1) const;
  // Under the lock: claims the next queued track, with a written record's buffer to
  // encode into when one is spare.
  Job_t& Claim();
  void Work();
  // Encodes the job's record; runs without the lock (the job is claimed).
  void Encode(Job_t& job) const;
  // On the saving thread, after a record: when the output is a file and enough bytes went
  // to it since the last time, asks a worker to start their disk write.
  void AskWriteback(doc::Output_t& out);

  doc::Info_t const mInfo;
  std::wstring const mFolder;
  std::size_t mWindow = 0;
  // Every track, in file order; filled before any worker runs and never resized after,
  // so a job stays where it is.
  std::deque<Job_t> mJobs;

  std::mutex mMutex;
  std::condition_variable mClaimable;
  std::condition_variable mFinished;
  std::size_t mNextClaim = 0;
  std::size_t mNextWrite = 0;
  // The bytes of the finished records not yet written.
  std::size_t mAheadBytes = 0;
  bool mStop = false;
  // The workers waiting for the window to empty.
  unsigned mIdle = 0;
  // The file being written, once a writeback is asked for, and the bytes of it that a
  // worker is to send to the disk next.
  bin::ofstream const* mFile = nullptr;
  unsigned long mWritebackFrom = 0;
  unsigned long mWritebackTo = 0;
  // The end of the bytes asked for so far (only the saving thread uses it).
  unsigned long mWritebackAsked = 0;
  // The buffers of written records, emptied, for the next records: a track's record is
  // large, and a fresh one would be grown and given back to the system for every track.
  std::vector<std::vector<unsigned char>> mSpare;
  // The record written last, whose buffer goes to the spares at the next write (only the
  // saving thread uses it).
  Job_t* mWritten = nullptr;
  std::vector<std::thread> mWorkers;
};

OldTrackRecords_t::OldTrackRecords_t(Database_t const& database, doc::Info_t const& info, std::wstring const& folder)
    : mInfo(info), mFolder(folder) {
  using namespace gdb_export100to143;
  // Loaded here, with no worker running: a failed load throws with no thread to stop,
  // and the workers only read.
  for (auto it = database.trk_begin(); it != database.trk_end(); ++it) {
    (*it).second.LazyLoadSegments();
    mJobs.emplace_back((*it).first, (*it).second);
  }
  if (mJobs.empty()) return;
  unsigned const workers = WorkerCount();
  mWindow = workers + gcSpareRecords;
  for (unsigned i = 0; i < workers; ++i) {
    try {
      mWorkers.emplace_back([this] { Work(); });
    } catch (std::system_error const&) {
      // No more threads to be had: the saving thread encodes what no worker takes.
      break;
    }
  }
}

OldTrackRecords_t::~OldTrackRecords_t() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mClaimable.notify_all();
  for (std::thread& worker : mWorkers) worker.join();
}

bool OldTrackRecords_t::MayClaim(std::size_t share) const {
  using namespace gdb_export100to143;
  if (mNextClaim >= mJobs.size()) return false;
  std::size_t const ahead = (mNextClaim - mNextWrite) * share;
  return ahead < mWindow || (ahead < gcMostAhead && mAheadBytes * share < gcAheadBytes);
}

OldTrackRecords_t::Job_t& OldTrackRecords_t::Claim() {
  Job_t& job = mJobs[mNextClaim++];
  job.state = State_t::Encoding;
  if (!mSpare.empty()) {
    job.record.Buffer().swap(mSpare.back());
    mSpare.pop_back();
  }
  return job;
}

void OldTrackRecords_t::Work() {
  using namespace gdb_export100to143;
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    if (!mStop && mWritebackTo == mWritebackFrom && !MayClaim()) {
      // The window is full: wait until the saving thread has written half of it, so
      // that the workers are woken once for several records rather than for each.
      ++mIdle;
      mClaimable.wait(lock, [this] { return mStop || mWritebackTo > mWritebackFrom || MayClaim(gcRefillShare); });
      --mIdle;
    }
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
    Job_t& job = Claim();
    lock.unlock();
    Encode(job);
    lock.lock();
    job.state = State_t::Done;
    mAheadBytes += job.record.Buffer().size();
    mFinished.notify_all();
  }
}

void OldTrackRecords_t::Encode(Job_t& job) const {
  try {
    doc::Output_t body(job.record, mInfo, mFolder);
    job.id.Write(body);
    Track100to143_t::Write(body, job.track);
  } catch (...) {
    job.error = std::current_exception();
  }
}

bool OldTrackRecords_t::WriteNext(doc::Output_t& out) {
  using namespace gdb_export100to143;
  Job_t* next = nullptr;
  bool refill = false;
  {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mWritten != nullptr) {
      std::vector<unsigned char>& bytes = mWritten->record.Buffer();
      bytes.clear();
      mSpare.push_back(std::move(bytes));
      mWritten = nullptr;
    }
    if (mNextWrite >= mJobs.size()) return false;
    Job_t& job = mJobs[mNextWrite];
    if (job.state == State_t::Queued) {
      // No worker has come to it (claims go in order, so it is the next to claim):
      // encoding it here beats waiting.
      Claim();
      lock.unlock();
      Encode(job);
      lock.lock();
      job.state = State_t::Done;
    } else {
      mFinished.wait(lock, [&job] { return job.state == State_t::Done; });
      mAheadBytes -= job.record.Buffer().size();
    }
    ++mNextWrite;
    next = &job;
    refill = mIdle > 0 && MayClaim(gcRefillShare);
  }
  // The window has emptied enough: the waiting workers take the next tracks.
  if (refill) mClaimable.notify_all();
  if (next->error) std::rethrow_exception(next->error);
  out.Stream() << next->record;
  AskWriteback(out);
  mWritten = next;
  return true;
}

void OldTrackRecords_t::AskWriteback(doc::Output_t& out) {
  using namespace gdb_export100to143;
  auto const* file = dynamic_cast<bin::ofstream const*>(&out.Stream());
  if (file == nullptr || !out.Stream().good()) return;
  // Whole pages only: the last one is still being filled.
  unsigned long const end = out.Stream().tellp() / gcPageBytes * gcPageBytes;
  if (end < mWritebackAsked + gcWritebackBytes) return;
  mWritebackAsked = end;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mFile = file;
    mWritebackTo = end;
  }
  mClaimable.notify_one();
}

namespace gdb_export100to143 {

// The "W" records of a save without routes, in the database's waypoint order. The saving
// thread walks the waypoints and hands them over in chunks as it goes; threads of their
// own encode each chunk's records into a buffer of the chunk's, starting with the first
// chunk while the walk goes on. The saving thread writes the buffers in order: during the
// walk those already encoded, after it the rest, encoding itself any chunk that no thread
// has taken yet.
using WaypointSource_t = std::pair<WaypointId_t const*, Waypoint_t const*>;

class OldWaypointRecords_t {
 public:
  OldWaypointRecords_t(doc::Info_t const& info, std::wstring const& folder) : mInfo(info), mFolder(folder) {}
  // Stops the threads (a chunk being encoded is finished first) and joins them.
  ~OldWaypointRecords_t();
  OldWaypointRecords_t(OldWaypointRecords_t const&) = delete;
  OldWaypointRecords_t& operator=(OldWaypointRecords_t const&) = delete;

  // The next waypoints in file order, for a thread to encode; while a full chunk comes
  // and cores are left, each one starts an encoding thread. The chunks encoded by now
  // are written, in order, without waiting for any.
  void Add(std::vector<WaypointSource_t> sources, doc::Output_t& out);
  // Writes the remaining chunks' records in order. A chunk that stopped on an error has
  // its records before the error written, then the error is thrown (here or by Add), as
  // writing the waypoints one by one would have thrown it.
  void WriteAll(doc::Output_t& out);

 private:
  enum class State_t { Queued, Encoding, Done };
  struct Chunk_t {
    explicit Chunk_t(std::vector<WaypointSource_t> items) : sources(std::move(items)) {}
    std::vector<WaypointSource_t> sources;
    bin::stringstream bytes;
    std::exception_ptr error;
    State_t state = State_t::Queued;
  };

  void Work();
  // Encodes the chunk's records; runs without the lock (the chunk is claimed).
  void Encode(Chunk_t& chunk) const;
  // Writes a finished chunk's records and lets its buffer go; throws its error.
  static void Write(Chunk_t& chunk, doc::Output_t& out);

  doc::Info_t const mInfo;
  std::wstring const mFolder;
  std::mutex mMutex;
  std::condition_variable mAdded;
  std::condition_variable mFinished;
  // The chunks in file order; a chunk stays where it is as more are added.
  std::deque<Chunk_t> mChunks;
  std::size_t mNextClaim = 0;
  // The chunk to write next (only the saving thread uses it).
  std::size_t mNextWrite = 0;
  // Set when the walk is over (or the save ends): threads stop once nothing is left.
  bool mClosed = false;
  std::vector<std::thread> mThreads;
};

OldWaypointRecords_t::~OldWaypointRecords_t() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mClosed = true;
    // An unfinished save: nothing more is to be encoded.
    mNextClaim = mChunks.size();
  }
  mAdded.notify_all();
  for (std::thread& thread : mThreads) thread.join();
}

void OldWaypointRecords_t::Add(std::vector<WaypointSource_t> sources, doc::Output_t& out) {
  bool const full = sources.size() >= gcChunkWaypoints;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mChunks.emplace_back(std::move(sources));
  }
  mAdded.notify_one();
  if (full && mThreads.size() + 1 < std::min(UsableCores(), gcMostEncoders)) {
    try {
      mThreads.emplace_back([this] { Work(); });
    } catch (std::system_error const&) {
      // No more threads to be had: the saving thread encodes what no thread takes.
    }
  }
  for (;;) {
    Chunk_t* chunk = nullptr;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mNextWrite >= mChunks.size() || mChunks[mNextWrite].state != State_t::Done) return;
      chunk = &mChunks[mNextWrite++];
    }
    Write(*chunk, out);
  }
}

void OldWaypointRecords_t::Work() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    mAdded.wait(lock, [this] { return mClosed || mNextClaim < mChunks.size(); });
    if (mNextClaim >= mChunks.size()) return;
    Chunk_t& chunk = mChunks[mNextClaim++];
    chunk.state = State_t::Encoding;
    lock.unlock();
    Encode(chunk);
    lock.lock();
    chunk.state = State_t::Done;
    mFinished.notify_all();
  }
}

void OldWaypointRecords_t::Encode(Chunk_t& chunk) const {
  try {
    doc::Output_t target(chunk.bytes, mInfo, mFolder);
    // One record and one output over it for all of the chunk's waypoints, the record
    // emptied before each (a record of its own would be allocated and grown for every
    // waypoint): each payload sets what it needs of the stream first, so the bytes are a
    // fresh record's.
    bin::record_t record('W');
    doc::Output_t body(record, mInfo, mFolder);
    for (WaypointSource_t const& source : chunk.sources) {
      record.Buffer().clear();
      record.seekp(0);
      WaypointId100to143_t(*source.first, *source.second).Write(body);
      Waypoint100to143_t(*source.second).Write(body);
      target.Stream() << record;
    }
  } catch (...) {
    chunk.error = std::current_exception();
  }
}

void OldWaypointRecords_t::WriteAll(doc::Output_t& out) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mClosed = true;
  }
  mAdded.notify_all();
  for (;;) {
    Chunk_t* chunk = nullptr;
    {
      std::unique_lock<std::mutex> lock(mMutex);
      if (mNextWrite >= mChunks.size()) return;
      chunk = &mChunks[mNextWrite++];
      if (chunk->state == State_t::Queued) {
        // No thread has come to it (claims go in order, so it is the next to claim):
        // encoding it here beats waiting.
        ++mNextClaim;
        chunk->state = State_t::Encoding;
        lock.unlock();
        Encode(*chunk);
        lock.lock();
        chunk->state = State_t::Done;
      } else {
        mFinished.wait(lock, [chunk] { return chunk->state == State_t::Done; });
      }
    }
    Write(*chunk, out);
  }
}

void OldWaypointRecords_t::Write(Chunk_t& chunk, doc::Output_t& out) {
  std::vector<unsigned char>& bytes = chunk.bytes.Buffer();
  if (!bytes.empty()) out.Stream().write(bytes.data(), bytes.size());
  std::vector<unsigned char>().swap(bytes);
  if (chunk.error) std::rethrow_exception(chunk.error);
}

}  // namespace gdb_export100to143

Export100to143_t::Export100to143_t(Database_t const& database) : mDatabase(database) {}

doc::Info_t const& Export100to143_t::write(doc::Output_t& out) {
  using namespace gdb_export100to143;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  // The tracks are encoded while the tables are filled and written.
  OldTrackRecords_t tracks(mDatabase, out.Info(), out.Folder());
  mWaypoints.clear();
  mRoutes.clear();
  for (auto it = mDatabase.wpt_begin(); it != mDatabase.wpt_end(); ++it) {
    WaypointId_t const& key = (*it).first;
    Waypoint_t const& waypoint = (*it).second;
    WaypointId100to143_t oldKey(key, waypoint);
    if (mWaypoints.find(oldKey) != mWaypoints.end()) continue;
    mWaypoints.insert({oldKey, Waypoint100to143_t(waypoint)});
  }
  for (auto it = mDatabase.rte_begin(); it != mDatabase.rte_end(); ++it) {
    Route100to143_t route((*it).second, mWaypoints);
    mRoutes.insert({(*it).first, std::move(route)});
  }
  WriteRecords(out, tracks);
  return out.Info();
}

void Export100to143_t::WriteDatabase(Database_t const& database, doc::Output_t& out) {
  using namespace gdb_export100to143;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  // Routes add their nodes to the waypoint table under names the table gives them: those
  // take the table.
  if (database.rte_begin() != database.rte_end()) {
    Export100to143_t(database).write(out);
    return;
  }
  // Without routes the table holds the database's waypoints in the database's order (both
  // order by the same upper-cased name, and the database never holds two that collide), so
  // the "W" records are encoded straight from the database, each waypoint converted to its
  // old form just for its record, while the track records are encoded too.
  OldTrackRecords_t tracks(database, out.Info(), out.Folder());
  OldWaypointRecords_t waypoints(out.Info(), out.Folder());
  std::vector<WaypointSource_t> chunk;
  for (auto it = database.wpt_begin(); it != database.wpt_end(); ++it) {
    Waypoint_t const& waypoint = (*it).second;
    // A geocache's logs still lying in their side file are loaded here, on the saving
    // thread (the one lazy fill a waypoint's conversion does), so that the threads that
    // encode only read the database.
    if (waypoint.GeocacheData().IsKnown()) waypoint.GeocacheData().Value().Logs();
    chunk.emplace_back(&(*it).first, &waypoint);
    if (chunk.size() == gcChunkWaypoints) waypoints.Add(std::exchange(chunk, {}), out);
  }
  if (!chunk.empty()) waypoints.Add(std::move(chunk), out);
  waypoints.WriteAll(out);
  WriteOtherRecords(database, out, tracks);
}

doc::Info_t const& Export100to143_t::Write100to143(doc::Output_t& out) const {
  using namespace gdb_export100to143;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  OldTrackRecords_t tracks(mDatabase, out.Info(), out.Folder());
  WriteRecords(out, tracks);
  return out.Info();
}

void Export100to143_t::WriteRecords(doc::Output_t& out, OldTrackRecords_t& tracks) const {
  using namespace gdb_export100to143;
  for (auto const& entry : mWaypoints) {
    WriteRecord(out, 'W', [&](doc::Output_t& body) {
      entry.first.Write(body);
      entry.second.Write(body);
    });
  }
  for (auto const& entry : mRoutes) {
    WriteRecord(out, 'R', [&](doc::Output_t& body) {
      entry.first.Write(body);
      entry.second.Write(body);
    });
  }
  WriteOtherRecords(mDatabase, out, tracks);
}

void Export100to143_t::WriteOtherRecords(Database_t const& database, doc::Output_t& out, OldTrackRecords_t& tracks) {
  using namespace gdb_export100to143;
  // Each track in its old form, written straight from its points.
  while (tracks.WriteNext(out)) {
  }
  if (Route0_t const* route0 = database.Route0())
    WriteRecord(out, '0', [&](doc::Output_t& body) { route0->Write(body); });
  for (Map_t const& map : database.Maps()) WriteRecord(out, 'L', [&](doc::Output_t& body) { map.Write(body); });
  // The database always holds one volume; a fresh one (no label, labelled from the maps)
  // says nothing that loading does not rebuild, and is not written, so that an empty
  // database gives no records but the end record.
  Volume_t const& volume = database.Volume();
  if (!volume.Label().empty() || !volume.IsAutoLabel())
    WriteRecord(out, 'V', [&](doc::Output_t& body) { volume.Write(body); });
  if (DataVersion(out) > gcLastVersionWithoutEnd)
    WriteRecord(out, 'X', [](doc::Output_t& body) { String_t(L"EndOfFile").Write(body); });
}

}  // namespace gdb

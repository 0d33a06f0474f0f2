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

// The waypoints' "W" records are encoded in pieces of at least this many waypoints, each
// on a thread of its own (the saving thread takes the first), at most one per core and
// at most gcMostPieces.
constexpr std::size_t gcLeastPiece = 512;
constexpr unsigned gcMostPieces = 4;

std::size_t PieceCount(std::size_t count) {
  return std::clamp<std::size_t>(count / gcLeastPiece, 1, std::min(UsableCores(), gcMostPieces));
}

// Records encoded by one thread for the saving thread to write: the bytes of the records
// that went through, and the error that stopped the next one.
struct EncodedRecords_t {
  bin::stringstream bytes;
  std::exception_ptr error;
  bool done = false;
};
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

  // Under the lock: the next queued track may be taken.
  bool MayClaim() const;
  void Work();
  // Encodes the job's record; runs without the lock (the job is claimed).
  void Encode(Job_t& job) const;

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

bool OldTrackRecords_t::MayClaim() const {
  using namespace gdb_export100to143;
  if (mNextClaim >= mJobs.size()) return false;
  std::size_t const ahead = mNextClaim - mNextWrite;
  return ahead < mWindow || (ahead < gcMostAhead && mAheadBytes < gcAheadBytes);
}

void OldTrackRecords_t::Work() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    mClaimable.wait(lock, [this] { return mStop || MayClaim(); });
    if (mStop) return;
    Job_t& job = mJobs[mNextClaim++];
    job.state = State_t::Encoding;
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
  Job_t* next = nullptr;
  {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mNextWrite >= mJobs.size()) return false;
    Job_t& job = mJobs[mNextWrite];
    if (job.state == State_t::Queued) {
      // No worker has come to it (claims go in order, so it is the next to claim):
      // encoding it here beats waiting.
      ++mNextClaim;
      job.state = State_t::Encoding;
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
  }
  // The window moved on: waiting workers may take the next tracks.
  mClaimable.notify_all();
  if (next->error) std::rethrow_exception(next->error);
  out.Stream() << next->record;
  std::vector<unsigned char>().swap(next->record.Buffer());
  return true;
}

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
  // the "W" records are encoded straight from the database, in pieces on a few threads,
  // each waypoint converted to its old form just for its record, while the track records
  // are encoded too. The saving thread encodes the first piece and writes each piece once
  // it is done, in order.
  OldTrackRecords_t tracks(database, out.Info(), out.Folder());
  // A geocache's logs still lying in their side file are loaded here, on the saving
  // thread (the one lazy fill a waypoint's conversion does), so that the threads below
  // only read the database.
  std::vector<std::pair<WaypointId_t const*, Waypoint_t const*>> sources;
  for (auto it = database.wpt_begin(); it != database.wpt_end(); ++it) {
    Waypoint_t const& waypoint = (*it).second;
    if (waypoint.GeocacheData().IsKnown()) waypoint.GeocacheData().Value().Logs();
    sources.emplace_back(&(*it).first, &waypoint);
  }
  std::size_t const count = PieceCount(sources.size());
  std::vector<EncodedRecords_t> pieces(count);
  std::mutex mutex;
  std::condition_variable finished;
  auto const encode = [&](std::size_t i) {
    EncodedRecords_t& piece = pieces[i];
    try {
      doc::Output_t target(piece.bytes, out.Info(), out.Folder());
      std::size_t const end = sources.size() * (i + 1) / count;
      for (std::size_t n = sources.size() * i / count; n < end; ++n) {
        WriteRecord(target, 'W', [&](doc::Output_t& body) {
          WaypointId100to143_t(*sources[n].first, *sources[n].second).Write(body);
          Waypoint100to143_t(*sources[n].second).Write(body);
        });
      }
    } catch (...) {
      piece.error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex);
    piece.done = true;
    finished.notify_all();
  };
  std::vector<std::thread> threads;
  // Joined however the writing below ends.
  struct Join_t {
    std::vector<std::thread>& threads;
    ~Join_t() {
      for (std::thread& thread : threads) thread.join();
    }
  } const join{threads};
  threads.reserve(count);
  for (std::size_t i = 1; i < count; ++i) {
    try {
      threads.emplace_back(encode, i);
    } catch (std::system_error const&) {
      // No more threads to be had: the saving thread encodes the rest.
      break;
    }
  }
  encode(0);
  // The pieces in order; one that stopped on an error has its records before the error
  // written, then the error is the save's, as writing them one by one would have it.
  for (std::size_t i = 0; i < count; ++i) {
    EncodedRecords_t& piece = pieces[i];
    if (i > threads.size()) {
      // No thread could be had for it.
      encode(i);
    } else {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&piece] { return piece.done; });
    }
    std::vector<unsigned char>& bytes = piece.bytes.Buffer();
    if (!bytes.empty()) out.Stream().write(bytes.data(), bytes.size());
    std::vector<unsigned char>().swap(bytes);
    if (piece.error) std::rethrow_exception(piece.error);
  }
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

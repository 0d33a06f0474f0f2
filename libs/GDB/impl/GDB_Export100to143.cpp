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
// The most worker threads that encode track records; fewer when the machine has fewer
// cores (at least one, so the saving thread always has a helper).
constexpr unsigned gcMostWorkers = 3;
// How far the workers may run ahead of the record the saving thread writes next: always
// one record per worker and two more; beyond that, while the finished records waiting to
// be written hold less than gcAheadBytes, up to gcMostAhead records.
constexpr std::size_t gcSpareRecords = 2;
constexpr std::size_t gcAheadBytes = std::size_t{4} << 20;
constexpr std::size_t gcMostAhead = 64;

unsigned WorkerCount() {
  unsigned const cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, gcMostWorkers);
}

// The waypoint table is filled, and its "W" records encoded, in pieces of at least this
// many waypoints, each on a thread of its own (the saving thread takes the first).
constexpr std::size_t gcLeastPiece = 512;
// The most threads that fill and encode the waypoint table together.
constexpr unsigned gcMostPieces = 8;

// How many pieces `count` items make: one per core, each of gcLeastPiece or more.
std::size_t PieceCount(std::size_t count) {
  unsigned const cores = std::max(std::thread::hardware_concurrency(), 1u);
  return std::clamp<std::size_t>(count / gcLeastPiece, 1, std::min(cores, gcMostPieces));
}

// Runs run(i) for every i below count: the first on this thread, the others on threads
// of their own (on this thread too when no thread can be had), and returns when all are
// done. run must not throw.
template <class Run>
void RunPieces(std::size_t count, Run const& run) {
  std::vector<std::thread> threads;
  std::vector<std::size_t> here{0};
  for (std::size_t i = 1; i < count; ++i) {
    try {
      threads.emplace_back([&run, i] { run(i); });
    } catch (std::system_error const&) {
      here.push_back(i);
    }
  }
  for (std::size_t i : here) run(i);
  for (std::thread& thread : threads) thread.join();
}

// Records encoded by one thread for the saving thread to write: the bytes of the records
// that went through, and the error that stopped the next one.
struct EncodedRecords_t {
  bin::stringstream bytes;
  std::exception_ptr error;
};

// Writes the pieces' records in order; at a piece that stopped on an error, its records
// before the error are written and the error is thrown, as writing them one by one would.
void WritePieces(doc::Output_t& out, std::vector<EncodedRecords_t>& pieces) {
  for (EncodedRecords_t& piece : pieces) {
    std::vector<unsigned char>& bytes = piece.bytes.Buffer();
    if (!bytes.empty()) out.Stream().write(bytes.data(), bytes.size());
    std::vector<unsigned char>().swap(bytes);
    if (piece.error) std::rethrow_exception(piece.error);
  }
}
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
  FillWaypoints();
  for (auto it = mDatabase.rte_begin(); it != mDatabase.rte_end(); ++it) {
    Route100to143_t route((*it).second, mWaypoints);
    mRoutes.insert({(*it).first, std::move(route)});
  }
  WriteRecords(out, tracks);
  return out.Info();
}

void Export100to143_t::FillWaypoints() {
  using namespace gdb_export100to143;
  // The database's waypoints, in its order. A geocache's logs still in their side file
  // are loaded here, on the saving thread (the one lazy fill a waypoint's conversion
  // does), so that the threads below only read the database.
  std::vector<std::pair<WaypointId_t const*, Waypoint_t const*>> sources;
  for (auto it = mDatabase.wpt_begin(); it != mDatabase.wpt_end(); ++it) {
    Waypoint_t const& waypoint = (*it).second;
    if (waypoint.GeocacheData().IsKnown()) waypoint.GeocacheData().Value().Logs();
    sources.emplace_back(&(*it).first, &waypoint);
  }
  // Each piece converts its run of waypoints into a table of its own; the database holds
  // its waypoints in the table's order (the same upper-cased names), so each goes in at
  // the end. A name already in the table keeps the entry before it.
  std::size_t const count = PieceCount(sources.size());
  std::vector<WaypointTable100to143_t> pieces(count);
  std::vector<std::exception_ptr> errors(count);
  RunPieces(count, [&](std::size_t i) {
    try {
      std::size_t const end = sources.size() * (i + 1) / count;
      WaypointTable100to143_t& piece = pieces[i];
      for (std::size_t n = sources.size() * i / count; n < end; ++n)
        piece.emplace_hint(piece.end(), WaypointId100to143_t(*sources[n].first, *sources[n].second),
                           Waypoint100to143_t(*sources[n].second));
    } catch (...) {
      errors[i] = std::current_exception();
    }
  });
  for (std::exception_ptr const& error : errors)
    if (error) std::rethrow_exception(error);
  // The pieces' entries move into the table in order, the earlier piece's entry winning
  // a name they share (a node left out is freed with its piece).
  for (WaypointTable100to143_t& piece : pieces) {
    while (!piece.empty()) mWaypoints.insert(mWaypoints.end(), piece.extract(piece.begin()));
  }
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
  // The "W" records are encoded in pieces of the table on threads of their own, each
  // into a buffer, the "R" records in one more; the saving thread writes the buffers in
  // order. The tables are only read meanwhile.
  std::size_t const count = PieceCount(mWaypoints.size());
  std::vector<WaypointTable100to143_t::const_iterator> starts;
  starts.reserve(count + 1);
  std::size_t n = 0;
  for (auto it = mWaypoints.begin(); it != mWaypoints.end(); ++it, ++n)
    if (n == mWaypoints.size() * starts.size() / count) starts.push_back(it);
  while (starts.size() <= count) starts.push_back(mWaypoints.end());
  std::vector<EncodedRecords_t> pieces(count + 1);
  RunPieces(count + 1, [&](std::size_t i) {
    EncodedRecords_t& piece = pieces[i];
    try {
      doc::Output_t target(piece.bytes, out.Info(), out.Folder());
      if (i == count) {
        for (auto const& entry : mRoutes) {
          WriteRecord(target, 'R', [&](doc::Output_t& body) {
            entry.first.Write(body);
            entry.second.Write(body);
          });
        }
        return;
      }
      for (auto it = starts[i]; it != starts[i + 1]; ++it) {
        WriteRecord(target, 'W', [&](doc::Output_t& body) {
          it->first.Write(body);
          it->second.Write(body);
        });
      }
    } catch (...) {
      piece.error = std::current_exception();
    }
  });
  WritePieces(out, pieces);
  // Each track in its old form, written straight from its points.
  while (tracks.WriteNext(out)) {
  }
  if (Route0_t const* route0 = mDatabase.Route0())
    WriteRecord(out, '0', [&](doc::Output_t& body) { route0->Write(body); });
  for (Map_t const& map : mDatabase.Maps()) WriteRecord(out, 'L', [&](doc::Output_t& body) { map.Write(body); });
  // The database always holds one volume; a fresh one (no label, labelled from the maps)
  // says nothing that loading does not rebuild, and is not written, so that an empty
  // database gives no records but the end record.
  Volume_t const& volume = mDatabase.Volume();
  if (!volume.Label().empty() || !volume.IsAutoLabel())
    WriteRecord(out, 'V', [&](doc::Output_t& body) { volume.Write(body); });
  if (DataVersion(out) > gcLastVersionWithoutEnd)
    WriteRecord(out, 'X', [](doc::Output_t& body) { String_t(L"EndOfFile").Write(body); });
}

}  // namespace gdb

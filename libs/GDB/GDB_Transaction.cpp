/*
 * Brackets database changes for observers and for an optional undo journal. Whether a transaction
 * is open is judged from the journal's newest action alone, so no separate flag is kept.
 */
#include "GDB_Transaction.h"

#include "GDB_Broadcaster.h"
#include "GDB_TransactionMarkers.h"
#include "JNL_Journal.h"

namespace gdb {

void StartTransaction(Broadcaster_t& broadcaster, journal::Journal_t* recordJournal,
                      RecordingDatabaseIntf_t& database) {
  broadcaster.start_transaction();
  if (recordJournal && (recordJournal->empty() || recordJournal->back().StartPlayback())) {
    recordJournal->push(StartTransaction_t(database));
  }
}

void CompleteTransaction(Broadcaster_t& broadcaster, journal::Journal_t* recordJournal, TableChanges_t& changes) {
  broadcaster.transaction_complete(changes);
  if (recordJournal && !recordJournal->empty() && !recordJournal->back().StartPlayback()) {
    recordJournal->push(TransactionComplete_t());
  }
  // Cleared only after the observers were handed the set; the next transaction then starts with no
  // table marked.
  changes.reset();
}

void TableChanges(TableChanges_t& changes, tables table) { changes.set(static_cast<std::size_t>(table)); }

}  // namespace gdb

// The transaction bracket of the geodata database, over the database's broadcaster, its
// changed-tables set and the journal it records into (none when it does not record).
//
// Every changing operation calls StartTransaction first, sets the bits of the tables it
// changes, journals its undo action, changes the table and then notifies. The user of the
// database closes the transaction once, after one operation or a batch of them, with
// CompleteTransaction. Observers see start_transaction with every changing operation,
// then the changes, then one transaction_complete with every table changed since the
// previous completion; the journal holds one opening marker, the actions and one
// completing marker.
#pragma once

#include "GDB_Observer.h"

namespace journal {
class Journal_t;
}

namespace gdb {

class Broadcaster_t;
class RecordingDatabaseIntf_t;

// Delivers start_transaction. Then, when recording into a journal that is empty or whose
// newest action completes a transaction, appends an opening marker bound to the database;
// otherwise a transaction is already open and nothing is appended.
void StartTransaction(Broadcaster_t& broadcaster, journal::Journal_t* recordJournal, RecordingDatabaseIntf_t& database);

// Delivers transaction_complete with the changed tables. Then, when recording into a
// journal that is not empty and whose newest action does not already complete a
// transaction, appends a completing marker. Last, clears every bit.
void CompleteTransaction(Broadcaster_t& broadcaster, journal::Journal_t* recordJournal, TableChanges_t& changes);

// Sets the table's bit. A number of 12 or more throws std::out_of_range and leaves the set
// as it was.
void TableChanges(TableChanges_t& changes, tables table);

}  // namespace gdb

/*
 * Playback takes actions from the back of the journal, so it meets the completing marker first and
 * ends once the opening one, which answers true to StopPlayback(), has been undone.
 */
#include "GDB_TransactionMarkers.h"

namespace gdb {

RecordingDatabaseIntf_t::~RecordingDatabaseIntf_t() = default;

StartTransaction_t::StartTransaction_t(RecordingDatabaseIntf_t& database) : mDatabase(database) {}

void StartTransaction_t::Undo() const { mDatabase.transaction_complete(); }

bool StartTransaction_t::StartPlayback() const { return false; }

bool StartTransaction_t::StopPlayback() const { return true; }

std::unique_ptr<journal::Action_t> StartTransaction_t::Clone() const {
  // The clone refers to the same database, which must therefore outlive every copy a journal
  // holds.
  return std::make_unique<StartTransaction_t>(mDatabase);
}

void TransactionComplete_t::Undo() const {}

bool TransactionComplete_t::StartPlayback() const { return true; }

bool TransactionComplete_t::StopPlayback() const { return false; }

std::unique_ptr<journal::Action_t> TransactionComplete_t::Clone() const {
  return std::make_unique<TransactionComplete_t>();
}

}  // namespace gdb

// The two marker actions with which the geodata database brackets each of its
// transactions in a journal: StartTransaction_t is recorded first, TransactionComplete_t
// last.
#pragma once

#include "JNL_Action.h"

namespace gdb {

// What the markers need of the database that records them: its step that completes the
// transaction it is recording at that moment.
class RecordingDatabaseIntf_t {
 public:
  virtual ~RecordingDatabaseIntf_t();
  virtual void transaction_complete() = 0;
};

// The opening marker. Undoing it completes the inverse transaction that the database
// records while the journal is played back.
class StartTransaction_t : public journal::Action_t {
 public:
  explicit StartTransaction_t(RecordingDatabaseIntf_t& database);
  void Undo() const override;
  bool StartPlayback() const override;
  bool StopPlayback() const override;
  std::unique_ptr<journal::Action_t> Clone() const override;

  RecordingDatabaseIntf_t& Database() const { return mDatabase; }

 private:
  RecordingDatabaseIntf_t& mDatabase;
};

// The completing marker; undoing it does nothing.
class TransactionComplete_t : public journal::Action_t {
 public:
  void Undo() const override;
  bool StartPlayback() const override;
  bool StopPlayback() const override;
  std::unique_ptr<journal::Action_t> Clone() const override;
};

}  // namespace gdb

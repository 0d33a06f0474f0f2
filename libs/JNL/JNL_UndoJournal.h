// A journal that guards a stretch of edits as one transaction: while it lives the
// database records into it; rollback() undoes an unfinished stretch; on destruction the
// stretch is handed on, as one transaction, to the journal the database recorded into
// before.
#pragma once

#include "JNL_Journal.h"

namespace journal {

class Database_t;

class UndoJournal_t : public Journal_t {
 public:
  // Remembers the database's record journal and makes the database record into this one.
  explicit UndoJournal_t(Database_t& database);
  // Restores the remembered record journal and, when there is one, hands it the recorded
  // stretch compressed into one transaction. Never throws.
  ~UndoJournal_t() override;

  // When the stretch is unfinished (not empty, the newest action no completing marker):
  // undoes it without recording, then makes the database record into the remembered
  // journal again, also when the undo fails.
  void rollback();

 private:
  Database_t& mDatabase;
  Journal_t* mPrevious;
};

}  // namespace journal

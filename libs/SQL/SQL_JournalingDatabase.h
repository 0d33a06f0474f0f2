// A connection that can undo and redo the changes made through it. Temporary triggers
// record, for every row inserted, updated or deleted in the journaled tables, the
// statement that reverses the change; the statements are grouped in pages, one page
// per user-level operation (a statement, a batch or a whole transaction).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "SQL_Database.h"
#include "SQL_Query.h"

namespace sql {

class JournalingDatabase_t;

// One open journal page; destroying it closes the page.
class JournalPage_t {
 public:
  explicit JournalPage_t(JournalingDatabase_t& database) : mDatabase(database) {}
  ~JournalPage_t();
  JournalPage_t(const JournalPage_t&) = delete;
  JournalPage_t& operator=(const JournalPage_t&) = delete;

 private:
  JournalingDatabase_t& mDatabase;
};

// A query on the wrapped connection whose runs are journaled; stepping is not.
class JournalingQuery_t : public Query_t {
 public:
  JournalingQuery_t(JournalingDatabase_t& journaling, Database_t& wrapped, const std::string& sql);
  int Execute() override;
  int Execute(long long& lastInsertRowId) override;

 private:
  JournalingDatabase_t& mJournalingDatabase;
};

class JournalingDatabase_t : public DatabaseIntf_t {
 public:
  // Takes the database over; there is no journal until AddJournaling.
  explicit JournalingDatabase_t(glo::AutoPtr<Database_t> database);
  ~JournalingDatabase_t() override;

  // Sets up the journal for the tables. The set-up text is kept in the file's table
  // <name>_UndoCacheSql and rebuilt when it is missing or rebuildCache is true.
  // A failure leaves the connection without journal.
  void AddJournaling(const std::vector<std::string>& tables, const std::string& name,
                     bool rebuildCache);

  glo::AutoPtr<Query_t> MakeQuery(const std::string& sql) override;
  int Execute(const std::string& sql) override;
  int Execute(const std::string& sql, long long& lastInsertRowId) override;
  void ExecuteBatch(const std::string& sql) override;
  Transaction_t BeginTransaction() override;
  void CommitTransaction(const Transaction_t& transaction) override;
  void RollbackTransaction(const Transaction_t& transaction) override;
  bool IsTablePresent(const std::string& name) override;
  const std::wstring& DatabaseName() const override;
  void SetForeignKeysPragma(bool on) override;
  void SetRecursiveTriggersPragma(bool on) override;
  void SetEncryptionKeyPragma(const std::string& key) override;
  void LogMessage(const std::wstring& message) override;
  void LogMessage(const std::string& message) override;

  // Undo and Redo do nothing when their stack is empty. When replaying a page fails,
  // its statements are rolled back, both stacks are left as they were and the error
  // is thrown on.
  void Undo();
  void Redo();
  bool CanUndo();
  bool CanRedo() const;
  void ResetJournaling();
  void ClearRedoStack();

  // The steps of the journal, open to the code that drives it.
  std::unique_ptr<JournalPage_t> OpenJournalPage();
  void CloseJournalPage();
  int SetNewPage();
  glo::Optional_t<int> FindPageToUndo(bool pop);
  // False when the page holds no statements. A failing statement rolls the page's
  // statements back and throws on.
  bool RunJournalingSqlForPage(int page);
  // Runs the statements in batches of 50.
  void RunJournalingSqlStatements(const std::vector<std::string>& statements);
  glo::Optional_t<long long> GetCurrentJournalEntryPosition();

  // The set-up text for the tables: the journal schema and three triggers per table.
  static std::string CreateJournalingSql(Database_t& database, const std::vector<std::string>& tables);

  // Clears the redo stack at the end of an operation that recorded journal entries
  // while there was something to redo.
  class SmartRedoStackClearer_t {
   public:
    explicit SmartRedoStackClearer_t(JournalingDatabase_t& database);
    ~SmartRedoStackClearer_t();
    SmartRedoStackClearer_t(const SmartRedoStackClearer_t&) = delete;
    SmartRedoStackClearer_t& operator=(const SmartRedoStackClearer_t&) = delete;

   private:
    JournalingDatabase_t& mDatabase;
    glo::Optional_t<long long> mStartPosition;
  };

 private:
  glo::Optional_t<long long> ReadPositionQuietly();

  glo::AutoPtr<Database_t> mDatabase;
  int32_t mPageId = 1;
  int32_t mPageDepth = 0;
  std::deque<int32_t> mUndoPages;
  std::deque<int32_t> mRedoPages;
  std::deque<std::unique_ptr<JournalPage_t>> mTransactionPages;
};

}  // namespace sql

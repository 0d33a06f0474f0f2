// A connection to one SQLite database file: queries, batches, savepoint transactions,
// pragmas, a table-presence test and a message-log insert. SQL text is UTF-8; text
// values cross the layer as wide text.
#pragma once

#include <memory>
#include <string>

#include "GLO_Pointers.h"

namespace sql {

class Query_t;
class DatabaseImpl_t;

// A named savepoint. Names are "T" and a number counted across the process, so the
// first transaction of a run is T1. Valid until committed or rolled back once.
class Transaction_t {
 public:
  Transaction_t();
  const std::string& Name() const { return mName; }

 private:
  std::string mName;
};

class DatabaseIntf_t : public glo::RefCounter_t, public glo::NonCopyable_t {
 public:
  ~DatabaseIntf_t() override;

  virtual glo::AutoPtr<Query_t> MakeQuery(const std::string& sql) = 0;
  // Both give the engine's count of rows changed.
  virtual int Execute(const std::string& sql) = 0;
  virtual int Execute(const std::string& sql, long long& lastInsertRowId) = 0;
  // Runs every statement of the text; no result rows.
  virtual void ExecuteBatch(const std::string& sql) = 0;
  virtual Transaction_t BeginTransaction() = 0;
  virtual void CommitTransaction(const Transaction_t& transaction) = 0;
  virtual void RollbackTransaction(const Transaction_t& transaction) = 0;
  // Exact, case-sensitive name; temporary tables are not seen.
  virtual bool IsTablePresent(const std::string& name) = 0;
  // The file path.
  virtual const std::wstring& DatabaseName() const = 0;
  virtual void SetForeignKeysPragma(bool on) = 0;
  virtual void SetRecursiveTriggersPragma(bool on) = 0;
  virtual void SetEncryptionKeyPragma(const std::string& key) = 0;
  // Insert into the database's own LogMessages table (column Message).
  virtual void LogMessage(const std::wstring& message) = 0;
  virtual void LogMessage(const std::string& message) = 0;
};

// Runs work() inside a transaction of the database: committed when work returns; when
// it throws, rolled back and the error thrown on (a failing rollback is ignored, so the
// caller sees work's own error).
template <class Work_t>
void RunInTransaction(DatabaseIntf_t& database, Work_t&& work) {
  const Transaction_t transaction = database.BeginTransaction();
  try {
    work();
    database.CommitTransaction(transaction);
  } catch (...) {
    try {
      database.RollbackTransaction(transaction);
    } catch (...) {
    }
    throw;
  }
}

class Database_t : public DatabaseIntf_t {
 public:
  // Keeps the path; the file is opened by the first operation that needs it.
  explicit Database_t(const std::wstring& path);
  // Every query made on the connection must be gone by then.
  ~Database_t() override;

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
  // The key goes to the engine through its key call, never inside a statement text,
  // so it can appear neither in an error text nor in the debug log.
  void SetEncryptionKeyPragma(const std::string& key) override;
  void LogMessage(const std::wstring& message) override;
  void LogMessage(const std::string& message) override;

  DatabaseImpl_t& Impl() { return *mImpl; }

 private:
  std::unique_ptr<DatabaseImpl_t> mImpl;
};

}  // namespace sql

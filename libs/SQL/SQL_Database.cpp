/*
 * Implements the connection by turning each operation into SQL text. Single statements go through
 * a Query_t made on this connection, while batches and savepoint commands go straight to
 * DatabaseImpl_t, which opens the file on first use. A transaction is just a generated savepoint
 * name, which the caller hands back to commit or roll back.
 */
#include "SQL_Database.h"

#include <atomic>

#include "SQL_DatabaseImpl.h"
#include "SQL_Query.h"

namespace sql {

namespace sql_database {

// Savepoints can nest, which a plain SQLite "begin" can't, so work in a transaction may start
// another on the same connection.
const std::string scBeginTransactionSql = "savepoint ";
const std::string scCommitTransactionSql = "release savepoint ";
const std::string scRollbackTransactionSql = "rollback to savepoint ";
const std::string scReleaseTransactionSql = "release savepoint ";

}  // namespace sql_database

Transaction_t::Transaction_t() {
  // Counted across the process; atomic so that connections on several threads never
  // race on it.
  static std::atomic<int> theId{0};
  // The name goes into the SQL unquoted, so it must start with a letter; a bare number is not a
  // valid identifier.
  mName.assign(1, 'T');
  mName += std::to_string(++theId);
}

DatabaseIntf_t::~DatabaseIntf_t() = default;

Database_t::Database_t(const std::wstring& path) : mImpl(std::make_unique<DatabaseImpl_t>(path)) {}

Database_t::~Database_t() = default;

glo::AutoPtr<Query_t> Database_t::MakeQuery(const std::string& sql) {
  // The query refers to this connection, so it must be destroyed first.
  return glo::AutoPtr<Query_t>(new Query_t(*this, sql));
}

int Database_t::Execute(const std::string& sql) {
  glo::AutoPtr<Query_t> query = MakeQuery(sql);
  return query->Execute();
}

int Database_t::Execute(const std::string& sql, long long& lastInsertRowId) {
  glo::AutoPtr<Query_t> query = MakeQuery(sql);
  return query->Execute(lastInsertRowId);
}

void Database_t::ExecuteBatch(const std::string& sql) { mImpl->ExecuteBatch(sql); }

Transaction_t Database_t::BeginTransaction() {
  Transaction_t transaction;
  ExecuteBatch(sql_database::scBeginTransactionSql + " " + transaction.Name());
  return transaction;
}

void Database_t::CommitTransaction(const Transaction_t& transaction) {
  ExecuteBatch(sql_database::scCommitTransactionSql + " " + transaction.Name());
}

void Database_t::RollbackTransaction(const Transaction_t& transaction) {
  // "Rollback to" undoes the changes but leaves the savepoint open; the release that follows
  // removes it and, if it was the outermost, ends the transaction.
  ExecuteBatch(sql_database::scRollbackTransactionSql + " " + transaction.Name() + ";" + sql_database::scReleaseTransactionSql +
               " " + transaction.Name() + ";");
}

bool Database_t::IsTablePresent(const std::string& name) {
  Query_t query(*this, "select name from sqlite_master where type = 'table' and name = @Name");
  // Bound as a value, so a quote in the name can't break the statement.
  query.SetParameter("@Name", name);
  return query.GotoNextRow();
}

const std::wstring& Database_t::DatabaseName() const { return mImpl->Path(); }

void Database_t::SetForeignKeysPragma(bool on) {
  Execute(on ? "PRAGMA foreign_keys = true" : "PRAGMA foreign_keys = false");
}

void Database_t::SetRecursiveTriggersPragma(bool on) {
  Execute(on ? "PRAGMA recursive_triggers = true" : "PRAGMA recursive_triggers = false");
}

void Database_t::SetEncryptionKeyPragma(const std::string& key) { mImpl->SetEncryptionKey(key); }

// The LogMessages table must already exist; nothing here creates it.
void Database_t::LogMessage(const std::wstring& message) {
  Query_t query(*this, "insert into LogMessages (Message) values (@Message)");
  query.SetParameter("@Message", message);
  query.Execute();
}

void Database_t::LogMessage(const std::string& message) {
  Query_t query(*this, "insert into LogMessages (Message) values (@Message)");
  query.SetParameter("@Message", message);
  query.Execute();
}

}  // namespace sql

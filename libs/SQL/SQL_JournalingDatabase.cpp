/*
 * Wraps a connection so that changes to journaled tables can be undone and redone. Temporary
 * triggers write the reversing SQL of each row change into JournalEntries under the page number
 * held in JournalControl. An operation opens a page before it runs, and nested operations share
 * the outermost page, so they form one undo step. Undo and Redo replay a page on the wrapped
 * connection after switching to a new page, so the same triggers record the opposite step. The
 * set-up text must have run before any journaled operation, since opening a page updates
 * JournalControl.
 */
#include "SQL_JournalingDatabase.h"

#include "BASE_Exception.h"
#include "SQL_Exception.h"

namespace sql {

namespace sql_journalingdatabase {

// JournalControl must hold exactly one row: the view's trigger selects from it to add the page
// number, so two rows would record every change twice and none would lose it. AUTOINCREMENT keeps
// ItemId rising even after entries are deleted, so a new entry always changes
// LastJournalEntryRowId.
const std::string scCreateJournalingSql =
    "drop table if exists JournalControl;"
    "drop table if exists JournalEntries;"
    "drop view if exists JournalEntries_vw;"
    "create temp table  if not exists  JournalControl ( PageId        int, LastJournalEntryRowId INT NULL );"
    "create temp table if not exists JournalEntries ( ItemId            INTEGER PRIMARY KEY AUTOINCREMENT, "
    "PageId            int, Sql               varchar );"
    "create index if not exists JournalEntries_ind1 on JournalEntries (PageId );"
    "create temp view if not exists JournalEntries_vw as select ItemId, PageId, Sql from JournalEntries;"
    "create temp trigger if not exists JournalEntries_it instead of insert on JournalEntries_vw BEGIN "
    "insert into JournalEntries ( PageId, Sql ) select PageId, new.Sql from JournalControl; "
    "update JournalControl set LastJournalEntryRowId = last_insert_rowid(); END;"
    "Delete from JournalControl;"
    "Insert into JournalControl (PageId) values (0);"
    "Delete from JournalEntries;";

// Statements handed to the engine per call when a page is replayed.
constexpr int scStatementsPerBatch = 50;

}  // namespace sql_journalingdatabase

JournalPage_t::~JournalPage_t() { mDatabase.CloseJournalPage(); }

JournalingQuery_t::JournalingQuery_t(JournalingDatabase_t& journaling, Database_t& wrapped,
                                     const std::string& sql)
    : Query_t(wrapped, sql), mJournalingDatabase(journaling) {}

int JournalingQuery_t::Execute() {
  // The clearer notes the journal position before the statement runs and compares it on leaving,
  // also after an exception. The page must be held in a named variable, because dropping the
  // returned pointer would close it at once.
  JournalingDatabase_t::SmartRedoStackClearer_t clearer(mJournalingDatabase);
  std::unique_ptr<JournalPage_t> page = mJournalingDatabase.OpenJournalPage();
  return Query_t::Execute();
}

int JournalingQuery_t::Execute(long long& lastInsertRowId) {
  JournalingDatabase_t::SmartRedoStackClearer_t clearer(mJournalingDatabase);
  std::unique_ptr<JournalPage_t> page = mJournalingDatabase.OpenJournalPage();
  return Query_t::Execute(lastInsertRowId);
}

JournalingDatabase_t::JournalingDatabase_t(glo::AutoPtr<Database_t> database)
    : mDatabase(database) {}

JournalingDatabase_t::~JournalingDatabase_t() {
  // The pages refer back to this object; close them before the members go.
  mTransactionPages.clear();
}

std::string JournalingDatabase_t::CreateJournalingSql(Database_t& database,
                                                      const std::vector<std::string>& tables) {
  std::string sql = sql_journalingdatabase::scCreateJournalingSql;
  for (const std::string& table : tables) {
    std::vector<std::string> columns;
    {
      // The query is prepared only for its column names and never stepped; the block ends it
      // before the text is built.
      Query_t query(database, "Select * from " + table);
      glo::AutoPtr<std::vector<std::string>> names = query.ColumnNames();
      columns = *names;
    }
    sql += "Drop trigger if exists " + table + "_jit" + ";";
    sql += "Drop trigger if exists " + table + "_jut" + ";";
    sql += "Drop trigger if exists " + table + "_jdt" + ";";

    // The triggers insert into the view and not the table, because only the view's trigger knows
    // the current page. Inserting rowid 7 into T records: DELETE FROM T WHERE rowid=7.
    sql += "CREATE TEMP TRIGGER if not exists " + table + "_jit" + " AFTER INSERT ON " + table +
           " BEGIN" + " INSERT INTO JournalEntries_vw ( Sql ) VALUES (" + " 'DELETE FROM " + table +
           " WHERE rowid='||new.rowid" + " );" + " END;";

    // The old values are put through quote() when the trigger fires, so texts, blobs and NULL
    // become valid literals. With columns A and B holding 1 and 'x' in row 7, the entry is: UPDATE
    // T set A=1,B='x' WHERE rowid=7.
    sql += "CREATE TEMP TRIGGER if not exists " + table + "_jut" + " AFTER UPDATE ON " + table +
           " BEGIN" + " INSERT INTO JournalEntries_vw ( Sql ) Values ( " + " 'UPDATE " + table + " set";
    bool first = true;
    for (const std::string& column : columns) {
      sql += first ? " " : ",";
      sql += column + "='||quote(old." + column + ")||'";
      first = false;
    }
    sql += std::string(" WHERE rowid='||old.rowid") + " );" + " END;";

    // The rowid is written explicitly so that the restored row keeps its identity and older
    // entries, which find rows by rowid, still match. Both loops must walk the columns in the same
    // order, or values would land in the wrong columns.
    sql += "CREATE TEMP TRIGGER if not exists " + table + "_jdt" + " AFTER DELETE ON " + table +
           " BEGIN" + " INSERT INTO JournalEntries_vw ( Sql ) Values ( " + " 'INSERT INTO " + table +
           " ( rowid";
    for (const std::string& column : columns) sql += "," + column;
    sql += std::string(" ) values (") + " '||old.rowid||'";
    for (const std::string& column : columns) sql += " ,'||quote(old." + column + ")||'";
    sql += std::string(" )'") + " );" + " END;";
  }
  return sql;
}

void JournalingDatabase_t::AddJournaling(const std::vector<std::string>& tables,
                                         const std::string& name, bool rebuildCache) {
  if (tables.empty()) return;
  const std::string cacheTable = name + "_UndoCacheSql";
  try {
    // The triggers are always made from our own text. The cached copy in the file is kept
    // up to date for the file's other readers, but text read from a file is never run: a
    // damaged or hostile file could otherwise run statements of its choosing (attach other
    // files, change data) the moment journaling starts.
    const std::string sql = CreateJournalingSql(*mDatabase, tables);
    const bool cachePresent = mDatabase->IsTablePresent(cacheTable);
    bool cacheCurrent = false;
    if (cachePresent && !rebuildCache) {
      glo::AutoPtr<Query_t> select = mDatabase->MakeQuery("select Sql from " + cacheTable);
      // The cache counts as current only if it holds exactly one row equal to the fresh text, so a
      // changed table list or column set also causes a rewrite.
      cacheCurrent = select->GotoNextRow() && select->GetNarrowString("Sql") == sql && !select->GotoNextRow();
    }
    if (!cacheCurrent) {
      if (cachePresent) {
        mDatabase->Execute("delete from " + cacheTable);
      } else {
        mDatabase->Execute("create table if not exists " + cacheTable + " ( Sql varchar )");
      }
      glo::AutoPtr<Query_t> insert = mDatabase->MakeQuery("insert into " + cacheTable + " (Sql) values (@Sql )");
      insert->SetParameter("@Sql", sql);
      insert->Execute();
    }

    // This goes to the wrapped connection because this class's own ExecuteBatch would first open a
    // page, which needs the JournalControl table that this text creates.
    RunInTransaction(*mDatabase, [&] { mDatabase->ExecuteBatch(sql); });
  } catch (const base::except::Exception_t&) {
    // The error has been written to the debug log as it was built; the connection
    // stays without journal, and every journaled operation will fail on it.
  }
}

// The query keeps a reference to this object and must not outlive it.
glo::AutoPtr<Query_t> JournalingDatabase_t::MakeQuery(const std::string& sql) {
  return glo::AutoPtr<Query_t>(new JournalingQuery_t(*this, *mDatabase, sql));
}

int JournalingDatabase_t::Execute(const std::string& sql) {
  glo::AutoPtr<Query_t> query = MakeQuery(sql);
  return query->Execute();
}

int JournalingDatabase_t::Execute(const std::string& sql, long long& lastInsertRowId) {
  glo::AutoPtr<Query_t> query = MakeQuery(sql);
  return query->Execute(lastInsertRowId);
}

void JournalingDatabase_t::ExecuteBatch(const std::string& sql) {
  SmartRedoStackClearer_t clearer(*this);
  std::unique_ptr<JournalPage_t> page = OpenJournalPage();
  mDatabase->ExecuteBatch(sql);
}

Transaction_t JournalingDatabase_t::BeginTransaction() {
  // The page is opened first and stays open until commit or rollback, so the statements in between
  // only nest in it and are undone together. If the begin fails, the page is closed again; its
  // number stays on the undo stack and is skipped later as empty.
  mTransactionPages.push_back(OpenJournalPage());
  try {
    return mDatabase->BeginTransaction();
  } catch (...) {
    mTransactionPages.pop_back();
    throw;
  }
}

void JournalingDatabase_t::CommitTransaction(const Transaction_t& transaction) {
  BASE_ASSERT(!mTransactionPages.empty());
  // A commit that fails (a deferred constraint, a busy file) leaves the savepoint open,
  // and the caller's rollback must still find the transaction's page to end it.
  mDatabase->CommitTransaction(transaction);
  mTransactionPages.pop_back();
}

void JournalingDatabase_t::RollbackTransaction(const Transaction_t& transaction) {
  BASE_ASSERT(!mTransactionPages.empty());
  // The page is closed first, so it ends even if the rollback throws. The temporary journal tables
  // roll back with the data, which leaves an outermost transaction's page without entries.
  mTransactionPages.pop_back();
  mDatabase->RollbackTransaction(transaction);
}

bool JournalingDatabase_t::IsTablePresent(const std::string& name) {
  return mDatabase->IsTablePresent(name);
}

const std::wstring& JournalingDatabase_t::DatabaseName() const { return mDatabase->DatabaseName(); }

void JournalingDatabase_t::SetForeignKeysPragma(bool on) { mDatabase->SetForeignKeysPragma(on); }

void JournalingDatabase_t::SetRecursiveTriggersPragma(bool on) {
  mDatabase->SetRecursiveTriggersPragma(on);
}

void JournalingDatabase_t::SetEncryptionKeyPragma(const std::string& key) {
  mDatabase->SetEncryptionKeyPragma(key);
}

void JournalingDatabase_t::LogMessage(const std::wstring& message) { mDatabase->LogMessage(message); }

void JournalingDatabase_t::LogMessage(const std::string& message) { mDatabase->LogMessage(message); }

int JournalingDatabase_t::SetNewPage() {
  const int page = mPageId + 1;
  glo::AutoPtr<Query_t> update = mDatabase->MakeQuery("update JournalControl set PageId = @PageId");
  update->SetParameter("@PageId", page);
  update->Execute();
  // The member follows only after the update succeeded, so it never runs ahead of the number the
  // triggers use.
  mPageId = page;
  return page;
}

// Only the outermost open takes a new number. From the initial mPageId of 1, a transaction gets
// page 2 at depth 1; a statement inside it goes to depth 2 and back to 1 and still records under
// page 2.
std::unique_ptr<JournalPage_t> JournalingDatabase_t::OpenJournalPage() {
  if (mPageDepth == 0) mUndoPages.push_back(SetNewPage());
  ++mPageDepth;
  return std::make_unique<JournalPage_t>(*this);
}

void JournalingDatabase_t::CloseJournalPage() {
  // The guard matters after ResetJournaling, which sets the depth to 0 while a page object may
  // still exist and close later.
  if (mPageDepth > 0) --mPageDepth;
}

glo::Optional_t<long long> JournalingDatabase_t::GetCurrentJournalEntryPosition() {
  // With nothing to redo the position is of no use, so the usual case costs no query.
  if (mRedoPages.empty()) return {};
  glo::AutoPtr<Query_t> query =
      mDatabase->MakeQuery("select LastJournalEntryRowId from JournalControl limit 1");
  if (!query->GotoNextRow()) return {};
  return query->GetOptionalLong(0);
}

glo::Optional_t<long long> JournalingDatabase_t::ReadPositionQuietly() {
  try {
    return GetCurrentJournalEntryPosition();
  } catch (...) {
    return {};
  }
}

JournalingDatabase_t::SmartRedoStackClearer_t::SmartRedoStackClearer_t(JournalingDatabase_t& database)
    : mDatabase(database), mStartPosition(database.ReadPositionQuietly()) {}

JournalingDatabase_t::SmartRedoStackClearer_t::~SmartRedoStackClearer_t() {
  const glo::Optional_t<long long> position = mDatabase.ReadPositionQuietly();
  // If the position goes from 12 to 13, the data has moved on and the redo pages no longer fit it.
  // A statement that recorded nothing leaves it at 12 and redo stays possible. An unknown position
  // on either side also keeps the stack.
  if (mStartPosition.IsKnown() && position.IsKnown() && !mStartPosition.Equal(position)) {
    mDatabase.ClearRedoStack();
  }
}

// Discards empty pages from the top even when pop is false. With pages 2, 3, 4 and nothing
// recorded under 4, it drops 4 and returns 3, which stays on the stack unless pop is set.
glo::Optional_t<int> JournalingDatabase_t::FindPageToUndo(bool pop) {
  glo::AutoPtr<Query_t> query =
      mDatabase->MakeQuery("select sql from JournalEntries where PageId = @PageId limit 1");
  while (!mUndoPages.empty()) {
    const int page = mUndoPages.back();
    query->SetParameter("@PageId", page);
    if (query->GotoNextRow()) {
      if (pop) mUndoPages.pop_back();
      return page;
    }
    // The page recorded nothing: it is no step of the history.
    mUndoPages.pop_back();
  }
  return {};
}

bool JournalingDatabase_t::RunJournalingSqlForPage(int page) {
  // All statements are collected before any runs, because the replay fires the triggers and so
  // inserts into the table being read. They run newest first: a row inserted and then updated must
  // have its update reversed before it is deleted.
  std::vector<std::string> statements;
  {
    glo::AutoPtr<Query_t> query =
        mDatabase->MakeQuery("select sql from JournalEntries where PageId = @Page order by ItemId Desc");
    query->SetParameter("@Page", page);
    while (query->GotoNextRow()) statements.push_back(query->GetNarrowString(0, std::string()));
  }
  if (statements.empty()) return false;

  RunInTransaction(*mDatabase, [&] { RunJournalingSqlStatements(statements); });
  return true;
}

// With 120 non-empty statements the engine gets batches of 50, 50 and 20; empty ones are not
// counted.
void JournalingDatabase_t::RunJournalingSqlStatements(const std::vector<std::string>& statements) {
  std::string batch;
  int count = 0;
  for (const std::string& statement : statements) {
    if (statement.empty()) continue;
    batch += statement + ";\n";
    if (++count % sql_journalingdatabase::scStatementsPerBatch == 0) {
      mDatabase->ExecuteBatch(batch);
      batch.clear();
    }
  }
  if (!batch.empty()) mDatabase->ExecuteBatch(batch);
}

void JournalingDatabase_t::Undo() {
  if (mUndoPages.empty()) return;
  const glo::Optional_t<int> page = FindPageToUndo(true);
  if (!page.IsKnown()) return;
  try {
    // The new page must be current before the replay, or the reversing entries would join an older
    // page. With undo pages 2 and 3, Undo replays 3 while recording under 4, and 4 goes on the
    // redo stack. The replay bypasses this class's Execute methods, so it neither adds an undo
    // step nor clears the redo stack.
    const int redoPage = SetNewPage();
    RunJournalingSqlForPage(page.Value());
    mRedoPages.push_back(redoPage);
  } catch (...) {
    // The replay was rolled back: the page is still the next step to undo.
    mUndoPages.push_back(page.Value());
    throw;
  }
}

void JournalingDatabase_t::Redo() {
  if (mRedoPages.empty()) return;
  const int page = mRedoPages.back();
  mRedoPages.pop_back();
  try {
    // Mirrors Undo: replaying redo page 4 records under page 5, which becomes the top undo step.
    const int undoPage = SetNewPage();
    RunJournalingSqlForPage(page);
    mUndoPages.push_back(undoPage);
  } catch (...) {
    mRedoPages.push_back(page);
    throw;
  }
}

bool JournalingDatabase_t::CanUndo() { return FindPageToUndo(false).IsKnown(); }

bool JournalingDatabase_t::CanRedo() const { return !mRedoPages.empty(); }

void JournalingDatabase_t::ResetJournaling() {
  // Entries must go before the numbering restarts at 1, or old ones would mix with new pages of
  // the same number.
  mDatabase->Execute("delete from JournalEntries;");
  mPageId = 0;
  SetNewPage();
  mPageDepth = 0;
  mUndoPages.clear();
  mRedoPages.clear();
}

void JournalingDatabase_t::ClearRedoStack() { mRedoPages.clear(); }

}  // namespace sql

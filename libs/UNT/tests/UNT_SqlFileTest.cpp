// The SQL function layer, the map data file with its metadata table, and the registry of open
// files with its functions by database index and class, over databases written by sqlite3.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "BASE_Exception.h"
#include "GLO_Exception.h"
#include "MDB_SqlFileSystem.h"
#include "TLX_TestFolder.h"
#include "UNT_SqlTestDb.h"

namespace unt_sql_file_test {

using unt_test::MakeSqliteDb;

class SqlFolder_t : public tlx::test::TempFolder_t {
 public:
  SqlFolder_t() : tlx::test::TempFolder_t("unt_sql_") {}
  std::string Db(std::string const& name, std::string const& script) {
    std::string const path = (Path() / name).string();
    EXPECT_TRUE(MakeSqliteDb(path, script)) << name;
    return path;
  }
  std::shared_ptr<mdb::SqlFile_t> Open(std::string const& path) {
    auto file = std::make_shared<mdb::SqlFile_t>(path.c_str());
    EXPECT_TRUE(file->Open(0)) << path;
    return file;
  }
};

std::string Metadata(unsigned cls) {
  return "CREATE TABLE talvex_metadata(database_class, version, schema_version, part_number, description,"
         " copyright, create_timestamp); INSERT INTO talvex_metadata VALUES(" +
         std::to_string(cls) + ", 7, 3, '010-1', 'Trails of the north', '(c) T', '2026-12-19 10:00');";
}

TEST(SqlFile, MetadataReadOrLeftEmpty) {
  SqlFolder_t folder;
  auto plain = folder.Open(folder.Db("plain.db", "CREATE TABLE t(x);"));
  EXPECT_EQ(plain->DatabaseClass(), 0u);
  EXPECT_EQ(plain->Copyright(), "");
  EXPECT_EQ(plain->DataVersion(), 0u);
  auto full = folder.Open(folder.Db("full.db", Metadata(13)));
  EXPECT_EQ(full->DatabaseClass(), 13u);
  EXPECT_EQ(full->DataVersion(), 7u);
  EXPECT_EQ(full->SchemaVersion(), 3u);
  EXPECT_EQ(full->PartNumber(), "010-1");
  EXPECT_EQ(full->FileDescription(), "Trails of the north");
  EXPECT_EQ(full->Copyright(), "(c) T");
  EXPECT_EQ(full->TimestampStr(), "2026-12-19 10:00");
  // Wrong column types and missing columns: numbers read as SQLite converts them, NULL texts
  // and absent columns stay empty.
  auto odd = folder.Open(folder.Db("odd.db",
                                   "CREATE TABLE talvex_metadata(database_class, copyright);"
                                   "INSERT INTO talvex_metadata VALUES('thirteen', NULL);"));
  EXPECT_EQ(odd->DatabaseClass(), 0u);
  EXPECT_EQ(odd->Copyright(), "");
  EXPECT_EQ(odd->TimestampStr(), "");

  EXPECT_THROW(full->Open(0), glo::Exception_t);
  full->Close();
  EXPECT_FALSE(full->IsOpen());
  EXPECT_THROW(full->DatabaseClass(), glo::Exception_t);
  EXPECT_THROW(mdb::SqlStatement_t(*full, "SELECT 1"), glo::Exception_t);
  mdb::SqlFile_t missing((folder.Path() / "none.db").string().c_str());
  EXPECT_FALSE(missing.Open(0));
  EXPECT_FALSE(SQL_db_exists_utf8((folder.Path() / "none.db").string().c_str()));
  EXPECT_TRUE(SQL_db_exists_utf8((folder.Path() / "plain.db").string().c_str()));
  // Not a database at all.
  std::string const junk = (folder.Path() / "junk.db").string();
  folder.MakeTextFile("junk.db", std::string(600, 'x'));
  mdb::SqlFile_t bad(junk.c_str());
  EXPECT_TRUE(bad.Open(0));  // SQLite reads lazily: the metadata reads fail quietly
  EXPECT_EQ(bad.DatabaseClass(), 0u);
}

TEST(SqlFileDeathTest, AStatementThatDoesNotPrepareIsABrokenPrecondition) {
  SqlFolder_t folder;
  auto plain = folder.Open(folder.Db("plain.db", "CREATE TABLE t(x);"));
  { mdb::SqlStatement_t fine(*plain, "SELECT x FROM t"); EXPECT_NE(fine.Statement(), nullptr); }
  EXPECT_DEATH(mdb::SqlStatement_t(*plain, "SELEKT 1"), "");
}

TEST(SqlFile, FunctionLayerStatusesAndValues) {
  SqlFolder_t folder;
  std::string const path = folder.Db("values.db", "CREATE TABLE v(a INTEGER UNIQUE, b BLOB, c TEXT);");
  SQL_dbhndl_struct* db = nullptr;
  ASSERT_EQ(SQL_open_utf8_real(path.c_str(), &db, SQL_OPEN_READ_WRITE), SQL_OK);
  EXPECT_TRUE(SQL_table_exists_utf8(db, "v"));
  EXPECT_FALSE(SQL_table_exists_utf8(db, "w"));
  EXPECT_FALSE(SQL_index_exists(db, "v_a"));
  EXPECT_TRUE(SQL_column_exists_utf8(db, "v", "b"));
  EXPECT_FALSE(SQL_column_exists_utf8(db, "v", "z"));
  SQL_stmt_struct* insert = nullptr;
  ASSERT_EQ(SQL_prepare_utf8(db, "INSERT INTO v VALUES(?, ?, ?)", &insert), SQL_OK);
  ASSERT_EQ(SQL_bind_uint32(insert, 0, 0xFFFFFFFFu), SQL_OK);
  ASSERT_EQ(SQL_bind_blob(insert, 1, "", 0), SQL_OK);
  ASSERT_EQ(SQL_bind_text_utf8(insert, 2, "t\xC3\xA4"), SQL_OK);
  EXPECT_EQ(SQL_step(insert), SQL_DONE);
  ASSERT_EQ(SQL_reset(insert), SQL_OK);
  SQL_bind_uint32(insert, 0, 0xFFFFFFFFu);
  EXPECT_EQ(SQL_step(insert), SQL_CONSTRAINT);
  SQL_reset(insert);
  EXPECT_EQ(SQL_finalize(&insert), SQL_OK);
  EXPECT_EQ(insert, nullptr);
  SQL_stmt_struct* select = nullptr;
  ASSERT_EQ(SQL_prepare_utf8(db, "SELECT a, b, c, NULL FROM v", &select), SQL_OK);
  ASSERT_EQ(SQL_step(select), SQL_ROW);
  EXPECT_EQ(SQL_read_uint32(select, 0), 0xFFFFFFFFu);
  EXPECT_EQ(SQL_read_sint64(select, 0), -1);
  EXPECT_EQ(SQL_read_blob(select, 1), nullptr);
  EXPECT_EQ(SQL_read_blob_len(select, 1), 0u);
  EXPECT_STREQ(SQL_read_text_utf8(select, 2), "t\xC3\xA4");
  EXPECT_TRUE(SQL_is_null(select, 3));
  EXPECT_FALSE(SQL_is_null(select, 0));
  EXPECT_EQ(SQL_step(select), SQL_DONE);
  SQL_finalize(&select);
  EXPECT_EQ(SQL_step(nullptr), SQL_FAILED);
  EXPECT_EQ(SQL_bind_uint32(nullptr, 0, 1), SQL_FAILED);
  EXPECT_NE(SQL_prepare_utf8(db, "SELECT * FROM nowhere", &select), SQL_OK);
  EXPECT_EQ(select, nullptr);
  EXPECT_EQ(SQL_close_real(&db), SQL_OK);
  EXPECT_EQ(db, nullptr);
  // Read-only by default.
  ASSERT_EQ(SQL_open_utf8_real(path.c_str(), &db, 0), SQL_OK);
  ASSERT_EQ(SQL_prepare_utf8(db, "DELETE FROM v", &select), SQL_OK);
  EXPECT_EQ(SQL_step(select), SQL_FAILED);
  SQL_finalize(&select);
  SQL_close_real(&db);
  std::string const made = (folder.Path() / "made.db").string();
  EXPECT_NE(SQL_open_utf8_real(made.c_str(), &db, SQL_OPEN_READ_WRITE), SQL_OK);
  EXPECT_EQ(db, nullptr);
  ASSERT_EQ(SQL_open_utf8_real(made.c_str(), &db, SQL_OPEN_READ_WRITE | SQL_OPEN_CREATE), SQL_OK);
  SQL_close_real(&db);
}

TEST(SqlFileSystem, IndexesPathsAndClasses) {
  SqlFolder_t folder;
  mdb::SqlFileSystem_t registry;
  mdb::SetThreadSqlFileSystem(&registry);
  auto a = folder.Open(folder.Db("Trails.db", Metadata(13)));
  auto b = folder.Open(folder.Db("Other.db", Metadata(13)));
  auto tolls = folder.Open(folder.Db("tolls.db", Metadata(12)));
  std::string const upper = (folder.Path() / "TRAILS.DB").string();
  std::filesystem::copy_file(folder.Path() / "Trails.db", upper);
  auto same = folder.Open(upper);

  uint32_t count = 9;
  EXPECT_EQ(SQL_get_num_db_by_class(13, &count), 1);
  EXPECT_EQ(count, 0u);  // no collection yet
  registry.AddFile(a);
  registry.AddFile(same);  // differs only in letter case
  EXPECT_EQ(registry.GetNumFiles(), 1u);
  registry.RemoveFile(a);
  registry.AddFile(tolls);  // index 2: index 1 is not handed out again
  registry.AddFile(b);      // 3
  registry.AddFile(a);      // 4
  EXPECT_EQ(registry.GetFileAtDbIndex(1), nullptr);
  EXPECT_EQ(registry.GetFileAtDbIndex(2), tolls);
  auto trails = std::make_shared<mdb::SqlFileCollection_t>(13);
  registry.RegisterFileCollection(trails);
  EXPECT_EQ(trails->size(), 2u);
  EXPECT_EQ(SQL_get_num_db_by_class(13, &count), 1);
  EXPECT_EQ(count, 2u);
  EXPECT_THROW(trails->add_file(tolls), glo::Exception_t);
  uint32_t index = 0;
  std::vector<uint32_t> walk;
  while (SQL_get_next_db_by_class(13, &index) == 1) walk.push_back(index);
  EXPECT_EQ(walk, (std::vector<uint32_t>{3, 4}));
  index = 0;
  walk.clear();
  while (SQL_get_next_db_idx(&index) == 1) walk.push_back(index);
  EXPECT_EQ(walk, (std::vector<uint32_t>{2, 3, 4}));

  uint32_t cls = 0;
  EXPECT_EQ(SQL_get_db_class(2, &cls), 1);
  EXPECT_EQ(cls, 12u);
  EXPECT_EQ(SQL_get_db_class(1, &cls), 0);
  uint32_t length = 0;
  ASSERT_EQ(SQL_get_db_file_path_len_utf8(4, &length), 1);
  EXPECT_EQ(length, a->FilePath().size() + 1);
  std::string buffer(length, 'x');
  EXPECT_EQ(SQL_get_db_file_path_utf8(4, buffer.data(), length - 1), 0);
  ASSERT_EQ(SQL_get_db_file_path_utf8(4, buffer.data(), length), 1);
  EXPECT_STREQ(buffer.c_str(), a->FilePath().c_str());
  char text[6];
  ASSERT_EQ(SQL_get_db_description_utf8(3, text, sizeof text), 1);
  EXPECT_STREQ(text, "Trail");
  ASSERT_EQ(SQL_get_db_copyright_len_utf8(3, &length), 1);
  EXPECT_EQ(length, 5u);
  SQL_dbhndl_struct* db = nullptr;
  EXPECT_TRUE(MDB_open_db_idx(4, &db));
  EXPECT_EQ(db, a->DatabaseHandle());
  EXPECT_EQ(SQL_close(&db), SQL_OK);
  EXPECT_EQ(db, nullptr);
  EXPECT_TRUE(a->IsOpen());  // only forgotten
  EXPECT_EQ(SQL_open_utf8(upper.c_str(), &db), 1);  // exact paths only
  EXPECT_FALSE(MDB_open_db_idx(1, &db));
  EXPECT_FALSE(MDB_sql_is_poi_closed(1, 2));

  registry.RemoveFile(b);
  EXPECT_EQ(trails->size(), 1u);
  registry.RemoveAllFiles();
  EXPECT_EQ(trails->size(), 0u);
  EXPECT_EQ(registry.GetNumFiles(), 0u);
  registry.AddFile(b);
  EXPECT_EQ(registry.GetFileAtDbIndex(5), b);
  mdb::SetThreadSqlFileSystem(nullptr);
  EXPECT_EQ(SQL_get_db_class(5, &cls), 0);
}

}  // namespace unt_sql_file_test

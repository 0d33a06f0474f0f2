// The collections database: the user's collections over a geodata database that carries
// their waypoints, routes and tracks. Made over an existing geodata database, it is a
// collections view of it: what is read into the view lands in that geodata database.
#pragma once

namespace gdb {
class Database_t;
}

namespace gfi {

class Database_t {
 public:
  // A view over the database, which must outlive the view.
  explicit Database_t(gdb::Database_t& database);
  Database_t(const Database_t&) = delete;
  Database_t& operator=(const Database_t&) = delete;

  // The geodata database that holds the collections' items.
  gdb::Database_t& GeoDatabase() { return mDatabase; }
  const gdb::Database_t& GeoDatabase() const { return mDatabase; }

 private:
  gdb::Database_t& mDatabase;
};

}  // namespace gfi

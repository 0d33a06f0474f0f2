// A data source that shows a list of strings in a table, one string a row, the same in every
// column. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractItemModel;

class AFXTableDataSource {
 public:
  AFXTableDataSource();
  ~AFXTableDataSource();
  AFXTableDataSource(const AFXTableDataSource&) = delete;
  AFXTableDataSource& operator=(const AFXTableDataSource&) = delete;

  // Keeps its own copy.
  void setStrings(std::vector<std::wstring> strings);
  size_t numberOfRows() const { return mStrings.size(); }
  // The row's string, or nothing for a row that is not there.
  std::optional<std::wstring> objectValue(size_t row) const;
  // The strings as a model of one column, for a table view; owned by the data source.
  QAbstractItemModel* model() const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::vector<std::wstring> mStrings;
};

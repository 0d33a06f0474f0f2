#include "AFX_TableDataSource.h"

#include <QAbstractTableModel>

#include "AK_Qt.h"

namespace afx_table_data_source {

class Model : public QAbstractTableModel {
 public:
  explicit Model(const AFXTableDataSource* source) : mSource(source) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(mSource->numberOfRows());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const auto value = mSource->objectValue(static_cast<size_t>(index.row()));
    return value ? QVariant(ak::ToQString(*value)) : QVariant();
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const AFXTableDataSource* mSource;
};

}  // namespace afx_table_data_source

struct AFXTableDataSource::Impl_t {
  std::unique_ptr<afx_table_data_source::Model> model;
};

AFXTableDataSource::AFXTableDataSource() : mImpl(std::make_unique<Impl_t>()) {
  mImpl->model = std::make_unique<afx_table_data_source::Model>(this);
}

AFXTableDataSource::~AFXTableDataSource() = default;

void AFXTableDataSource::setStrings(std::vector<std::wstring> strings) {
  mStrings = std::move(strings);
  mImpl->model->Reset();
}

std::optional<std::wstring> AFXTableDataSource::objectValue(size_t row) const {
  if (row >= mStrings.size()) return std::nullopt;
  return mStrings[row];
}

QAbstractItemModel* AFXTableDataSource::model() const { return mImpl->model.get(); }

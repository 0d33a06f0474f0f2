#include "GFI_OutlineModel.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QTreeView>

#include "GFI_CocoaFolder.h"
#include "WIN_Pasteboard.h"

namespace gfi_outline_model {

QString MimeType(const GFICocoaItem& item) { return QString::fromStdString(item.supportedDragType()); }

}  // namespace gfi_outline_model

class GFIOutlineModel::Impl_t : public QAbstractItemModel, public GFIItemObserver {
 public:
  explicit Impl_t(GFICocoaItem& root) : mRoot(root) { mRoot.addObserver(this); }
  ~Impl_t() override { mRoot.removeObserver(this); }

  static GFICocoaItem* Item(const QModelIndex& index) {
    return index.isValid() ? static_cast<GFICocoaItem*>(index.internalPointer()) : nullptr;
  }

  int RowOf(GFICocoaItem& item) const {
    GFICocoaItem* parent = item.parent();
    if (!parent) return 0;
    const auto* siblings = parent->children();
    for (std::size_t i = 0; i < siblings->size(); ++i) {
      if ((*siblings)[i].get() == &item) return static_cast<int>(i);
    }
    return -1;
  }

  QModelIndex IndexOf(GFICocoaItem& item) const {
    const int row = RowOf(item);
    return row < 0 ? QModelIndex() : createIndex(row, 0, &item);
  }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    if (column != 0 || row < 0) return {};
    GFICocoaItem* parentItem = Item(parent);
    if (!parentItem) return row == 0 ? createIndex(0, 0, &mRoot) : QModelIndex();
    const auto* children = parentItem->children();
    if (!children || row >= static_cast<int>(children->size())) return {};
    return createIndex(row, 0, (*children)[static_cast<std::size_t>(row)].get());
  }

  QModelIndex parent(const QModelIndex& child) const override {
    GFICocoaItem* item = Item(child);
    if (!item || !item->parent()) return {};
    return IndexOf(*item->parent());
  }

  int rowCount(const QModelIndex& parent) const override {
    GFICocoaItem* item = Item(parent);
    if (!item) return 1;
    const auto* children = item->children();
    return children ? static_cast<int>(children->size()) : 0;
  }

  int columnCount(const QModelIndex&) const override { return 1; }

  bool hasChildren(const QModelIndex& parent) const override {
    GFICocoaItem* item = Item(parent);
    return !item || !item->leaf();
  }

  QVariant data(const QModelIndex& index, int role) const override {
    GFICocoaItem* item = Item(index);
    if (!item) return {};
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return QString::fromStdWString(item->name());
      case Qt::DecorationRole: {
        const auto image = item->image();
        return image ? QVariant(QPixmap::fromImage(*image)) : QVariant();
      }
      case gcProgressRole: {
        const GUIProgressCellValue_t value = item->imageNameAndProgress();
        return value.progress ? QVariant(*value.progress) : QVariant();
      }
      default:
        return {};
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    GFICocoaItem* item = Item(index);
    if (!item || role != Qt::EditRole) return false;
    item->setValue(value.toString().toStdWString(), "imageNameAndProgress");
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
  }

  QStringList mimeTypes() const override { return {gfi_outline_model::MimeType(mRoot)}; }

  QMimeData* mimeData(const QModelIndexList& indexes) const override {
    if (indexes.isEmpty() || !Item(indexes.first())) return nullptr;
    return GFIOutlineModel::mimeDataForItem(*Item(indexes.first())).release();
  }

  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

  void itemWillChange(GFICocoaItem&, const std::string& key) override {
    if (key == "children") beginResetModel();
  }

  void itemDidChange(GFICocoaItem& item, const std::string& key) override {
    if (key == "children") {
      endResetModel();
    } else if (key == "imageNameAndProgress") {
      const QModelIndex at = IndexOf(item);
      if (at.isValid()) emit dataChanged(at, at);
    }
  }

 private:
  GFICocoaItem& mRoot;
};

GFIOutlineModel::GFIOutlineModel(std::unique_ptr<GFICocoaItem> root)
    : mRoot(std::move(root)), mImpl(std::make_unique<Impl_t>(*mRoot)) {}

GFIOutlineModel::~GFIOutlineModel() = default;

QAbstractItemModel* GFIOutlineModel::model() const { return mImpl.get(); }

GFICocoaItem* GFIOutlineModel::itemForIndex(const QModelIndex& index) { return Impl_t::Item(index); }

QModelIndex GFIOutlineModel::indexForItem(GFICocoaItem& item) const { return mImpl->IndexOf(item); }

void GFIOutlineModel::attach(QTreeView& view) {
  view.setModel(mImpl.get());
  view.setHeaderHidden(true);
  view.setDragEnabled(true);
  auto follow = [](const QModelIndex& index, bool open) {
    if (auto* folder = dynamic_cast<GFICocoaFolder*>(itemForIndex(index))) {
      if (folder->isOpen() != open) folder->setIsOpen(open);
    }
  };
  QObject::connect(&view, &QTreeView::expanded, mImpl.get(), [follow](const QModelIndex& i) { follow(i, true); });
  QObject::connect(&view, &QTreeView::collapsed, mImpl.get(), [follow](const QModelIndex& i) { follow(i, false); });
  // My Collection and the folders the store holds open start expanded.
  const QModelIndex top = mImpl->index(0, 0, QModelIndex());
  view.expand(top);
  std::vector<QModelIndex> pending{top};
  while (!pending.empty()) {
    const QModelIndex at = pending.back();
    pending.pop_back();
    for (int row = 0; row < mImpl->rowCount(at); ++row) {
      const QModelIndex child = mImpl->index(row, 0, at);
      auto* folder = dynamic_cast<GFICocoaFolder*>(itemForIndex(child));
      if (folder && folder->isOpen()) {
        view.expand(child);
        pending.push_back(child);
      }
    }
  }
}

std::unique_ptr<QMimeData> GFIOutlineModel::mimeDataForItem(const GFICocoaItem& item) {
  std::string bytes;
  item.encodeWithCoder(bytes);
  auto data = std::make_unique<QMimeData>();
  data->setData(gfi_outline_model::MimeType(item), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return data;
}

std::unique_ptr<GFICocoaItem> GFIOutlineModel::itemFromMimeData(const QMimeData& data) {
  const QString type = QString::fromStdString(win::PasteboardDraggingData());
  if (!data.hasFormat(type)) return nullptr;
  const QByteArray bytes = data.data(type);
  if (static_cast<std::size_t>(bytes.size()) > GFICocoaUtils::gcMaxArchiveSize) return nullptr;
  return GFICocoaUtils::itemWithArchive(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

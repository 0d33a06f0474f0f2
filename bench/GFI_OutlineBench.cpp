// The collection outline of a large collection: 3,000 lists in 300 folders of My Collection
// (10 lists each, plus Unlisted Data), in the application's data store of a private folder.
//
// BM_OutlineExpandAll: new outline items over the store (My Collection item, the tree-view
// model), shown in a 400 x 600 QTreeView on the off-screen platform, every folder expanded
// (which builds every folder's children: one item per list and folder, its name and image),
// every row's name asked of the model, and the visible rows painted into an image.
// BM_PlainWalk: the reference, in the same run: a plain walk of the same OrderedChildren that
// fetches each list and folder and makes the same name strings (the library's wide text and
// the toolkit's text).
//
// The ratio of the two is the price of the items and the view over the collection itself.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QImage>
#include <QString>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "BENCH_Sandbox.h"
#include "FND_Bundle.h"
#include "GFI_AppDatabase.h"
#include "GFI_CocoaMyCollection.h"
#include "GFI_Identifiers.h"
#include "GFI_OutlineModel.h"

namespace gfi_outline_bench {

const bench::Sandbox_t gSandbox("outline", bench::kSandboxOffscreen);

constexpr int gcFolders = 300;
constexpr int gcListsPerFolder = 10;

gfi::AppDatabase_t& Store() {
  static gfi::AppDatabase_t* const store = [] {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static ak::Application_t application(argc, argv);
    fnd::Bundle_t::ResetMainForTesting(std::string(TLX_SOURCE_DIR) + "/resources");
    gfi::AppDatabase_t& made = gfi::AppDatabase();
    made.JournalingEnabled(false);
    for (int f = 0; f < gcFolders; ++f) {
      const int folder = made.AddFolder(gfi::Folder_t(gdb::Name_t(L"Folder " + std::to_wstring(f)),
                                                      gfi::Folder_t::PlainFolder));
      for (int l = 0; l < gcListsPerFolder; ++l) {
        const int list = made.AddList(gfi::List_t(
            gdb::Name_t(L"List " + std::to_wstring(f) + L"." + std::to_wstring(l)), gfi::List_t::PlainList));
        made.MoveListToIndexInFolder(list, folder, -1);
      }
    }
    made.TransactionComplete();
    return &made;
  }();
  return *store;
}

void BM_OutlineExpandAll(benchmark::State& state) {
  gfi::AppDatabase_t& store = Store();
  QImage canvas(400, 600, QImage::Format_ARGB32_Premultiplied);
  std::size_t rows = 0;
  for (auto _ : state) {
    GFIOutlineModel outline(std::make_unique<GFICocoaMyCollection>(L"My Collection", &store));
    QTreeView view;
    view.resize(400, 600);
    outline.attach(view);
    view.expandAll();
    QAbstractItemModel* model = outline.model();
    rows = 0;
    std::vector<QModelIndex> pending{model->index(0, 0, QModelIndex())};
    while (!pending.empty()) {
      const QModelIndex at = pending.back();
      pending.pop_back();
      benchmark::DoNotOptimize(model->data(at).toString().size());
      ++rows;
      for (int row = model->rowCount(at) - 1; row >= 0; --row) pending.push_back(model->index(row, 0, at));
    }
    view.render(&canvas);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_OutlineExpandAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainWalk(benchmark::State& state) {
  gfi::AppDatabase_t& store = Store();
  std::size_t rows = 0;
  for (auto _ : state) {
    std::vector<std::wstring> names;
    std::vector<QString> texts;
    std::vector<int> pending{gfi::gcAllData};
    while (!pending.empty()) {
      const int folder = pending.back();
      pending.pop_back();
      for (const gfi::ItemId_t& child : store.OrderedChildren(folder)) {
        std::wstring name = child.Kind() == gfi::ItemId_t::ListItem ? store.GetList(child.Id()).Name().Str()
                                                                    : store.GetFolder(child.Id()).Name().Str();
        texts.push_back(QString::fromStdWString(name));
        names.push_back(std::move(name));
        if (child.Kind() == gfi::ItemId_t::FolderItem) pending.push_back(child.Id());
      }
    }
    rows = names.size() + 1;
    benchmark::DoNotOptimize(texts.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace gfi_outline_bench

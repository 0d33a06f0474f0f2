// The import list's item view: it shows the item's thumbnail, name, length and tick, writes
// a click on the check box back to the item and tells the import page's controller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>

#include <filesystem>
#include <memory>

#include "BASE_FsPath.h"
#include "CG_Image.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_ImportMovieItem.h"
#include "PROJECT_ImportMovieItemView.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"

namespace project_import_view_tests {

struct CountingController_t : app::ImportControllerIntf_t {
  int updates = 0;
  bool tickSeen = false;
  std::shared_ptr<ImportMovieItem> item;
  void updateForSelectionChange() override {
    ++updates;
    // The tick is already on the item when the controller re-reads the ticks.
    tickSeen = item && item->selected();
  }
};

// A record of a movie called `name` lasting 75 s, read from a record file in `folder`.
std::shared_ptr<RawMovieInfo> Record(const tlx::test::TempFolder_t& folder, const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(folder.Path()) / name / "movie.plist";
  std::filesystem::create_directories(path.parent_path());
  fnd::PlistDictionary_t d;
  d["Name"] = fnd::PlistValue_t::String(name);
  d["MovieDuration"] = fnd::PlistValue_t::Dictionary(
      {{"MovieTimeValue", fnd::PlistValue_t::Integer(7500)}, {"MovieTimeScale", fnd::PlistValue_t::Integer(100)}});
  EXPECT_TRUE(fnd::WritePropertyListFile(path.string(), fnd::PlistValue_t::Dictionary(d), fnd::PlistFormat_t::kXml));
  return RawMovieInfo::initWithInfoFile(base::file::WidePath(path));
}

TEST(ImportMovieItemView, ShowsTheItemAndFollowsTheUsersTick) {
  tlx::test::TempFolder_t folder{"project_import_view_"};
  CountingController_t controller;
  app::SetImportController(&controller);

  auto record = Record(folder, "GOPR0042");
  ASSERT_TRUE(record);
  auto item = ImportMovieItem::initWithRawMovieInfo(record);
  auto thumbnail = std::make_shared<cg::Image_t>(40, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) thumbnail->Row(y)[x] = 0xFF2040C0u;
  }
  item->setThumbnail(thumbnail);
  controller.item = item;

  ImportMovieItemView itemView;
  EXPECT_FALSE(itemView.checkbox()->isEnabled());  // nothing shown yet
  itemView.setRepresentedObject(item);
  itemView.view()->resize(200, 160);
  EXPECT_TRUE(itemView.checkbox()->isEnabled());
  EXPECT_EQ(itemView.checkbox()->text(), QStringLiteral("GOPR0042  1:15"));
  EXPECT_FALSE(itemView.checkbox()->isChecked());
  const QImage shown = itemView.imageView()->pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(40, 30));
  EXPECT_EQ(shown.pixel(20, 15), 0xFF2040C0u);

  // A click ticks the item and tells the controller once, after the tick is written.
  itemView.checkbox()->click();
  EXPECT_TRUE(item->selected());
  EXPECT_EQ(controller.updates, 1);
  EXPECT_TRUE(controller.tickSeen);
  itemView.checkbox()->click();
  EXPECT_FALSE(item->selected());
  EXPECT_EQ(controller.updates, 2);

  // A tick set by the program is shown without being taken for the user's.
  item->setSelected(true);
  itemView.refresh();
  EXPECT_TRUE(itemView.checkbox()->isChecked());
  EXPECT_EQ(controller.updates, 2);

  // An item without a record shows no name, no picture and no tick.
  itemView.setRepresentedObject(ImportMovieItem::initWithRawMovieInfo(nullptr));
  EXPECT_TRUE(itemView.checkbox()->text().isEmpty());
  EXPECT_TRUE(itemView.imageView()->pixmap().isNull());
  app::SetImportController(nullptr);
}

}  // namespace project_import_view_tests

// The collection's outline items over the application's data store: images by folder type
// and list kind, children, name edits, the open flag, archives on the pasteboard and the
// tree-view model.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QImage>
#include <QMimeData>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>

#include "BASE_Exception.h"
#include "GDI_Exception.h"
#include "GFI_CocoaFolder.h"
#include "GFI_CocoaList.h"
#include "GFI_CocoaMyCollection.h"
#include "GFI_Identifiers.h"
#include "GFI_OutlineModel.h"
#include "GFI_UiImages.h"
#include "GLO_Exception.h"
#include "GfiOutlineArchives.h"
#include "GfiUiTestSupport.h"
#include "TLX_TestFolder.h"
#include "WIN_Pasteboard.h"

namespace gfi::outlinetest {

using namespace gfiuitest;

// Compares pixel content, not pointers, so an item may hold its own copy of the picture. An unset
// image on either side gives false, so a missing picture fails the check instead of being
// dereferenced.
bool SameImage(std::shared_ptr<const QImage> const& image, unsigned long number) {
  auto const expected = ui::FolderListImage(number);
  return image && expected && *image == *expected;
}

// A store with plain folders, a trip with a hub and a travel day, and lists.
class GfiOutline : public ::testing::Test {
 protected:
  void SetUp() override { mStore = &FreshStore(); }

  // Creates the folder at the root, moves it if a parent is given, and completes the transaction
  // so the setup does not run into the changes a test makes next. The returned id is what the
  // store and the items know the folder by.
  int Folder(std::wstring const& name, Folder_t::FolderType_t type = Folder_t::PlainFolder, int parent = gcAllData) {
    const int id = mStore->AddFolder(Folder_t(gdb::Name_t(name), type));
    if (parent != gcAllData) mStore->MoveFolderToIndexInFolder(id, parent, -1);
    mStore->TransactionComplete();
    return id;
  }
  int List(std::wstring const& name, List_t::ListType_t kind, int parent = gcAllData) {
    const int id = mStore->AddList(List_t(gdb::Name_t(name), kind));
    if (parent != gcAllData) mStore->MoveListToIndexInFolder(id, parent, -1);
    mStore->TransactionComplete();
    return id;
  }
  // Looks through the direct children only and stops at the first one of that name. The result is
  // null when no child has the name or when it is of another type than Item. The pointer belongs
  // to the parent's child list, so do not keep it across flushChildren().
  template <class Item>
  static Item* Child(GFICocoaItem& parent, std::wstring const& name) {
    for (auto const& child : *parent.children()) {
      if (child->name() == name) return dynamic_cast<Item*>(child.get());
    }
    return nullptr;
  }

  AppDatabase_t* mStore = nullptr;
};

TEST_F(GfiOutline, ItemsShowTheImagesOfTheirFolderTypeAndListKind) {
  // Full, Closed and Empty separate the two conditions for the open image. Full is open with a
  // child, Closed has a child but is shut, and Empty is open without a child. Only the first may
  // show image 9; the other two must show 8.
  const int full = Folder(L"Full");
  List(L"Inside", List_t::PlainList, full);
  mStore->OpenFolder(full);
  const int closed = Folder(L"Closed");
  List(L"Hidden", List_t::PlainList, closed);
  mStore->CloseFolder(closed);
  const int empty = Folder(L"Empty");
  mStore->OpenFolder(empty);
  const int trip = Folder(L"Trip", Folder_t::TripFolder);
  Folder(L"Hub", Folder_t::HubFolder, trip);
  Folder(L"Day 1", Folder_t::TravelDayFolder, trip);
  List(L"Smart", List_t::UserSmartList);

  // The root is built after the store is filled, because an item keeps the children it has once
  // read and would not notice later additions.
  GFICocoaMyCollection root(L"My Collection", mStore);
  EXPECT_TRUE(SameImage(root.image(), 4));
  EXPECT_EQ(root.itemId().Kind(), ItemId_t::FolderItem);
  EXPECT_EQ(root.itemId().Id(), gcAllData);
  EXPECT_FALSE(root.leaf());
  struct Expected_t {
    const wchar_t* name;
    unsigned long image;
  };
  // The trip folder was neither opened nor closed here. Its image 13 comes from the folder type,
  // as do 15 and 16 for the hub and the travel day below it.
  for (auto const& [name, image] : {Expected_t{L"Full", 9}, {L"Closed", 8}, {L"Empty", 8}, {L"Trip", 13}}) {
    auto* folder = Child<GFICocoaFolder>(root, name);
    // A fatal check, since the next line dereferences the pointer.
    ASSERT_NE(folder, nullptr) << Narrow(name);
    EXPECT_TRUE(SameImage(folder->image(), image)) << Narrow(name);
  }
  auto* tripItem = Child<GFICocoaFolder>(root, L"Trip");
  EXPECT_TRUE(SameImage(Child<GFICocoaFolder>(*tripItem, L"Hub")->image(), 15));
  EXPECT_TRUE(SameImage(Child<GFICocoaFolder>(*tripItem, L"Day 1")->image(), 16));
  // The open flag does not count for leaf(): this folder is open in the store, yet without
  // children it is a leaf.
  EXPECT_TRUE(Child<GFICocoaFolder>(root, L"Empty")->leaf());
  // Unlisted Data stays the last child of My Collection.
  ASSERT_FALSE(root.children()->empty());
  // back() needs a non-empty vector, which the assertion before it ensures. The cast gives null if
  // the last child is not a list.
  auto* unlisted = dynamic_cast<GFICocoaList*>(root.children()->back().get());
  ASSERT_NE(unlisted, nullptr);
  EXPECT_EQ(unlisted->listType(), unsigned(List_t::UnlistedDataList));
  EXPECT_TRUE(SameImage(unlisted->image(), 12));

  // Every list kind, in the plain and the selected form.
  const unsigned long kindImages[] = {3, 1, 0, 2, 6, 7, 10, 3, 12, 14};
  for (unsigned kind = 0; kind <= 9; ++kind) {
    // Ids run from 10 to 19. They stay positive because a negative id picks other images, as the
    // check after the loop shows.
    GFICocoaList list(10 + int(kind), L"List", kind);
    EXPECT_TRUE(SameImage(list.image(), kindImages[kind])) << kind;
    // For these lists selection makes no difference, so the same table entry is expected twice.
    list.setImageForSelected(true);
    EXPECT_TRUE(SameImage(list.image(), kindImages[kind])) << kind;
    // Kinds 3, 5 and 8 are smart, but only kind 3 has a button image, so the button cannot be
    // derived from isSmart().
    EXPECT_EQ(list.isSmart(), kind == 3 || kind == 5 || kind == 8) << kind;
    EXPECT_EQ(list.buttonImage() != nullptr, kind == 3) << kind;
    const GUIProgressCellValue_t value = list.imageNameAndProgress();
    EXPECT_EQ(value.image, list.image());
    EXPECT_EQ(value.name, std::optional<std::wstring>(L"List"));
    EXPECT_EQ(value.progress, std::optional<unsigned>(100));
  }
  // With a negative id the image no longer follows the kind. Kind 0 would give 3, but here it is
  // 4, and 5 when selected.
  GFICocoaList negative(-3, L"All", 0);
  EXPECT_TRUE(SameImage(negative.image(), 4));
  negative.setImageForSelected(true);
  EXPECT_TRUE(SameImage(negative.image(), 5));
  // Kinds run from 0 to 9, so 10 is the first value the constructor must refuse.
  EXPECT_THROW(GFICocoaList(4, L"Bad", 10), base::except::OutOfRange_t);
}

TEST_F(GfiOutline, PlainFolderShowsTheOpenImageOnlyWhenOpenWithChildren) {
  const int id = Folder(L"Folder");
  GFICocoaFolder folder(id, L"Folder");
  // The flag alone is not enough: the folder is open but has no child yet, so it keeps the closed
  // image 8.
  folder.setIsOpen(true);
  EXPECT_TRUE(SameImage(folder.image(), 8));
  List(L"Child", List_t::PlainList, id);
  // The list was added to the store behind the item's back. The flush makes the item read its
  // children again; without it the folder could go on counting none.
  folder.flushChildren();
  folder.setIsOpen(false);
  EXPECT_TRUE(SameImage(folder.image(), 8));
  folder.setIsOpen(true);
  EXPECT_TRUE(SameImage(folder.image(), 9));
  EXPECT_EQ(folder.count(), 1u);
}

TEST_F(GfiOutline, OpeningAFolderIsStoredAndNotUndoable) {
  const int id = Folder(L"Folder");
  // Both histories and the dirty flag are reset first, so whatever is found afterwards was caused
  // by setIsOpen().
  journal::Superjournal().ClearUndoJournal();
  journal::Superjournal().ClearRedoJournal();
  mStore->IsDirty(false);
  GFICocoaFolder folder(id, L"Folder");
  folder.setIsOpen(true);
  // The flag is read from the store, not from the item, to prove that it was written through.
  EXPECT_TRUE(mStore->GetFolder(id).IsOpen());
  // Opening counts as a change to be saved although it leaves nothing to undo. Both halves matter:
  // the state should survive, but Undo should not step through folder clicks.
  EXPECT_TRUE(mStore->IsDirty());
  EXPECT_TRUE(mStore->IsUndoEmpty());
  EXPECT_TRUE(mStore->IsRedoEmpty());
  folder.setIsOpen(false);
  EXPECT_FALSE(mStore->GetFolder(id).IsOpen());
  EXPECT_TRUE(mStore->IsUndoEmpty());
}

// Writes both notifications into one vector, so a comparison with the expected list checks their
// order and number as well as their keys.
struct Recorder_t : GFIItemObserver {
  std::vector<std::string> heard;
  void itemWillChange(GFICocoaItem&, const std::string& key) override { heard.push_back("will " + key); }
  void itemDidChange(GFICocoaItem&, const std::string& key) override { heard.push_back("did " + key); }
};

TEST_F(GfiOutline, NameEditsTrimListsKeepFolderBlanksAndRefuseWhiteSpaceAlone) {
  const int id = Folder(L"Folder");
  GFICocoaFolder folder(id, L"Folder");
  GFICocoaList list(7, L"List", 0);
  GFICocoaMyCollection root(L"My Collection", mStore);
  Recorder_t recorder;
  folder.addObserver(&recorder);
  struct Case_t {
    std::wstring edit;
    std::wstring folder;
    std::wstring list;
  };
  // The rows run in order on the same two items, so a refused edit is expected to show the name
  // left by the row before. Row two consists of white space including a no-break space and row
  // three is empty; both leave "  Trip  " and "Trip" standing.
  const Case_t cases[] = {
      {L"  Trip  ", L"  Trip  ", L"Trip"},
      {L" \t\n\u00A0", L"  Trip  ", L"Trip"},
      {L"", L"  Trip  ", L"Trip"},
      {L"\nDay\r\n", L"\nDay\r\n", L"Day"},
  };
  for (auto const& c : cases) {
    folder.setValue(c.edit, "imageNameAndProgress");
    list.setValue(c.edit, "imageNameAndProgress");
    EXPECT_EQ(folder.name(), c.folder) << Narrow(c.edit);
    EXPECT_EQ(list.name(), c.list) << Narrow(c.edit);
  }
  // Four edits give two pairs: the refused ones must not announce a change. The recorder listens
  // to the folder alone, so the list's edits do not appear.
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"will imageNameAndProgress", "did imageNameAndProgress",
                                                      "will imageNameAndProgress", "did imageNameAndProgress"}));
  // Values that are no text change nothing; other keys are refused.
  folder.setValue(std::monostate(), "imageNameAndProgress");
  EXPECT_EQ(folder.name(), L"\nDay\r\n");
  // The editable key is "imageNameAndProgress". Even "name" is refused, though the edit ends up in
  // name().
  EXPECT_THROW(list.setValue(std::wstring(L"x"), "name"), base::except::OutOfRange_t);
  // Here the root differs from a folder: a value without text throws instead of being ignored.
  EXPECT_THROW(root.setValue(std::monostate(), "imageNameAndProgress"), base::except::OutOfRange_t);
  // The root takes any text as it is, the empty one too; the store keeps its names.
  root.setValue(std::wstring(), "imageNameAndProgress");
  EXPECT_EQ(root.name(), L"");
  EXPECT_EQ(mStore->GetFolder(id).Name().Str(), L"Folder");
}

TEST_F(GfiOutline, AMissingChildFolderIsLoggedAndLeftOut) {
  const int id = Folder(L"Parent");
  List(L"Kept", List_t::PlainList, id);
  // Plants a reference to a folder id that the store does not hold, next to the valid list added
  // before.
  mStore->GetFolder(id).AddChild(ItemId_t(ItemId_t::FolderItem, 4242));
  std::wstring message;
  // Asks the store for the same missing folder to learn its message, so the log check below does
  // not depend on the wording. If nothing were thrown, the message would stay empty and the
  // assertion would end the test.
  try {
    mStore->GetFolder(4242);
  } catch (glo::Exception_t const& error) {
    message = error.Message();
  }
  ASSERT_FALSE(message.empty());
  GFICocoaFolder folder(id, L"Parent");
  // Capturing starts before the flush and ends after count(), so the warning is caught whichever
  // of the two calls rebuilds the children.
  testing::internal::CaptureStderr();
  folder.flushChildren();
  const std::size_t count = folder.count();
  const std::string logged = testing::internal::GetCapturedStderr();
  // The bad reference costs only itself: the list "Kept" is still there.
  EXPECT_EQ(count, 1u);
  EXPECT_NE(logged.find("Warning: Folder exception while building cocoa ordered items: " + Narrow(message)),
            std::string::npos)
      << logged;
}

TEST_F(GfiOutline, ChildrenAreKeptUntilFlushedAndObserversHearTheFlush) {
  const int id = Folder(L"Folder");
  List(L"One", List_t::PlainList, id);
  GFICocoaFolder folder(id, L"Folder");
  Recorder_t recorder;
  folder.addObserver(&recorder);
  // This pointer is used only until the flush; afterwards children() is asked again.
  auto const* first = folder.children();
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0]->parent(), &folder);
  List(L"Two", List_t::PlainList, id);
  // The store now has two lists, but the item still answers from the children it read first.
  EXPECT_EQ(folder.children()->size(), 1u);
  folder.flushChildren();
  // One pair in all: neither the first reading of the children nor the addition in the store
  // notified the observer.
  EXPECT_EQ(recorder.heard, (std::vector<std::string>{"will children", "did children"}));
  EXPECT_EQ(folder.children()->size(), 2u);
  EXPECT_EQ((*folder.children())[1]->itemId().Kind(), ItemId_t::ListItem);
}

TEST_F(GfiOutline, ItemsComeBackFromThePasteboardAsTheyWent) {
  const int folderId = Folder(L"Trip ü", Folder_t::TripFolder);
  const int plainId = Folder(L"Plain");
  List(L"Child", List_t::PlainList, plainId);
  mStore->OpenFolder(plainId);
  GFICocoaFolder trip(folderId, L"Trip ü");
  GFICocoaFolder plain(plainId, L"Plain");
  // Makes sure the folder really is open, otherwise the later check that its decoded copy is
  // closed would prove nothing.
  ASSERT_TRUE(plain.isOpen());
  GFICocoaList list(12, L"Smart list", 3);
  GFICocoaMyCollection root(L"My Collection", mStore);
  // The root must have children here, so that the count of 0 after decoding shows that they are
  // not archived.
  ASSERT_GT(root.count(), 0u);

  // Sends one item of each sort through the MIME data and back, comparing name, id kind and id.
  // What lies beyond these is checked on the raw archives below.
  for (GFICocoaItem* item : std::initializer_list<GFICocoaItem*>{&trip, &plain, &list, &root}) {
    const auto data = GFIOutlineModel::mimeDataForItem(*item);
    ASSERT_TRUE(data->hasFormat(QString::fromStdString(win::PasteboardDraggingData())));
    const auto back = GFIOutlineModel::itemFromMimeData(*data);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), item->name());
    EXPECT_EQ(back->itemId().Kind(), item->itemId().Kind());
    EXPECT_EQ(back->itemId().Id(), item->itemId().Id());
  }
  // The lambda is called on the spot, which turns encodeWithCoder(), writing into a string
  // argument, into an expression that yields the bytes.
  auto backTrip = GFICocoaUtils::itemWithArchive([&] {
    std::string bytes;
    trip.encodeWithCoder(bytes);
    return bytes;
  }());
  auto* decodedTrip = dynamic_cast<GFICocoaFolder*>(backTrip.get());
  ASSERT_NE(decodedTrip, nullptr);
  // The folder type must travel in the archive, since the trip image 13 depends on it.
  EXPECT_EQ(decodedTrip->folderType(), Folder_t::TripFolder);
  EXPECT_TRUE(SameImage(decodedTrip->image(), 13));
  // A decoded folder is closed: a plain one shows the closed image.
  std::string bytes;
  plain.encodeWithCoder(bytes);
  auto backPlain = GFICocoaUtils::itemWithArchive(bytes);
  auto* decodedPlain = dynamic_cast<GFICocoaFolder*>(backPlain.get());
  ASSERT_NE(decodedPlain, nullptr);
  // The store still has this folder open and with a child. The decoded item nevertheless starts
  // closed, so its image is 8 and not 9.
  EXPECT_FALSE(decodedPlain->isOpen());
  EXPECT_TRUE(SameImage(decodedPlain->image(), 8));
  // The buffer is reused, so it is emptied before each further item to keep one archive from
  // running into the next.
  bytes.clear();
  list.encodeWithCoder(bytes);
  auto backList = GFICocoaUtils::itemWithArchive(bytes);
  auto* decodedList = dynamic_cast<GFICocoaList*>(backList.get());
  ASSERT_NE(decodedList, nullptr);
  EXPECT_EQ(decodedList->listType(), 3u);
  EXPECT_EQ(*decodedList->image(), *list.image());
  bytes.clear();
  root.encodeWithCoder(bytes);
  auto backRoot = GFICocoaUtils::itemWithArchive(bytes);
  ASSERT_NE(backRoot, nullptr);
  EXPECT_EQ(backRoot->count(), 0u);
  EXPECT_TRUE(SameImage(backRoot->image(), 4));
}

TEST_F(GfiOutline, DamagedPasteboardBytesMakeNoItem) {
  // Every sample reads back into an item that archives to the same bytes; every shorter
  // piece of it makes none.
  for (auto const& [name, bytes] : SampleArchives()) {
    const auto item = GFICocoaUtils::itemWithArchive(bytes);
    ASSERT_NE(item, nullptr) << name;
    std::string again;
    item->encodeWithCoder(again);
    EXPECT_EQ(again, bytes) << name;
    // Cuts at every length from 0, the empty string, up to one byte short of the whole.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      EXPECT_EQ(GFICocoaUtils::itemWithArchive(bytes.substr(0, cut)), nullptr) << name << " cut at " << cut;
    }
  }
  std::string list;
  // Kind 9 is the highest valid one, so the refusal of 10 further down tests the exact limit.
  GFICocoaList(3, L"Name", 9).encodeWithCoder(list);
  std::string folder;
  GFICocoaFolder::initWithCoder(5, L"F", Folder_t::HubFolder)->encodeWithCoder(folder);
  for (std::string const* whole : {&list, &folder}) {
    // The untouched archive must read first; only then does the failure with one byte appended
    // show that trailing data is refused.
    ASSERT_NE(GFICocoaUtils::itemWithArchive(*whole), nullptr);
    EXPECT_EQ(GFICocoaUtils::itemWithArchive(*whole + "x"), nullptr);
  }
  // Replaces the last four bytes with a value, lowest byte first: 10 becomes 0A 00 00 00. The
  // string is taken by value, so the original archive stays usable. It must hold at least four
  // bytes.
  auto withLast = [](std::string bytes, std::uint32_t value) {
    bytes.resize(bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
  };
  // The archive ends with the list kind, or with the type for a folder. 10 is just past the valid
  // kinds, and 0xFFFFFFFF would be -1 if read as a signed number; both must be refused.
  EXPECT_EQ(GFICocoaUtils::itemWithArchive(withLast(list, 10)), nullptr);
  EXPECT_EQ(GFICocoaUtils::itemWithArchive(withLast(list, 0xFFFFFFFFu)), nullptr);
  EXPECT_EQ(GFICocoaUtils::itemWithArchive(withLast(folder, 4)), nullptr);
  std::string badName = list;
  badName[10] = 'x';  // the name's length now runs past the end
  EXPECT_EQ(GFICocoaUtils::itemWithArchive(badName), nullptr);
  std::string badUtf8 = list;
  // The byte 0xC0 cannot occur in valid UTF-8. The lengths still fit, so the refusal has to come
  // from decoding the name.
  badUtf8[14] = static_cast<char>(0xC0);
  EXPECT_EQ(GFICocoaUtils::itemWithArchive(badUtf8), nullptr);
  // Keeps the first six bytes of a good archive and adds filler of the full permitted size, which
  // puts the total six bytes above the limit.
  std::string oversized = list.substr(0, 6);
  oversized += std::string(GFICocoaUtils::gcMaxArchiveSize, 'a');
  EXPECT_EQ(GFICocoaUtils::itemWithArchive(oversized), nullptr);
  QMimeData huge;
  // One mebibyte under the right format name, so it is the content that must be refused. The empty
  // QMimeData after it covers the missing format.
  huge.setData(QString::fromStdString(win::PasteboardDraggingData()), QByteArray(1 << 20, 'G'));
  EXPECT_EQ(GFIOutlineModel::itemFromMimeData(huge), nullptr);
  EXPECT_EQ(GFIOutlineModel::itemFromMimeData(QMimeData()), nullptr);
}

TEST_F(GfiOutline, TheTreeViewShowsEditsAndExpandsThroughTheItems) {
  const int open = Folder(L"Open");
  List(L"Inner", List_t::PlainList, open);
  mStore->OpenFolder(open);
  const int shut = Folder(L"Shut");
  List(L"Deep", List_t::PlainList, shut);
  mStore->CloseFolder(shut);
  // The model takes over the root item, so the test reaches items through indexes from here on.
  GFIOutlineModel outline(std::make_unique<GFICocoaMyCollection>(L"My Collection", mStore));
  QTreeView view;
  outline.attach(view);
  QAbstractItemModel* model = outline.model();
  // The collection itself is the single top row; its folders and lists lie one level below.
  ASSERT_EQ(model->rowCount(QModelIndex()), 1);
  const QModelIndex top = model->index(0, 0, QModelIndex());
  EXPECT_EQ(model->data(top).toString(), QStringLiteral("My Collection"));
  EXPECT_TRUE(view.isExpanded(top));
  ASSERT_EQ(model->rowCount(top), 3);  // Open, Shut, Unlisted Data
  const QModelIndex openIndex = model->index(0, 0, top);
  const QModelIndex shutIndex = model->index(1, 0, top);
  // The view was told nothing about expansion: attach() has to carry over the open flags set in
  // the store above.
  EXPECT_TRUE(view.isExpanded(openIndex));
  EXPECT_FALSE(view.isExpanded(shutIndex));
  EXPECT_EQ(model->data(openIndex, GFIOutlineModel::gcProgressRole).toInt(), 100);
  EXPECT_FALSE(model->data(openIndex, Qt::DecorationRole).isNull());
  EXPECT_EQ(model->parent(model->index(0, 0, openIndex)), openIndex);

  // The other direction: expanding or collapsing in the view must write the flag to the store.
  view.expand(shutIndex);
  EXPECT_TRUE(mStore->GetFolder(shut).IsOpen());
  view.collapse(openIndex);
  EXPECT_FALSE(mStore->GetFolder(open).IsOpen());

  // An edit through the model follows the item's own rule, so a folder keeps the blanks around its
  // name.
  EXPECT_TRUE(model->setData(shutIndex, QStringLiteral("  Renamed  "), Qt::EditRole));
  EXPECT_EQ(model->data(shutIndex).toString(), QStringLiteral("  Renamed  "));

  // mimeData() hands a new object to the caller, hence the unique_ptr.
  const auto data = std::unique_ptr<QMimeData>(model->mimeData({model->index(0, 0, shutIndex)}));
  ASSERT_NE(data, nullptr);
  const auto dragged = GFIOutlineModel::itemFromMimeData(*data);
  ASSERT_NE(dragged, nullptr);
  EXPECT_EQ(dragged->name(), L"Deep");

  // A flushed folder rebuilds its rows from the store.
  List(L"Later", List_t::PlainList, shut);
  GFIOutlineModel::itemForIndex(shutIndex)->flushChildren();
  // The index is fetched again from the top, since a QModelIndex should not be relied on after its
  // model has rebuilt rows.
  const QModelIndex shutAgain = model->index(1, 0, model->index(0, 0, QModelIndex()));
  EXPECT_EQ(model->rowCount(shutAgain), 2);
}

// With the folder images missing from the bundle each image is logged in order and stays
// unset. The bundle is fixed at its first use, so the test runs alone in its process.
TEST(GfiOutlineImages, MissingFolderImagesAreLoggedInOrder) {
  // When other tests are due in the same process the bundle may already be in use, and changing
  // the path would have no effect. Select this test alone with a filter to run it.
  if (testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP() << "runs alone";
  namespace fs = std::filesystem;
  tlx::test::TempFolder_t bundle("gfi_bundle_");
  // The variable has to be set by the environment that starts the test; it names the real bundle
  // to be mirrored.
  const fs::path resources = std::getenv("TLX_BUNDLE_PATH");
  // Images becomes a real directory while the other entries are links. That allows single pictures
  // to be left out without touching the real bundle.
  fs::create_directories(bundle.Path() / "Images");
  for (auto const& entry : fs::directory_iterator(resources)) {
    if (entry.path().filename() == "Images") continue;
    fs::create_symlink(entry.path(), bundle.Path() / entry.path().filename());
  }
  for (auto const& entry : fs::directory_iterator(resources / "Images")) {
    // rfind with position 0 tests for a prefix: files starting with "folder_" are skipped, the
    // others are linked.
    if (entry.path().filename().string().rfind("folder_", 0) == 0) continue;
    fs::create_symlink(entry.path(), bundle.Path() / "Images" / entry.path().filename());
  }
  ::setenv("TLX_BUNDLE_PATH", bundle.Path().c_str(), 1);
  // Proves that the altered bundle is in effect. The direct call throws, whereas the folder
  // created below has to log the failure and carry on.
  EXPECT_THROW(ui::FolderListImage(8), gdi::InvalidImage_t);

  testing::internal::CaptureStderr();
  auto folder = GFICocoaFolder::initWithCoder(3, L"Folder", Folder_t::PlainFolder);
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(folder->image(), nullptr);
  // Without an image the cell value carries no name either, although the folder was given one.
  EXPECT_TRUE(folder->imageNameAndProgress().name == std::nullopt);
  // Each search starts behind the previous match, so a message that appears too early is not found
  // and the order is enforced.
  std::size_t at = 0;
  for (const char* which : {"Open", "Closed", "Trip", "Hub", "Travel Day"}) {
    const std::string line = std::string("GFI_CocoaFolder initImages: ") + which + " Folder Image not found";
    const std::size_t found = logged.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << logged;
    at = found + line.size();
  }
  // A list also survives the missing pictures: it is constructed without throwing and has no
  // image.
  GFICocoaList list(1, L"List", 0);
  EXPECT_EQ(list.image(), nullptr);
}

}  // namespace gfi::outlinetest

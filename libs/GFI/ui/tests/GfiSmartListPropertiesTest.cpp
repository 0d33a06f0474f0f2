// The smart-list rules window over the application's data store, driven as a user would:
// rows added and removed with their buttons, controls set, OK and Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QStackedWidget>


#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GFI_ListCriteriaController.h"
#include "GfiUiTestSupport.h"
#include "TLX_QtWait.h"
#include "TLX_Application.h"
#include "WIN_ResourceString.h"

namespace gfi::rulestest {

using namespace gfiuitest;

class GfiRulesWindow : public ::testing::Test {
 protected:
  void SetUp() override { mStore = &FreshStore(); }

  // Builds a "category is" rule. Tests also use it to get the expected ListName(), so they need
  // not spell out the wording of rule names.
  static ListCriteriaPtr_t Category(std::wstring const& text) {
    return CreateListCriteriaForWptCategoryAndComparison(text, CategoryIs);
  }
  // The tag is the data stored with the entry, not its position. Positions may shift when entries
  // are left out, so tests compare tags.
  static int Tag(QComboBox* popup) { return popup->currentData().toInt(); }
  // Stands in for a user's choice. setCurrentIndex() does not send activated(), which Qt keeps for
  // choices by the user, so it is emitted by hand. A missing tag fails the test, but the assertion
  // leaves only this helper and the calling test goes on.
  static void Choose(QComboBox* popup, int tag) {
    const int index = popup->findData(tag);
    ASSERT_GE(index, 0) << tag;
    popup->setCurrentIndex(index);
    emit popup->activated(index);
  }

  AppDatabase_t* mStore = nullptr;
  // As a member of the fixture the listener outlives the window controllers, which are local to
  // the test bodies and hold its address.
  CountingListener_t mListener;
};

TEST_F(GfiRulesWindow, ListWithoutRulesOpensWithOneEmptyRowOfTheFirstCriterion) {
  const int id = AddSmartList(*mStore, L"Smart");
  GFISmartListPropertiesController window(id, &mListener);
  // The tests call window() before they look at the rows, because this call reads the list's rules
  // and fills the window.
  QDialog* dialog = window.window();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Smart"));
  EXPECT_EQ(mListener.refreshed, 1);
  // The list has no rule, yet one row is there, so the user has something to fill in and a button
  // to add more.
  ASSERT_EQ(window.criteriaControllers().size(), 1u);
  GFIListCriteriaController* row = window.criteriaControllers()[0];
  EXPECT_EQ(Tag(row->criteriaTypePopup()), int(CriteriaDate));
  EXPECT_EQ(row->filterBox()->currentWidget(), row->timeFilterView());
  EXPECT_EQ(row->timeFilterbox()->currentWidget(), row->relativeDateView());
  EXPECT_EQ(window.rulesBox()->currentWidget(), window.singleRuleLabel());
  // Mode 0 asks for all rules to match, mode 1 for any of them.
  EXPECT_EQ(window.ruleMatchingMode(), 0);
}

TEST_F(GfiRulesWindow, RowsAreAddedAfterTheirRowMovedAndFadedAndRemovedWithTheWindowShrinking) {
  const int one = AddSmartList(*mStore, L"One", {Category(L"a")});
  {
    GFISmartListPropertiesController window(one, &mListener);
    window.window();
    const int height = window.window()->height();
    // The last remaining row cannot be removed: the click changes neither the number of rows nor
    // the height.
    window.criteriaControllers()[0]->removeButton()->click();
    EXPECT_EQ(window.criteriaControllers().size(), 1u);
    EXPECT_EQ(window.window()->height(), height);
  }
  const int id = AddSmartList(*mStore, L"Three", {Category(L"a"), Category(L"b"), Category(L"c")});
  GFISmartListPropertiesController window(id, &mListener);
  window.window();
  EXPECT_EQ(window.rulesBox()->currentWidget(), window.multipleRulesLabel());
  const int h = window.rowHeight();
  ASSERT_GT(h, 0);
  const int height = window.window()->height();
  // A copy, so the former order can be compared with the new one after the click.
  auto rows = window.criteriaControllers();
  rows[0]->addButton()->click();
  ASSERT_EQ(window.criteriaControllers().size(), 4u);
  auto const& now = window.criteriaControllers();
  // The new row goes directly below the one whose button was clicked: rows a, b, c become a, new,
  // b, c.
  EXPECT_EQ(now[0], rows[0]);
  EXPECT_EQ(now[2], rows[1]);
  EXPECT_EQ(now[3], rows[2]);
  GFIListCriteriaController* added = now[1];
  // The window has its new height at once; only the rows move gradually.
  EXPECT_EQ(window.window()->height(), height + h);
  // The new row starts invisible and fades in; the rows below it are still moving.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(added->view()->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_LT(effect->opacity(), 0.5);
  // The lowest of four rows comes to rest at origin 0, so any other value shows that it is still
  // on its way.
  EXPECT_NE(window.rowOrigin(now[3]->view()), 0);
  // The animations end on their own timers; a loaded machine may run them late.
  EXPECT_TRUE(tlx::test::WaitFor([&] {
    bool placed = added->view()->graphicsEffect() == nullptr;
    for (int i = 0; i < 4; ++i) placed = placed && window.rowOrigin(now[i]->view()) == (3 - i) * h;
    return placed;
  }));
  EXPECT_EQ(added->view()->graphicsEffect(), nullptr);
  // Repeats the condition row by row, so a timeout also reports which row is in the wrong place.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(window.rowOrigin(now[i]->view()), (3 - i) * h) << i;

  // With two rows or more a row goes and the window loses one row height.
  now[2]->removeButton()->click();
  ASSERT_EQ(window.criteriaControllers().size(), 3u);
  EXPECT_EQ(window.window()->height(), height);
  EXPECT_TRUE(tlx::test::WaitFor([&] {
    bool placed = true;
    // Three rows are left, so the origins now end at 2h, h and 0.
    for (int i = 0; i < 3; ++i) placed = placed && window.rowOrigin(window.criteriaControllers()[i]->view()) == (2 - i) * h;
    return placed;
  }));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(window.rowOrigin(window.criteriaControllers()[i]->view()), (2 - i) * h) << i;
}

TEST_F(GfiRulesWindow, SavingNamesTheListAfterItsRulesInEitherMatchMode) {
  const int id = AddSmartList(*mStore, L"Smart", {Category(L"A"), Category(L"B")});
  const std::wstring a = Category(L"A")->ListName();
  const std::wstring b = Category(L"B")->ListName();
  GFISmartListPropertiesController window(id, &mListener);
  window.window();
  window.save();
  // When all rules must match, their names are joined with a comma in row order.
  EXPECT_EQ(mStore->GetList(id).Name().Str(), a + L", " + b);
  EXPECT_EQ(window.window()->windowTitle().toStdWString(), a + L", " + b);
  EXPECT_TRUE(mStore->GetUserSmartListMatchAllCriteria(id));
  // One save, one notification to the listener.
  EXPECT_EQ(mListener.changed, 1);

  // Changing the popup's index is enough here; the mode follows without activated().
  window.matchingModePopup()->setCurrentIndex(1);
  EXPECT_EQ(window.ruleMatchingMode(), 1);
  window.save();
  // The second name is passed to the text resource as a parameter, so the expected string follows
  // the current language rather than a fixed "or".
  const std::wstring any = a + win::ResourceString(L"gfi", L"or_param", __FILE__, __LINE__, b);
  EXPECT_EQ(mStore->GetList(id).Name().Str(), any);
  EXPECT_FALSE(mStore->GetUserSmartListMatchAllCriteria(id));
  // Changing the match mode must not cost a rule.
  ASSERT_EQ(mStore->GetListCriterias(id).size(), 2u);

  // Another list holding the name makes it unique.
  AddPlainList(*mStore, a + L", " + b);
  // Now from the other side: setting the mode in code must move the popup too.
  window.setRuleMatchingMode(0);
  EXPECT_EQ(window.matchingModePopup()->currentIndex(), 0);
  std::wstring unique = a + L", " + b;
  // UniqueListName() alters the string in place. At this point the edited list still has its "or"
  // name, so the clash comes from the plain list just added. The assertion after it makes sure
  // that the name was really changed.
  mStore->UniqueListName(unique);
  ASSERT_NE(unique, a + L", " + b);
  window.save();
  EXPECT_EQ(mStore->GetList(id).Name().Str(), unique);
}

TEST_F(GfiRulesWindow, SavingUnderTheSameNameRenamesNothingAndStillRefills) {
  const ListCriteriaPtr_t waypoints = CreateListCriteriaForUserDataType(UserWaypoints);
  // The list already bears the name that its rule produces, so saving works out the same name
  // again.
  const int id = AddSmartList(*mStore, waypoints->ListName(), {waypoints});
  const gdb::WaypointId_t key(gdb::Name_t(L"Summit"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(0)));
  mStore->GeoDatabase().wpt_insert(key, gdb::Waypoint_t());
  // The list is emptied after the waypoint was inserted. If the waypoint is a member after the
  // save, it must have been put there by the refill.
  mStore->ClearList(id);
  ASSERT_FALSE(mStore->KeyIsInList(key, id));
  GFISmartListPropertiesController window(id, &mListener);
  window.window();
  window.save();
  EXPECT_EQ(mStore->GetList(id).Name().Str(), waypoints->ListName());
  EXPECT_TRUE(mStore->KeyIsInList(key, id));
  // Undoing the save leaves the name as it was: no rename was recorded.
  mStore->TransactionComplete();
  journal::Superjournal().Undo();
  EXPECT_EQ(mStore->GetList(id).Name().Str(), waypoints->ListName());
}

TEST_F(GfiRulesWindow, RelativeRuleOfTwoWeeksIsFourteenDaysAndOpensAgainAsTwoWeeks) {
  const int id = AddSmartList(*mStore, L"Recent");
  {
    // The braces end the first window before the second opens, so the second gets its values from
    // the store.
    GFISmartListPropertiesController window(id, &mListener);
    window.window();
    GFIListCriteriaController* row = window.criteriaControllers()[0];
    Choose(row->criteriaTypePopup(), CriteriaDate);
    Choose(row->timeTypePopup(), DateRelative);
    row->relativeTimeField()->setText(QStringLiteral("2"));
    Choose(row->relativeTimeUnitsPopup(), ListCriteria_t::UnitWeeks);
    // The smart pointer is kept in a variable because the raw pointer from the cast is used in the
    // lines after it.
    const ListCriteriaPtr_t rule = row->listCriteria();
    auto const* relative = dynamic_cast<ListRelDateCriteria_t const*>(rule.Get());
    ASSERT_NE(relative, nullptr);
    // Two weeks are 2 × 7 = 14 days of 86400 seconds, 1209600 seconds in all. The rule stores the
    // span and, separately, the unit.
    EXPECT_DOUBLE_EQ(relative->Span().Seconds(), 14 * 86400.0);
    EXPECT_EQ(relative->Units(), ListCriteria_t::UnitWeeks);
    window.okButton()->click();
    EXPECT_EQ(window.window()->result(), 1);
  }
  GFISmartListPropertiesController again(id, &mListener);
  again.window();
  GFIListCriteriaController* row = again.criteriaControllers()[0];
  // Divided by the stored unit, 1209600 / 604800 gives 2 again. Without the unit the same span
  // could just as well be shown as 14 days.
  EXPECT_EQ(row->relativeTimeField()->text(), QStringLiteral("2"));
  EXPECT_EQ(Tag(row->relativeTimeUnitsPopup()), int(ListCriteria_t::UnitWeeks));
}

TEST_F(GfiRulesWindow, RulesOpenWithTheirValuesShown) {
  // The date is given as day, month, year, so {5, 3, 2014} is 5 March and must appear in the
  // picker as QDate(2014, 3, 5) at midnight.
  const ListCriteriaPtr_t before = CreateListCriteriaForAbsoluteDate(CriteriaDate, DateBefore, *mStore, {5, 3, 2014});
  const ListCriteriaPtr_t terrain = CreateListCriteriaForGeocache(CriteriaGeoTerrain, *mStore, StatusFound,
                                                                  CompareGreater, gdb::GeocacheType_t(0), 2.5f,
                                                                  gdb::GeocacheSize_t(0), 1.0f, 1.0f);
  const ListCriteriaPtr_t symbol = CreateListCriteriaForWptSymbolsUnlistedAndListedNames(
      CriteriaWptSymbol, *mStore, CompareNotEqual, gdb::Symbol_t(25), gdb::Name_t());
  // The span of 604800 seconds is one week. "This week" needs no number from the user, so the row
  // must not show the relative date view even though a span and a unit were supplied.
  const ListCriteriaPtr_t modified = CreateListCriteriaForRelativeDate(CriteriaModifiedDate, DateThisWeek, *mStore,
                                                                       ListCriteria_t::UnitWeeks,
                                                                       glo::TimeSpan_t(604800.0));
  const int id = AddSmartList(*mStore, L"Mixed", {before, terrain, symbol, modified});
  GFISmartListPropertiesController window(id, &mListener);
  window.window();
  auto const& rows = window.criteriaControllers();
  ASSERT_EQ(rows.size(), 4u);

  EXPECT_EQ(Tag(rows[0]->timeTypePopup()), int(DateBefore));
  EXPECT_EQ(rows[0]->timeFilterbox()->currentWidget(), rows[0]->absoluteDateView());
  EXPECT_EQ(rows[0]->absoluteDatePicker()->dateTime(), QDateTime(QDate(2014, 3, 5), QTime(0, 0)));

  EXPECT_EQ(Tag(rows[1]->criteriaTypePopup()), int(CriteriaGeoTerrain));
  // Rating tags are twice the rating, which keeps the half steps whole: 2.5 has the tag 5.
  EXPECT_EQ(Tag(rows[1]->geocacheTerrainPopup()), 5);
  EXPECT_EQ(rows[1]->geocacheTerrainPopup()->currentText(), QStringLiteral("2.5"));
  EXPECT_EQ(Tag(rows[1]->comparisonPopup()), int(CompareGreater));
  EXPECT_EQ(rows[1]->filterBox()->currentWidget(), rows[1]->geoFilterView());
  // A row has one comparison popup, which is moved into the box of the current criterion. Its
  // parent therefore tells whether the right box received it; for the symbol rule below that is
  // another box.
  EXPECT_EQ(rows[1]->comparisonPopupView()->parentWidget(), rows[1]->geoComparisonBox());

  ASSERT_NE(rows[2]->symbolPicker(), nullptr);
  // Picker and button hold the symbol separately, so both are checked for 25.
  EXPECT_EQ(rows[2]->symbolPicker()->symbol(), 25);
  EXPECT_EQ(rows[2]->wptSymbolButton()->property("tag").toInt(), 25);
  EXPECT_EQ(Tag(rows[2]->comparisonPopup()), int(CompareNotEqual));
  EXPECT_EQ(rows[2]->comparisonPopupView()->parentWidget(), rows[2]->wptSymbolComparisonBox());
  // The symbol rule offers the simple comparisons only.
  EXPECT_LT(rows[2]->comparisonPopup()->count(), rows[1]->comparisonPopup()->count());

  EXPECT_EQ(Tag(rows[3]->criteriaTypePopup()), int(CriteriaModifiedDate));
  EXPECT_EQ(rows[3]->timeFilterbox()->currentWidget()->isVisible(), false);
  EXPECT_NE(rows[3]->timeFilterbox()->currentWidget(), rows[3]->relativeDateView());

  // Each row gives back a rule of the same meaning.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Compares by name and position: row i must give back the meaning of stored rule i, which also
    // covers the order.
    EXPECT_EQ(rows[i]->nameString(), mStore->GetListCriterias(id)[i]->ListName()) << i;
  }
}

TEST_F(GfiRulesWindow, TheSymbolButtonOpensThePickerAndAChoiceShowsTheSymbol) {
  const int id = AddSmartList(*mStore, L"Smart");
  GFISmartListPropertiesController window(id, &mListener);
  // The window is shown because the test later asks whether the picker opened from it is visible.
  window.window()->show();
  GFIListCriteriaController* row = window.criteriaControllers()[0];
  Choose(row->criteriaTypePopup(), CriteriaWptSymbol);
  ASSERT_NE(row->symbolPicker(), nullptr);
  // A row just switched to the symbol criterion starts with the default symbol, not with none.
  EXPECT_EQ(row->wptSymbolButton()->property("tag").toInt(), gdb::WaypointSymbolPicker_t::gcDefaultSymbol);
  // Keeps the picture shown before the choice, to be compared once the symbol has changed.
  const QPixmap before = row->wptSymbolImageView()->pixmap();
  row->wptSymbolButton()->click();
  ASSERT_NE(row->symbolPicker()->window(), nullptr);
  EXPECT_TRUE(row->symbolPicker()->window()->isVisible());
  // The right arrow moves the selection by one symbol and Return confirms it, hence the default
  // plus one below. sendEvent() delivers straight away, so no waiting is needed.
  for (int key : {int(Qt::Key_Right), int(Qt::Key_Return)}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(row->symbolPicker()->symbolMatrix(), &press);
  }
  EXPECT_EQ(row->wptSymbolButton()->property("tag").toInt(), gdb::WaypointSymbolPicker_t::gcDefaultSymbol + 1);
  // Compared as images, because QPixmap offers no comparison of its content.
  EXPECT_NE(row->wptSymbolImageView()->pixmap().toImage(), before.toImage());
  const ListCriteriaPtr_t made = row->listCriteria();
  auto const* rule = dynamic_cast<ListWptSymbolCriteria_t const*>(made.Get());
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(int(rule->Symbol()), gdb::WaypointSymbolPicker_t::gcDefaultSymbol + 1);
  window.window()->hide();
}

TEST_F(GfiRulesWindow, TheListNameRuleOffersOtherListsOnly) {
  // Without Unlisted Data or any other list, no list can be named.
  FreshStore(false);
  const int alone = AddSmartList(*mStore, L"Alone");
  {
    GFISmartListPropertiesController window(alone, &mListener);
    window.window();
    // findData() gives -1 for an absent entry: the criterion is left out entirely when there is
    // nothing to choose.
    EXPECT_LT(window.criteriaControllers()[0]->criteriaTypePopup()->findData(int(CriteriaListName)), 0);
  }
  mStore->GetUnlistedDataList();
  const int hikes = AddPlainList(*mStore, L"Hikes");
  const int rides = AddPlainList(*mStore, L"Rides");
  GFISmartListPropertiesController window(alone, &mListener);
  window.window();
  GFIListCriteriaController* row = window.criteriaControllers()[0];
  // The criterion is back, at the fourth position, now that there are other lists to name.
  EXPECT_EQ(row->criteriaTypePopup()->findData(int(CriteriaListName)), 3);
  QComboBox* names = row->listNamePopup();
  // The store holds Alone, Hikes and Rides, but two entries are offered: the list being edited
  // must not be named in its own rule.
  ASSERT_EQ(names->count(), 2);
  EXPECT_EQ(names->itemData(0).toInt(), hikes);
  EXPECT_EQ(names->itemData(1).toInt(), rides);
  EXPECT_EQ(names->itemText(1), QStringLiteral("Rides"));
  Choose(row->criteriaTypePopup(), CriteriaListName);
  names->setCurrentIndex(1);
  EXPECT_EQ(row->filterBox()->currentWidget(), row->listNameView());
  // For this criterion the row's name is simply that of the chosen list.
  EXPECT_EQ(row->nameString(), L"Rides");
}

TEST_F(GfiRulesWindow, PopupsAreSortedByTagAndRatingsTitledByHalfTheirTag) {
  const int id = AddSmartList(*mStore, L"Smart");
  GFISmartListPropertiesController window(id, &mListener);
  window.window();
  GFIListCriteriaController* row = window.criteriaControllers()[0];
  // The strict comparison of neighbours rules out duplicate tags as well as a wrong order. Popups
  // with fewer than two entries would pass unchecked, hence the assertion on the count.
  for (QComboBox* popup : {row->dataTypePopup(), row->geocacheSizePopup(), row->geocacheTypePopup(),
                           row->geocacheStatusPopup(), row->categoryComparisonPopup()}) {
    ASSERT_GT(popup->count(), 1);
    for (int i = 1; i < popup->count(); ++i) EXPECT_LT(popup->itemData(i - 1).toInt(), popup->itemData(i).toInt());
  }
  QStringList titles;
  for (int i = 0; i < row->geocacheDifficultyPopup()->count(); ++i) {
    titles << row->geocacheDifficultyPopup()->itemText(i);
  }
  // By the rule of half the tag, these nine titles belong to the tags 2 to 10. Whole ratings
  // appear without a decimal part, so tag 4 reads "2" and tag 5 reads "2.5".
  EXPECT_EQ(titles.join(' '), QStringLiteral("1 1.5 2 2.5 3 3.5 4 4.5 5"));
}

TEST_F(GfiRulesWindow, OnlyUserSmartListsOpenAndBadValuesAreRefused) {
  const int plain = AddPlainList(*mStore, L"Plain");
  {
    // A failed assertion ends the process, as the crash handler expects.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GFISmartListPropertiesController window(plain, &mListener);
    // In the threadsafe style the test program is started again for the check, and the failed
    // assertion ends that child process, not this one. The window is merely constructed outside;
    // it is opening it that must fail.
    EXPECT_DEATH(window.window(), "");
  }
  // The difficulty is 5.5, which would need the tag 11, one beyond the highest rating of 5 with
  // tag 10. Creating the rule and storing it both succeed; the value is refused on opening, with
  // an exception rather than a failed assertion.
  const ListCriteriaPtr_t outOfRange = CreateListCriteriaForGeocache(
      CriteriaGeoDifficulty, *mStore, StatusFound, CompareEqual, gdb::GeocacheType_t(0), 1.0f,
      gdb::GeocacheSize_t(0), 5.5f, 1.0f);
  const int id = AddSmartList(*mStore, L"Hard", {outOfRange});
  GFISmartListPropertiesController window(id, &mListener);
  EXPECT_THROW(window.window(), base::except::OutOfRange_t);
}

// ---- OK and Cancel with the undo history ----------------------------------------------------

TEST_F(GfiRulesWindow, OkKeepsTheChangesAndEmptiesTheRedoHistory) {
  const int id = AddSmartList(*mStore, L"Smart", {Category(L"A")});
  GFISmartListPropertiesController window(id, &mListener);
  window.window();
  window.criteriaControllers()[0]->waypointCategoryTextField()->setText(QStringLiteral("Z"));
  // OK includes the save: no call to save() comes before it, yet the new name is in the store.
  window.okButton()->click();
  EXPECT_EQ(window.window()->result(), 1);
  EXPECT_EQ(mStore->GetList(id).Name().Str(), Category(L"Z")->ListName());
  EXPECT_TRUE(journal::Superjournal().IsRedoEmpty());
  // The save can still be undone after OK, while nothing is left to redo.
  EXPECT_FALSE(journal::Superjournal().IsUndoEmpty());
  EXPECT_EQ(mListener.changed, 1);
}

TEST_F(GfiRulesWindow, CancelOnANewListRemovesIt) {
  // Counted before the list is added, so equality at the end means that no trace of it remains.
  const std::size_t lists = mStore->ListCount();
  const int id = mStore->AddList(UserSmartList_t(gdb::Name_t(L"New"), List_t::UserSmartList));
  GFISmartListPropertiesController window(id, &mListener);
  // Set before the window opens. It makes Cancel remove the list, where an existing list would be
  // restored.
  window.setIsNewList();
  window.window();
  // Saves first, to show that even a saved new list goes away with Cancel.
  window.save();
  window.cancelButton()->click();
  EXPECT_EQ(window.window()->result(), 0);
  EXPECT_FALSE(mStore->ListExists(id));
  EXPECT_EQ(mStore->ListCount(), lists);
  // With the redo history empty, a redo cannot bring the cancelled list back.
  EXPECT_TRUE(journal::Superjournal().IsRedoEmpty());
}

TEST_F(GfiRulesWindow, CancelAfterASaveGivesBackTheFormerRulesNameAndMembers) {
  const ListCriteriaPtr_t waypoints = CreateListCriteriaForUserDataType(UserWaypoints);
  const gdb::WaypointId_t key(gdb::Name_t(L"Summit"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(0)));
  mStore->GeoDatabase().wpt_insert(key, gdb::Waypoint_t());
  const int id = AddSmartList(*mStore, L"Points", {waypoints});
  // Fills the list with its waypoint, then completes the transaction and clears the undo history.
  // What can be undone from here on comes from the window.
  mStore->RefreshUserSmartList(id);
  mStore->TransactionComplete();
  journal::Superjournal().ClearUndoJournal();
  ASSERT_TRUE(mStore->KeyIsInList(key, id));

  GFISmartListPropertiesController window(id, &mListener);
  window.window();
  // Switching the rule from waypoints to routes makes the save drop the waypoint and change the
  // name. The two assertions confirm this, so that the restoration below has something to restore.
  Choose(window.criteriaControllers()[0]->dataTypePopup(), UserRoutes);
  window.save();
  ASSERT_FALSE(mStore->KeyIsInList(key, id));
  ASSERT_NE(mStore->GetList(id).Name().Str(), L"Points");
  // Remembers the count after the save, so the notification caused by Cancel can be told apart
  // from it.
  const int changed = mListener.changed;
  window.cancelButton()->click();
  // Cancelling an existing list ends with result 1. The result 0 belongs to a new list that has
  // been removed, so callers cannot read 1 as "OK was pressed".
  EXPECT_EQ(window.window()->result(), 1);
  EXPECT_EQ(mListener.changed, changed + 1);
  EXPECT_EQ(mStore->GetList(id).Name().Str(), L"Points");
  ASSERT_EQ(mStore->GetListCriterias(id).size(), 1u);
  EXPECT_EQ(mStore->GetListCriterias(id)[0]->ListName(), waypoints->ListName());
  // The membership must return along with the rule and the name; restoring the rule alone would
  // leave the list without its waypoint.
  EXPECT_TRUE(mStore->KeyIsInList(key, id));
  EXPECT_TRUE(journal::Superjournal().IsRedoEmpty());
}

TEST_F(GfiRulesWindow, EscapeCancelsLikeTheCancelButton) {
  const int id = mStore->AddList(UserSmartList_t(gdb::Name_t(L"New"), List_t::UserSmartList));
  GFISmartListPropertiesController window(id, &mListener);
  window.setIsNewList();
  window.window()->show();
  // Sent to the dialog itself, so it takes the path of a real key press. The outcome must match
  // the Cancel button on a new list: result 0 and the list gone, not merely a hidden window.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window.window(), &escape);
  EXPECT_FALSE(window.window()->isVisible());
  EXPECT_EQ(window.window()->result(), 0);
  EXPECT_FALSE(mStore->ListExists(id));
}

TEST_F(GfiRulesWindow, CancelWithoutASaveChangesNothing) {
  const int id = AddSmartList(*mStore, L"Smart", {Category(L"A")});
  GFISmartListPropertiesController window(id, &mListener);
  window.window();
  // The text changes in the row's field only. Without save() or OK it must not reach the store.
  window.criteriaControllers()[0]->waypointCategoryTextField()->setText(QStringLiteral("Z"));
  window.cancelButton()->click();
  EXPECT_EQ(window.window()->result(), 1);
  EXPECT_EQ(mStore->GetList(id).Name().Str(), L"Smart");
  EXPECT_EQ(mStore->GetListCriterias(id)[0]->ListName(), Category(L"A")->ListName());
  // Nothing was saved, so there is nothing to take back and the listener hears nothing, unlike
  // after a save, where Cancel itself sends a notification.
  EXPECT_EQ(mListener.changed, 0);
}

}  // namespace gfi::rulestest

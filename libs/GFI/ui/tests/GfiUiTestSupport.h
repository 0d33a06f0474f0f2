// Support for the collection's user-interface tests: the application's data store emptied
// for each test (the store lives as long as the test process), smart lists made with their
// rules, and a listener that counts what it is told.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <string>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GFI_AppDatabase.h"
#include "GFI_Items.h"
#include "GFI_ListCriteria.h"
#include "GFI_SmartListPropertiesController.h"
#include "JNL_Superjournal.h"

namespace gfiuitest {

inline std::string Narrow(std::wstring const& text) { return base::string::ToUtf8(text); }

// The data store with an empty collection (My Collection holding Unlisted Data only, unless
// told otherwise), no items left by an earlier test, and empty undo histories.
inline gfi::AppDatabase_t& FreshStore(bool withUnlisted = true) {
  gfi::AppDatabase_t& store = gfi::AppDatabase();
  store.GeoDatabase().clear();
  store.ResetListData();
  if (withUnlisted) store.GetUnlistedDataList();
  store.TransactionComplete();
  journal::Superjournal().ClearUndoJournal();
  journal::Superjournal().ClearRedoJournal();
  return store;
}

// A user smart list with the rules, made and completed as one finished edit.
inline int AddSmartList(gfi::AppDatabase_t& store, std::wstring const& name,
                        gfi::UserSmartList_t::Criteria_t const& rules = {}, bool matchAll = true) {
  const int id = store.AddList(gfi::UserSmartList_t(gdb::Name_t(name), gfi::List_t::UserSmartList));
  if (!rules.empty() || !matchAll) store.UpdateListCriterias(id, rules, matchAll);
  store.TransactionComplete();
  journal::Superjournal().ClearUndoJournal();
  journal::Superjournal().ClearRedoJournal();
  return id;
}

inline int AddPlainList(gfi::AppDatabase_t& store, std::wstring const& name) {
  const int id = store.AddList(gfi::List_t(gdb::Name_t(name), gfi::List_t::PlainList));
  store.TransactionComplete();
  return id;
}

struct CountingListener_t : GFISmartListListener {
  int refreshed = 0;
  int changed = 0;
  void refreshListData() override { ++refreshed; }
  void notifyListDataChange() override { ++changed; }
};

// Lets the event loop run for the time (animations advance on its timers).
inline void Spin(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

}  // namespace gfiuitest

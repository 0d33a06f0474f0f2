/*
 * Keeps the adventures by id and takes them from live to deleted to gone. Scanning a folder or
 * adding an adventure puts it into the map, attaches the manager as its observer and registers its
 * database with the superjournal. Removal just marks and detaches it, so that Reactivate can bring
 * it back; the folder goes later, in RemoveInactivesFromDirectory, if MayDelete accepts it.
 * Changes reported by attached adventures pass straight on to the manager's own observers.
 */
#include "ADV_Manager.h"

#include <algorithm>

#include "ADV_Actions.h"
#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_Utilities.h"
#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "JNL_Journal.h"
#include "JNL_Superjournal.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_FoundFile.h"
#include "WIN_SystemInfo.h"

namespace adv {

namespace advmanager {

// The closing slash makes a prefix comparison end at a folder border: "/d/Adv/" does not match the
// start of "/d/Advent/x/".
std::wstring WithSlash(std::wstring path) {
  if (path.empty() || path.back() != L'/') path += L'/';
  return path;
}

// True when `inner` lies strictly inside `outer` (both normalised, ending in "/").
bool IsInside(std::wstring const& inner, std::wstring const& outer) {
  // The size test excludes the outer folder itself, and an empty outer path contains nothing. A
  // path that still has "/../" in it is refused, since it could lead out again: "/d/Adv/../x/"
  // starts with "/d/Adv/" but lies beside it.
  return !outer.empty() && inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         inner.find(L"/../") == std::wstring::npos;
}

}  // namespace advmanager

Manager_t::Manager_t() = default;

Manager_t::~Manager_t() {
  for (auto& entry : mCollection) {
    // Remove has already detached the deleted ones; the others may outlive the manager and must
    // not keep calling it.
    if (!entry.second->IsDeleted()) entry.second->Detach(*this);
  }
}

bool Manager_t::MayDelete(std::wstring const& folder) const {
  std::wstring const path = advmanager::WithSlash(win::NormalizePath(folder));
  if (advmanager::IsInside(path, RootAdventuresFolderPath())) return true;
  return std::any_of(mScannedFolders.begin(), mScannedFolders.end(),
                     [&](std::wstring const& scanned) { return advmanager::IsInside(path, scanned); });
}

void Manager_t::AddFromDirectory(std::wstring const& folder) {
  std::wstring const root = advmanager::WithSlash(win::NormalizePath(folder + L"/"));
  if (!win::IsDirectory(root)) return;
  mScannedFolders.insert(root);
  std::vector<std::wstring> names;
  for (win::FoundFile_t found(root + L"*"); found.IsValid(); ++found) {
    std::wstring const name = found.Name();
    if (name == L"." || name == L".." || !found.IsDirectory()) continue;
    names.push_back(name);
  }
  // Sorted names make the scan independent of the listing order: of two new folders with the same
  // id, the first by name is taken.
  std::sort(names.begin(), names.end());
  for (std::wstring const& name : names) {
    std::wstring const path = root + name;
    try {
      glo::SmartPtr_t<Adventure_t> adventure(new Adventure_t(path));
      // This counts deleted adventures too, so a folder with the id of one awaiting deletion is
      // skipped as well.
      if (mCollection.count(adventure->Id()) != 0) {
        win::Log(L"Adventure has duplicate ID, skipping: \"" + path + L"\"");
        continue;
      }
      gdb::Database_t const& database = adventure->Database();
      if (database.trk_find(adventure->Metadata().MainTrackId()) == database.trk_end()) {
        if (database.trk_begin() == database.trk_end()) {
          // Nothing to show: the folder of an adventure without any track goes.
          try {
            win::RemoveFolderAndContents(path);
          } catch (...) {
          }
        } else {
          // Tracks but none named as main track: keep the user's data on disk.
          win::Log(L"Adventure has no main track, skipping: \"" + path + L"\"");
        }
        continue;
      }
      mCollection.emplace(adventure->Id(), adventure);
      adventure->Attach(*this);
      journal::Superjournal().AddDb(adventure.Get());
    } catch (FailedRead_t const& e) {
      // A folder that cannot be opened is passed over, so that the rest of the scan goes on.
      win::Log(e.Message());
    } catch (...) {
    }
  }
}

Manager_t::Collection_t::iterator Manager_t::Add(std::string const& id, glo::SmartPtr_t<Adventure_t> const& adventure) {
  auto found = mCollection.find(id);
  if (found != mCollection.end()) {
    if (!found->second->IsDeleted()) BASE_THROW(KeyExists_t, id);
    // A second reference, so that the old adventure lives at least until the function ends, after
    // its database has left the superjournal and its entry the map.
    glo::SmartPtr_t<Adventure_t> const old = found->second;
    std::wstring const publish = old->PublishFolderPath();
    if (!publish.empty() && win::DirectoryExists(publish) && MayDelete(publish)) {
      try {
        win::RemoveFolderAndContents(publish);
      } catch (...) {
      }
    }
    journal::Superjournal().RemoveDb(old.Get());
    mCollection.erase(found);
  }
  auto const entry = mCollection.emplace(id, adventure).first;
  adventure->Attach(*this);
  journal::Superjournal().AddDb(adventure.Get());
  gdb::Database_t& database = adventure->Database();
  database.StartTransaction();
  // Recorded inside a transaction, after the database has joined the superjournal; without a
  // record journal no action is pushed.
  if (journal::Journal_t* journal = database.RecordJournal()) journal->push(AddedAdventure_t(id));
  database.transaction_complete();
  mBroadcaster.AdventureAdded(*adventure);
  return entry;
}

bool Manager_t::Remove(std::string const& id) {
  auto const found = mCollection.find(id);
  if (found == mCollection.end()) return false;
  glo::SmartPtr_t<Adventure_t> const adventure = found->second;
  adventure->IsDeleted(true);
  adventure->Detach(*this);
  mBroadcaster.AdventureDeleted(found->first);
  return true;
}

bool Manager_t::Reactivate(std::string const& id) {
  auto const found = mCollection.find(id);
  if (found == mCollection.end()) return false;
  glo::SmartPtr_t<Adventure_t> const adventure = found->second;
  adventure->IsDeleted(false);
  adventure->Attach(*this);
  mBroadcaster.AdventureAdded(*adventure);
  return true;
}

void Manager_t::Clear() {
  if (mCollection.empty()) return;
  for (auto& entry : mCollection) {
    // The superjournal is given plain pointers, so each database is taken out before the map lets
    // go of its adventure.
    journal::Superjournal().RemoveDb(entry.second.Get());
    if (!entry.second->IsDeleted()) entry.second->Detach(*this);
  }
  mCollection.clear();
  mBroadcaster.ClearAdventureCollection();
}

void Manager_t::Shutdown() {
  for (auto& entry : mCollection) entry.second->Detach(*this);
  RemoveInactivesFromDirectory();
}

void Manager_t::RemoveInactivesFromDirectory() {
  for (auto entry = mCollection.begin(); entry != mCollection.end();) {
    Adventure_t& adventure = *entry->second;
    std::wstring const folder = adventure.RootFolderPath();
    if (!adventure.IsDeleted() || folder.empty() || !win::DirectoryExists(folder)) {
      ++entry;
      continue;
    }
    if (!MayDelete(folder)) {
      win::Log(L"Failed to delete: \"" + folder + L"\"; Reason:the folder lies outside the adventures folder");
      ++entry;
      continue;
    }
    try {
      win::RemoveFolderAndContents(folder);
      // Reached once the folder is deleted: when the deletion throws, the adventure stays in the
      // map and a later call can try again. RemoveDb needs the pointer, so it comes before the
      // erase, which yields the next entry.
      journal::Superjournal().RemoveDb(entry->second.Get());
      entry = mCollection.erase(entry);
    } catch (base::except::Exception_t const& e) {
      win::Log(L"Failed to delete: \"" + folder + L"\"; Reason:" + e.Message());
      ++entry;
    } catch (...) {
      ++entry;
    }
  }
}

std::vector<std::string> Manager_t::GetDirtyAdventures() const {
  std::vector<std::string> ids;
  for (auto const& entry : mCollection) {
    // Published state 5 is left out here and in WriteDirtyAdventures, whereas ResetDirtyFlags
    // clears those flags too.
    if (entry.second->Dirty() && entry.second->PublishedState() != 5) ids.push_back(entry.first);
  }
  return ids;
}

void Manager_t::ResetDirtyFlags() {
  for (auto const& entry : mCollection) {
    if (entry.second->Dirty()) entry.second->Dirty(false);
  }
}

void Manager_t::WriteDirtyAdventures() {
  for (auto const& entry : mCollection) {
    if (entry.second->Dirty() && entry.second->PublishedState() != 5) {
      entry.second->Write();
      // Cleared after the write, so an adventure whose write throws stays dirty; the exception
      // also ends the loop.
      entry.second->Dirty(false);
    }
  }
}

void Manager_t::DatabaseUpdated(Adventure_t const& adventure) { mBroadcaster.DatabaseUpdated(adventure); }

void Manager_t::MetadataUpdated(Adventure_t const& adventure, MetadataType_t type) {
  mBroadcaster.MetadataUpdated(adventure, type);
}

Manager_t& Manager() {
  static Manager_t manager;
  return manager;
}

}  // namespace adv

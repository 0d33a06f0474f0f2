// The adventure manager: every adventure the program knows, by id. A removed adventure
// stays in the collection marked deleted (so that the removal can be undone) until its
// folder is deleted. The manager registers each adventure's journals with the undo
// history and relays the changes of its live adventures to its own observers.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ADV_Broadcaster.h"
#include "GLO_SmartPtr.h"

namespace adv {

class Adventure_t;

class Manager_t : public Observer_t {
 public:
  using Collection_t = std::map<std::string, glo::SmartPtr_t<Adventure_t>>;

  Manager_t();
  ~Manager_t() override;
  Manager_t(Manager_t const&) = delete;
  Manager_t& operator=(Manager_t const&) = delete;

  void Attach(ManagerObserver_t& observer) { mBroadcaster.Attach(&observer); }
  void Detach(ManagerObserver_t& observer) { mBroadcaster.Detach(&observer); }

  // Opens every sub-folder of the folder as an adventure and takes it in, unannounced.
  void AddFromDirectory(std::wstring const& folder);
  // Takes in a new adventure; KeyExists_t when a live adventure has the id.
  Collection_t::iterator Add(std::string const& id, glo::SmartPtr_t<Adventure_t> const& adventure);
  // Marks the adventure deleted; false for an unknown id.
  bool Remove(std::string const& id);
  // Makes a deleted adventure live again; false for an unknown id.
  bool Reactivate(std::string const& id);
  Collection_t::iterator Find(std::string const& id) { return mCollection.find(id); }
  bool AdventureExists(std::string const& id) const { return mCollection.count(id) != 0; }
  Collection_t const& Collection() const { return mCollection; }
  void Clear();
  void Shutdown();
  void CleanUpAfterBulkImport() { RemoveInactivesFromDirectory(); }
  // Deletes the folders of the deleted adventures and drops them.
  void RemoveInactivesFromDirectory();
  std::vector<std::string> GetDirtyAdventures() const;
  void ResetDirtyFlags();
  void WriteDirtyAdventures();

  void DatabaseUpdated(Adventure_t const& adventure) override;
  void MetadataUpdated(Adventure_t const& adventure, MetadataType_t type) override;

 private:
  // True when the folder lies inside a folder the manager scanned or the adventures root.
  bool MayDelete(std::wstring const& folder) const;

  Collection_t mCollection;
  ManagerBroadcaster_t mBroadcaster;
  std::set<std::wstring> mScannedFolders;
};

// The manager of the process, made on first use.
Manager_t& Manager();

}  // namespace adv

/*
 * Undoes adventure changes through the manager, looking the adventure up by id, so a record holds
 * no pointer to an Adventure_t.
 */
#include "ADV_Actions.h"

#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_Manager.h"
#include "BASE_Exception.h"

namespace adv {

void AddedAdventure_t::Undo() const {
  if (!Manager().Remove(mId)) BASE_THROW(KeyNotFound_t, mId);
}

std::unique_ptr<journal::Action_t> AddedAdventure_t::Clone() const { return std::make_unique<AddedAdventure_t>(*this); }

void DeletedAdventure_t::Undo() const {
  if (!Manager().Reactivate(mId)) BASE_THROW(KeyNotFound_t, mId);
}

std::unique_ptr<journal::Action_t> DeletedAdventure_t::Clone() const {
  return std::make_unique<DeletedAdventure_t>(*this);
}

void MetadataChanged_t::Undo() const {
  auto const found = Manager().Find(mId);
  // An adventure that is gone is passed over silently, unlike above. Metadata() itself pushes a
  // record of the values it replaces.
  if (found != Manager().Collection().end()) found->second->Metadata(mMetadata, mType);
}

std::unique_ptr<journal::Action_t> MetadataChanged_t::Clone() const {
  return std::make_unique<MetadataChanged_t>(*this);
}

}  // namespace adv

// Undo records of the adventure changes that are no edits of its geodata database: an
// adventure became active, was deleted, or had its metadata replaced. Each reverses
// itself through the adventure manager.
#pragma once

#include <memory>
#include <string>

#include "ADV_AdventureMetadata.h"
#include "ADV_Broadcaster.h"
#include "JNL_Action.h"

namespace adv {

class JournalAction_t : public journal::Action_t {};

// Undo: the manager removes (marks deleted) the adventure; KeyNotFound_t when unknown.
class AddedAdventure_t : public JournalAction_t {
 public:
  explicit AddedAdventure_t(std::string id) : mId(std::move(id)) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override;

 private:
  std::string mId;
};

// Undo: the manager reactivates the adventure; KeyNotFound_t when unknown.
class DeletedAdventure_t : public JournalAction_t {
 public:
  explicit DeletedAdventure_t(std::string id) : mId(std::move(id)) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override;

 private:
  std::string mId;
};

// Undo: the adventure, when the manager still holds it, gets the earlier metadata back.
class MetadataChanged_t : public JournalAction_t {
 public:
  MetadataChanged_t(std::string id, AdventureMetadata_t const& metadata, MetadataType_t type)
      : mId(std::move(id)), mMetadata(metadata), mType(type) {}
  void Undo() const override;
  std::unique_ptr<journal::Action_t> Clone() const override;

 private:
  std::string mId;
  AdventureMetadata_t mMetadata;
  MetadataType_t mType;
};

}  // namespace adv

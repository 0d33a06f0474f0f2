// Which adventure an item came from: the adventure's identifier, title, description,
// type and difficulty. Kept in a waypoint's extension set under index 0.
//
// Payload (UTF-8), the description before the title: identifier (narrow) and NUL,
// description and NUL, title and NUL, type and NUL, difficulty u32.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "BASE_Extensions.h"
#include "GDB_Serializable.h"

namespace gdb {

class AdventureMetadata_t : public base::containers::Extension_t, public SerializableIntf_t {
 public:
  static char const* Guid() { return "FD5F1AD9-B980-42F3-88F9-2D99AA627DE8"; }
  static char const* ExtensionId() { return Guid(); }

  AdventureMetadata_t() = default;
  AdventureMetadata_t(std::string const& adventureId, std::wstring const& title, std::wstring const& description,
                      std::wstring const& adventureType, uint32_t difficulty)
      : mAdventureId(adventureId),
        mTitle(title),
        mDescription(description),
        mAdventureType(adventureType),
        mDifficulty(difficulty) {}
  ~AdventureMetadata_t() override;

  std::shared_ptr<base::containers::Extension_t> Clone() const override;
  bool IsSerializable() const override { return true; }

  // Both leave the stream's text encoding at UTF-8. Read replaces the fields only when
  // all were read.
  void Read(doc::Input_t& in) override;
  void Write(doc::Output_t& out) const override;

  std::string const& AdventureId() const { return mAdventureId; }
  std::wstring const& Title() const { return mTitle; }
  std::wstring const& Description() const { return mDescription; }
  std::wstring const& AdventureType() const { return mAdventureType; }
  uint32_t Difficulty() const { return mDifficulty; }

 private:
  std::string mAdventureId;
  std::wstring mTitle;
  std::wstring mDescription;
  std::wstring mAdventureType;
  uint32_t mDifficulty = 0;
};

}  // namespace gdb

// The text entities of a map tile: the kind check of an entity, the chunk of a walk's
// workspace, and mpl::Map_t's range over a list of entities, each entity's chunks joined.
#include "MPL_TextEntitySearch.h"

#include <cstring>
#include <memory>

#include "BASE_Exception.h"
#include "GLO_LookupTables.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"

namespace mpl_text_entity_search {

char const* const kSource = "libs/MPL/MPL_TextEntitySearch";
constexpr unsigned char kLastKind = 4;

// Appends the chunks that follow while the engine says the entity goes on, then takes the
// entity's kind. The kind comes from the tile: one the map layer does not know is a broken
// list, reported as the engine's failures are, not the assertion of a bad argument.
void Complete(mpl::Map_t const& map, mpl::TextEntity_t& entity, mpl::TextEntityWorkspace_t& workspace) {
  while (workspace.tx_more != 0) {
    int const status = static_cast<int>(MDB_get_nxt_txt_entity(&map.WorkArea(), &workspace));
    mpl::MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), mpl::MdbSuccessOnly, map.Id());
    entity.Text() += workspace.Chunk();
  }
  int const kindStatus = workspace.tx_kind > kLastKind ? static_cast<int>(MDB_FAIL) : 0;
  mpl::MdbAssert(kindStatus, __FILE__, static_cast<unsigned short>(__LINE__), mpl::MdbSuccessOnly, map.Id());
  entity.Type(workspace.tx_kind);
}

}  // namespace mpl_text_entity_search

namespace mpl {

void TextEntity_t::Type(unsigned char kind) {
  using namespace mpl_text_entity_search;
  if (kind > kLastKind) ::base::except::Assert_t(kSource, static_cast<uint16_t>(__LINE__));
  type = kind;
}

std::string TextEntityWorkspace_t::Chunk() const {
  std::size_t const length = strnlen(buffer.data(), buffer.size());
  return std::string(buffer.data(), length);
}

Map_t::TextEntityItems_t Map_t::FindTextEntities(unsigned int start) const {
  return TextEntityItems_t(start, const_cast<Map_t*>(this), &Map_t::GetFirstTextEntity, &Map_t::GetNextTextEntity);
}

TextEntity_t* Map_t::GetFirstTextEntity(TextEntityWorkspace_t& workspace, unsigned int const& start) {
  using namespace mpl_text_entity_search;
  workspace.tx_offset = start;
  int const status = static_cast<int>(MDB_get_1st_txt_entity(&WorkArea(), &workspace));
  MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  if (status != 0) return nullptr;
  auto entity = std::make_unique<TextEntity_t>();
  entity->Text(workspace.Chunk());
  Complete(*this, *entity, workspace);
  return entity.release();
}

void Map_t::GetNextTextEntity(TextEntity_t*& item, TextEntityWorkspace_t& workspace) {
  using namespace mpl_text_entity_search;
  int const status = static_cast<int>(MDB_get_nxt_txt_entity(&WorkArea(), &workspace));
  if (status != 0) {
    delete item;
    item = nullptr;
  }
  MdbAssert(status, __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOrEnd, Id());
  if (item == nullptr) return;
  item->Text(workspace.Chunk());
  try {
    Complete(*this, *item, workspace);
  } catch (...) {
    delete item;
    item = nullptr;
    throw;
  }
}

}  // namespace mpl

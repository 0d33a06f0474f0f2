// Archived outline items of every sort, as the pasteboard carries them: lists of each kind,
// folders of each type, and My Collection, with plain and non-ASCII names. Shared by the
// outline tests and the fuzz target's seeds. Needs no data store.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "GFI_CocoaFolder.h"
#include "GFI_CocoaList.h"
#include "GFI_CocoaMyCollection.h"

namespace gfiuitest {

// (sample name, archive bytes)
inline std::vector<std::pair<std::string, std::string>> SampleArchives() {
  std::vector<std::pair<std::string, std::string>> archives;
  auto add = [&archives](std::string const& name, GFICocoaItem const& item) {
    std::string bytes;
    item.encodeWithCoder(bytes);
    archives.emplace_back(name, bytes);
  };
  for (unsigned kind = 0; kind <= 9; ++kind) {
    add("list-kind-" + std::to_string(kind), GFICocoaList(int(kind) + 1, L"List " + std::to_wstring(kind), kind));
  }
  add("list-negative-id", GFICocoaList(-1, L"All", 0));
  const gfi::Folder_t::FolderType_t types[] = {gfi::Folder_t::PlainFolder, gfi::Folder_t::TripFolder,
                                               gfi::Folder_t::HubFolder, gfi::Folder_t::TravelDayFolder};
  for (auto type : types) {
    add("folder-type-" + std::to_string(int(type)), *GFICocoaFolder::initWithCoder(20 + int(type), L"Tag \u00fc", type));
  }
  add("root", GFICocoaMyCollection(L"My Collection", nullptr));
  add("root-empty-name", GFICocoaMyCollection(L"", nullptr));
  return archives;
}

}  // namespace gfiuitest

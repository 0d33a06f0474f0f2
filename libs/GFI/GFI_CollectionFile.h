// The header of the collection file "FolderData.gfi": the document type "DifG" with the
// data version, header version and application record of the geodata record file.
#pragma once

#include <cstdint>

namespace doc {
class Info_t;
}

namespace gfi {

// "DifG" as the u32 whose little-endian bytes are those letters.
inline constexpr std::uint32_t gcGfiDocumentType =
    std::uint32_t('D') | (std::uint32_t('i') << 8) | (std::uint32_t('f') << 16) | (std::uint32_t('G') << 24);

// The header every collection file is written with; built once.
doc::Info_t const& ListInfo();

}  // namespace gfi

// The product family of a described unit, found in its display name and the model
// description of its description file.
#pragma once

#include <cstdint>
#include <string>

namespace gdx {

// 0 when no family token occurs in either text; otherwise the value of the first rule
// whose token occurs in one of them (kelvara 1, trekmap 2, 8 or 9 by its number tokens,
// quenby 6, pelmar 3, sarnibex 5, sarni 4, tirlo and brevant 7, vosk 10, QX 11). Letters
// are compared upper-cased by the process's global locale.
uint32_t ClassifyDeviceModel(const std::wstring& displayName, const std::wstring& modelDescription);

}  // namespace gdx

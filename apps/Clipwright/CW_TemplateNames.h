// Display names of the three fixed templates and of the template categories. Each is the
// text of one fixed key of the gauge engine's string table "hud", looked up again on every
// call; the gauge engine names template docks and stored categories from the same keys, so
// the overlay catalogue and the template files agree on each text.
#pragma once

#include <string>

namespace app {

std::wstring EmptyTemplateName();
std::wstring DefaultTemplateName();
std::wstring ClassicTemplateName();
std::wstring AllTemplateCategoryName();
std::wstring GeneralTemplateCategoryName();
std::wstring CyclingTemplateCategoryName();
std::wstring AutomotiveTemplateCategoryName();
std::wstring AviationTemplateCategoryName();
std::wstring CustomTemplateCategoryName();

}  // namespace app

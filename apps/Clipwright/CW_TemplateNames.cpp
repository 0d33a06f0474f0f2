/*
 * Each function makes one lookup in the "hud" string table and returns the text as a new wstring;
 * nothing is kept between calls.
 */
#include "CW_TemplateNames.h"

#include "BASE_String.h"

namespace app {

// The key says "none" where the function says Empty, so the pairing of function and key can't be
// derived from the name. A changed key must change in the string table too.
std::wstring EmptyTemplateName() { return base::string::Resource(L"hud", L"template_none", __FILE__, __LINE__); }

std::wstring DefaultTemplateName() {
  return base::string::Resource(L"hud", L"template_default", __FILE__, __LINE__);
}

std::wstring ClassicTemplateName() {
  return base::string::Resource(L"hud", L"template_classic", __FILE__, __LINE__);
}

// Keys that start with "category_" name categories, and those that start with "template_" name
// templates.
std::wstring AllTemplateCategoryName() { return base::string::Resource(L"hud", L"category_all", __FILE__, __LINE__); }

std::wstring GeneralTemplateCategoryName() {
  return base::string::Resource(L"hud", L"category_general", __FILE__, __LINE__);
}

std::wstring CyclingTemplateCategoryName() {
  return base::string::Resource(L"hud", L"category_cycling", __FILE__, __LINE__);
}

std::wstring AutomotiveTemplateCategoryName() {
  return base::string::Resource(L"hud", L"category_automotive", __FILE__, __LINE__);
}

std::wstring AviationTemplateCategoryName() {
  return base::string::Resource(L"hud", L"category_aviation", __FILE__, __LINE__);
}

std::wstring CustomTemplateCategoryName() {
  return base::string::Resource(L"hud", L"category_custom", __FILE__, __LINE__);
}

}  // namespace app

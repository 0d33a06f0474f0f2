/*
 * Narrows a wide reply to UTF-8 for the JSON parser, finds members by pointer and widens their
 * text again.
 */
#include "NETWORK_JsonReply.h"

#include <exception>

#include "BASE_String.h"

namespace network {

bool ReadJsonReply(const std::wstring& reply, Json::Value& root) {
  if (reply.empty() || reply.find(L"error") != std::wstring::npos) return false;
  const std::string utf8 = base::string::StringWithWString(reply);
  try {
    Json::Reader reader;
    reader.parse(utf8, root, true);
  } catch (const std::exception&) {
    // Nesting limits of the parser: the members are then absent.
    root = Json::Value();
  }
  return true;
}

const Json::Value* JsonMember(const Json::Value& object, const char* key) {
  if (!object.isObject()) return nullptr;
  return object.find(key, key + std::char_traits<char>::length(key));
}

// The value must be convertible to text: asString throws for an array or an object and gives an
// empty text for null.
std::wstring JsonWideText(const Json::Value& string) {
  return base::string::WStringWithNSString(std::string_view(string.asString()));
}

}  // namespace network

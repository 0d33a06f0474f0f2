// The common first steps of the video sites' reply readers: a reply that is empty, or that
// holds the text "error" anywhere, is refused before parsing; any other is parsed with the
// classic reader, whose own success flag is not consulted (the members found decide).
// Internal to the sites' request helpers.
#pragma once

#include <json/json.h>

#include <string>

namespace network {

// False for a refused reply. Otherwise true, with `root` the parsed value (null where the
// reply does not parse).
bool ReadJsonReply(const std::wstring& reply, Json::Value& root);
// The member `key` of an object; null for a missing member or anything not an object.
const Json::Value* JsonMember(const Json::Value& object, const char* key);
// A JSON text member as wide text.
std::wstring JsonWideText(const Json::Value& string);

}  // namespace network

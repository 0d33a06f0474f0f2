// A small HTTP server for tests on 127.0.0.1 with an ephemeral port: it counts the
// connections it accepts and answers each with the given document, so that a fetch would
// succeed if anything tried one. Tests that must prove nothing is fetched check Requests().
#pragma once

#include <string>

#include "TLX_HttpServer.h"

namespace tlx::test {

class LoopbackServer_t {
 public:
  explicit LoopbackServer_t(std::string body = "<?xml version='1.0'?><x/>", std::string contentType = "text/xml")
      : mServer([body = std::move(body), contentType = std::move(contentType)](const HttpRequest_t&) {
          return HttpReply_t(200, body, {{"Content-Type", contentType}});
        }) {}

  // Connections accepted, a request read from them or not.
  int Requests() const { return mServer.Connections(); }
  int Port() const { return mServer.Port(); }
  std::string Url(const std::string& file) const { return mServer.Url("/" + file); }

 private:
  HttpServer_t mServer;
};

}  // namespace tlx::test

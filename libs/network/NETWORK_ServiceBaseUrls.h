// The two base addresses of a web service's requests, which tests point at a loopback
// server: read and set under one lock from any thread; an empty text sets an address back
// to its default.
#pragma once

#include <mutex>
#include <string>

namespace network {

class ServiceBaseUrls_t {
 public:
  ServiceBaseUrls_t(const wchar_t* firstDefault, const wchar_t* secondDefault)
      : mFirstDefault(firstDefault), mSecondDefault(secondDefault), mFirst(firstDefault), mSecond(secondDefault) {}
  ServiceBaseUrls_t(const ServiceBaseUrls_t&) = delete;
  ServiceBaseUrls_t& operator=(const ServiceBaseUrls_t&) = delete;

  std::wstring First() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mFirst;
  }
  std::wstring Second() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mSecond;
  }
  void Set(const std::wstring& first, const std::wstring& second) {
    std::lock_guard<std::mutex> guard(mLock);
    mFirst = first.empty() ? std::wstring(mFirstDefault) : first;
    mSecond = second.empty() ? std::wstring(mSecondDefault) : second;
  }

 private:
  const wchar_t* const mFirstDefault;
  const wchar_t* const mSecondDefault;
  mutable std::mutex mLock;
  std::wstring mFirst;
  std::wstring mSecond;
};

}  // namespace network

// A job of the threaded downloader: a GET of a file, or a multipart form post of a local
// file (an upload). Jobs of a list are told apart by address and local file.
#pragma once

#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace net {

// The fields of a "multipart/form-data" post, in the order they are sent.
class MultipartFormPost_t {
 public:
  class Field_t {
   public:
    // A text field.
    Field_t(std::wstring name, std::wstring value);
    // A file field: the contents of the local file, sent under the file name with the
    // content type and transfer encoding given.
    Field_t(std::wstring name, std::wstring localPath, std::wstring fileName, std::wstring contentType,
            std::wstring transferEncoding);

    bool IsFile() const { return mIsFile; }
    std::wstring const& Name() const { return mName; }
    // The text of a text field; empty for a file field.
    std::wstring const& Value() const { return mValue; }
    std::wstring const& LocalPath() const { return mLocalPath; }
    std::wstring const& FileName() const { return mFileName; }
    std::wstring const& ContentType() const { return mContentType; }
    std::wstring const& TransferEncoding() const { return mTransferEncoding; }

   private:
    bool mIsFile = false;
    std::wstring mName;
    std::wstring mValue;
    std::wstring mLocalPath;
    std::wstring mFileName;
    std::wstring mContentType;
    std::wstring mTransferEncoding;
  };

  void Add(Field_t const& field) { mFields.push_back(field); }
  std::vector<Field_t> const& Fields() const { return mFields; }

 private:
  std::vector<Field_t> mFields;
};

class Download_t {
 public:
  // The time-outs an unset one stands for.
  static constexpr unsigned int gcDefaultConnectionTimeoutMs = 120000;
  static constexpr unsigned int gcDefaultTransferTimeoutMs = 3600000;

  // A GET job: the expected size in bytes, the source address, the destination file (a
  // temporary file when unset), the expected MD5 sum, the tries before the job fails,
  // user and password (HTTP authentication when both are set), an entity tag sent as
  // "If-None-Match", and the connection and send-and-receive time-outs in ms.
  Download_t(unsigned long expectedSize, std::wstring const& url, glo::Optional_t<std::wstring> const& destination,
             glo::Optional_t<std::wstring> const& md5, unsigned int tries, glo::Optional_t<std::wstring> const& user,
             glo::Optional_t<std::wstring> const& password, glo::Optional_t<std::wstring> const& entityTag,
             glo::Optional_t<unsigned int> const& connectionTimeoutMs,
             glo::Optional_t<unsigned int> const& transferTimeoutMs);
  // A multipart post of the form to the address, for the local file; the tries before the
  // job fails, user and password (used only when both are set) and the two time-outs.
  Download_t(std::wstring const& url, std::wstring const& localPath, MultipartFormPost_t const& post,
             unsigned int attempts, glo::Optional_t<std::wstring> const& user,
             glo::Optional_t<std::wstring> const& password, glo::Optional_t<unsigned int> const& connectionTimeoutMs,
             glo::Optional_t<unsigned int> const& transferTimeoutMs);

  // The same address and the same local file (both unset, or equal texts).
  bool Equals(Download_t const& other) const;
  // By address (character by character, a prefix first), then by local file (unset
  // first, then character by character).
  bool LessThan(Download_t const& other) const;

  unsigned long ExpectedSize() const { return mExpectedSize; }
  std::wstring const& Url() const { return mUrl; }
  glo::Optional_t<std::wstring> const& LocalPath() const { return mLocalPath; }
  glo::Optional_t<std::wstring> const& Md5() const { return mMd5; }
  unsigned int Attempts() const { return mAttempts; }
  glo::Optional_t<std::wstring> const& User() const { return mUser; }
  glo::Optional_t<std::wstring> const& Password() const { return mPassword; }
  // True when the job carries both a user and a password.
  bool HasAuthentication() const { return mUser.IsKnown() && mPassword.IsKnown(); }
  glo::Optional_t<std::wstring> const& EntityTag() const { return mEntityTag; }
  unsigned int ConnectionTimeoutMs() const { return mConnectionTimeoutMs; }
  unsigned int TransferTimeoutMs() const { return mTransferTimeoutMs; }
  bool IsPost() const { return mIsPost; }
  MultipartFormPost_t const& Post() const { return mPost; }

 private:
  unsigned long mExpectedSize = 0;
  std::wstring mUrl;
  glo::Optional_t<std::wstring> mLocalPath;
  glo::Optional_t<std::wstring> mMd5;
  unsigned int mAttempts = 1;
  glo::Optional_t<std::wstring> mUser;
  glo::Optional_t<std::wstring> mPassword;
  glo::Optional_t<std::wstring> mEntityTag;
  unsigned int mConnectionTimeoutMs = gcDefaultConnectionTimeoutMs;
  unsigned int mTransferTimeoutMs = gcDefaultTransferTimeoutMs;
  bool mIsPost = false;
  MultipartFormPost_t mPost;
};

}  // namespace net

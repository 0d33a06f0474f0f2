/*
 * Builds the two kinds of download job, fetch and form post, and defines when two jobs count as
 * the same and how they sort. Both constructors settle unset time-outs at once, so readers of a
 * job get plain numbers. Equality and order look at the same two values, so jobs that differ just
 * in size, checksum, credentials or form compare as equal.
 */
#include "NETWORK_Download.h"

#include <utility>

namespace network_download {

// An unset value differs from a known empty text.
bool SameOptional(glo::Optional_t<std::wstring> const& a, glo::Optional_t<std::wstring> const& b) {
  if (a.IsKnown() != b.IsKnown()) return false;
  // Both sides agree on being known here, so b.Value() is read only when b holds a value.
  return !a.IsKnown() || a.Value() == b.Value();
}

}  // namespace network_download

namespace net {

MultipartFormPost_t::Field_t::Field_t(std::wstring name, std::wstring value)
    : mName(std::move(name)), mValue(std::move(value)) {}

MultipartFormPost_t::Field_t::Field_t(std::wstring name, std::wstring localPath, std::wstring fileName,
                                      std::wstring contentType, std::wstring transferEncoding)
    : mIsFile(true),
      mName(std::move(name)),
      mLocalPath(std::move(localPath)),
      mFileName(std::move(fileName)),
      mContentType(std::move(contentType)),
      mTransferEncoding(std::move(transferEncoding)) {}

// Only an unset time-out takes the default; a known 0 is kept as 0. mIsPost stays false and the
// form stays empty.
Download_t::Download_t(unsigned long expectedSize, std::wstring const& url,
                       glo::Optional_t<std::wstring> const& destination, glo::Optional_t<std::wstring> const& md5,
                       unsigned int tries, glo::Optional_t<std::wstring> const& user,
                       glo::Optional_t<std::wstring> const& password, glo::Optional_t<std::wstring> const& entityTag,
                       glo::Optional_t<unsigned int> const& connectionTimeoutMs,
                       glo::Optional_t<unsigned int> const& transferTimeoutMs)
    : mExpectedSize(expectedSize),
      mUrl(url),
      mLocalPath(destination),
      mMd5(md5),
      mAttempts(tries),
      mUser(user),
      mPassword(password),
      mEntityTag(entityTag),
      mConnectionTimeoutMs(connectionTimeoutMs.IsKnown() ? connectionTimeoutMs.Value()
                                                         : gcDefaultConnectionTimeoutMs),
      mTransferTimeoutMs(transferTimeoutMs.IsKnown() ? transferTimeoutMs.Value() : gcDefaultTransferTimeoutMs) {}

// The expected size stays 0, and the MD5 sum and entity tag stay unset. The form is copied, so
// fields added to the caller's form afterwards do not reach the job.
Download_t::Download_t(std::wstring const& url, std::wstring const& localPath, MultipartFormPost_t const& post,
                       unsigned int attempts, glo::Optional_t<std::wstring> const& user,
                       glo::Optional_t<std::wstring> const& password,
                       glo::Optional_t<unsigned int> const& connectionTimeoutMs,
                       glo::Optional_t<unsigned int> const& transferTimeoutMs)
    : mUrl(url),
      mLocalPath(localPath),
      mAttempts(attempts),
      mUser(user),
      mPassword(password),
      mConnectionTimeoutMs(connectionTimeoutMs.IsKnown() ? connectionTimeoutMs.Value()
                                                         : gcDefaultConnectionTimeoutMs),
      mTransferTimeoutMs(transferTimeoutMs.IsKnown() ? transferTimeoutMs.Value() : gcDefaultTransferTimeoutMs),
      mIsPost(true),
      mPost(post) {}

bool Download_t::Equals(Download_t const& other) const {
  return mUrl == other.mUrl && network_download::SameOptional(mLocalPath, other.mLocalPath);
}

// Must stay in step with Equals: two jobs are equal exactly when neither is less than the other.
bool Download_t::LessThan(Download_t const& other) const {
  // std::wstring's ordering is character by character with a prefix first.
  if (mUrl != other.mUrl) return mUrl < other.mUrl;
  // Two unset files give false in both directions, as a strict order needs; unset against "a"
  // gives true.
  if (!mLocalPath.IsKnown()) return other.mLocalPath.IsKnown();
  if (!other.mLocalPath.IsKnown()) return false;
  return mLocalPath.Value() < other.mLocalPath.Value();
}

}  // namespace net

// One entry of the import page's list of new movies on a camera: the movie's record, its
// thumbnail, its place on the camera and whether the user ticked it for import. The page
// lists one item per camera movie whose fingerprint no clip of the library has, and
// imports the movie path of every ticked item.
//
// The item is read and changed on the main thread, except the thumbnail and the movie
// path, which may be set from any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace cg {
class Image_t;
}
class RawMovieInfo;

class ImportMovieItem {
 public:
  // An item of the record made for a camera movie: its thumbnail (drawn now: the camera
  // movie has no clip folder yet, so only the picture in memory remains) and the movie's
  // path on the camera. A null record gives an item without record, thumbnail or path.
  static std::shared_ptr<ImportMovieItem> initWithRawMovieInfo(const std::shared_ptr<RawMovieInfo>& record);
  // The same with the thumbnail drawn on the task pool; `done` runs on the main run loop.
  static void initWithRawMovieInfoAsync(const std::shared_ptr<RawMovieInfo>& record,
                                        std::function<void(std::shared_ptr<ImportMovieItem>)> done);

  bool selected() const { return mIsSelected; }
  void setSelected(bool selected) { mIsSelected = selected; }
  std::shared_ptr<const cg::Image_t> thumbnail() const;
  void setThumbnail(std::shared_ptr<const cg::Image_t> thumbnail);
  std::wstring moviepath() const;
  void setMoviepath(const std::wstring& path);

  // The record's name; empty without a record.
  std::wstring name() const;
  // The movie's length as "m:ss", from one hour on "h:mm:ss", rounded to whole seconds;
  // nothing without a record or when the length is not a number.
  std::optional<std::wstring> duration() const;

 private:
  ImportMovieItem() = default;

  std::shared_ptr<RawMovieInfo> mMovie;
  bool mIsSelected = false;
  mutable std::mutex mLock;
  std::shared_ptr<const cg::Image_t> mThumbnail;
  std::wstring mMoviePath;
};

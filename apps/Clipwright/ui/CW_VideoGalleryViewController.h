// The video gallery: the page of gallery mode. One row of the user's projects, each shown by
// its thumbnail with a mirrored reflection under a near-black gradient and its name, after a
// fixed first item that creates a new video. From it the user plays, edits, exports, shares,
// renames and deletes projects; before play, edit, export and share it checks that every
// clip's movie is still there and hands a missing one to the recovery. It also answers which
// projects use a clip record or a template, and which project comes before or after
// another. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AK_Geometry.h"
#include "CW_MainWindowController.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_SharingServiceType.h"

class ActionManager;
class ClipInfo;
class MovieInfo;
class ProjectInfo;
class QMenu;
class QWidget;
class RawMovieInfo;
namespace cg {
class Image_t;
}

// What the gallery shows of one item.
class VideoGalleryItemIntf_t {
 public:
  virtual ~VideoGalleryItemIntf_t() = default;
  virtual std::wstring title() const = 0;
  virtual std::shared_ptr<const cg::Image_t> thumbnail() const = 0;
  virtual std::shared_ptr<const cg::Image_t> mirroredThumbnail() const = 0;
  // The project's "project.plist"; none for the create item.
  virtual std::optional<std::wstring> projectInfoURL() const = 0;
  // The image name shown over the picture under the pointer; none for the create item.
  virtual std::optional<std::wstring> hoverImage() const = 0;
};

// One project of the gallery: copies of what it shows, taken from a loaded project.
class VideoGalleryItem : public VideoGalleryItemIntf_t {
 public:
  static constexpr wchar_t kHoverMissing[] = L"PlayClip_ClipNotFound.pdf";
  static constexpr wchar_t kHoverPlay[] = L"PlayClip_OragneCircle.pdf";

  explicit VideoGalleryItem(ProjectInfo& project);
  static std::shared_ptr<VideoGalleryItem> initWithProjectInfo(ProjectInfo& project);

  std::wstring title() const override { return mTitle; }
  void setTitle(const std::wstring& title) { mTitle = title; }
  std::shared_ptr<const cg::Image_t> thumbnail() const override { return mThumbnail; }
  std::shared_ptr<const cg::Image_t> mirroredThumbnail() const override { return mMirroredThumbnail; }
  std::optional<std::wstring> projectInfoURL() const override { return mProjectInfoURL; }
  // kHoverMissing while a clip's movie is missing, else kHoverPlay.
  std::optional<std::wstring> hoverImage() const override;

  bool containsMissingRawMovies() const { return mContainsMissingRawMovies; }
  // Tells the hover image's observer, which depends on the flag.
  void setContainsMissingRawMovies(bool missing);
  // The flag becomes true when a clip's movie file is missing or is a folder.
  void refreshContainsMissingRawMovies();
  const std::vector<std::wstring>& rawMovieFileURLs() const { return mRawMovieFileURLs; }
  void setHoverImageObserver(std::function<void()> observer) { mHoverImageObserver = std::move(observer); }

  // The image upside down (its top row becomes the bottom row), same size.
  static std::shared_ptr<const cg::Image_t> Mirrored(const cg::Image_t& image);

 private:
  std::wstring mTitle;
  std::shared_ptr<const cg::Image_t> mThumbnail;
  std::shared_ptr<const cg::Image_t> mMirroredThumbnail;
  std::wstring mProjectInfoURL;
  bool mContainsMissingRawMovies = false;
  std::vector<std::wstring> mRawMovieFileURLs;
  std::function<void()> mHoverImageObserver;
};

// The fixed first item: "create_video" over the image "CreateVideo", unmirrored.
class CreateVideoGalleryItem : public VideoGalleryItemIntf_t {
 public:
  CreateVideoGalleryItem();
  std::wstring title() const override;
  std::shared_ptr<const cg::Image_t> thumbnail() const override { return mThumbnail; }
  std::shared_ptr<const cg::Image_t> mirroredThumbnail() const override { return mThumbnail; }
  std::optional<std::wstring> projectInfoURL() const override { return std::nullopt; }
  std::optional<std::wstring> hoverImage() const override { return std::nullopt; }
  // The picture of the create item (drawn once).
  static std::shared_ptr<const cg::Image_t> CreateVideoImage();

 private:
  std::shared_ptr<const cg::Image_t> mThumbnail;
};

// What the gallery asks of the application delegate.
class VideoGalleryHostIntf_t {
 public:
  virtual ~VideoGalleryHostIntf_t();
  virtual void playProject(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void editProject(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual void setSelectedProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
  virtual std::shared_ptr<ProjectInfo> selectedProjectInfo() = 0;
  virtual void exportToComputer() = 0;
  virtual void uploadToYouTube() = 0;
  virtual void uploadToYouku() = 0;
  virtual void uploadToFacebook() = 0;
  virtual void uploadToVimeo() = 0;
  // Creates a project of the name (with no clip for nullptr) and opens it in edit mode.
  virtual void createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>& info,
                                                   const std::wstring& name) = 0;
  virtual ActionManager* actionManager() = 0;
  virtual void alertForMissingClip(const std::shared_ptr<ClipInfo>& clip,
                                   const std::shared_ptr<ProjectInfo>& project) = 0;
  // The window prompts are centred over.
  virtual QWidget* mainWindow() = 0;
};

class VideoGalleryViewController final : public cw::MainGalleryIntf_t, public cw::VideoGalleryIntf_t {
 public:
  using Items_t = std::vector<std::shared_ptr<VideoGalleryItemIntf_t>>;
  using ProjectInfos_t = std::vector<std::shared_ptr<ProjectInfo>>;
  using ClipInfos_t = std::vector<std::shared_ptr<ClipInfo>>;

  // The size of a cell: the picture, its reflection and the title beneath.
  static constexpr int kPictureWidth = 240;
  static constexpr int kPictureHeight = 135;
  static constexpr int kCellWidth = 260;
  static constexpr int kCellHeight = 330;

  // Builds the page and loads the projects (awakeFromNib); observes "RawMovieChanged".
  explicit VideoGalleryViewController(VideoGalleryHostIntf_t* host);
  ~VideoGalleryViewController() override;
  VideoGalleryViewController(const VideoGalleryViewController&) = delete;
  VideoGalleryViewController& operator=(const VideoGalleryViewController&) = delete;

  // ---- cw::MainGalleryIntf_t ----
  QWidget* view() override;
  // Rebuilds the items from the projects folder.
  void loadMovieInfosFromDisk() override;
  ProjectInfos_t getAllProjectInfos() override;
  void getDependentMovieProjectInfos(ProjectInfos_t& projects, ClipInfos_t& clips,
                                     const std::shared_ptr<RawMovieInfo>& info) override;
  // The same for the clip record file.
  void getDependentMovieProjectInfos(ProjectInfos_t& projects, ClipInfos_t& clips, const std::wstring& recordPath);
  // Replaces the items of the projects that use the record; the order stays.
  void refreshItemsContainingRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override;

  // ---- cw::VideoGalleryIntf_t ----
  bool isFirstVideo(MovieInfo* movie) override;
  bool isLastVideo(MovieInfo* movie) override;
  std::optional<std::wstring> projectPathAfter(MovieInfo* movie) override;
  std::optional<std::wstring> projectPathBefore(MovieInfo* movie) override;

  void scrollToGalleryStart();
  const Items_t& galleryItems() const { return mGalleryItems; }
  void setGalleryItems(Items_t items);
  // The create-video note (shown until the first load that finds a project).
  bool createVideoNoteHidden() const;

  // The collection item's buttons.
  void galleryItemMainButtonClicked(const std::shared_ptr<VideoGalleryItemIntf_t>& item);
  void galleryItemEditButtonClicked(const std::shared_ptr<VideoGalleryItemIntf_t>& item);

  // Commands on one project item.
  void playProjectForItem(const VideoGalleryItem& item);
  void editProjectForItem(const VideoGalleryItem& item);
  void exportProjectForItem(const VideoGalleryItem& item);
  void uploadProjectVideoForItem(const VideoGalleryItem& item, SharingServiceType type);
  void renameProjectForItem(const std::shared_ptr<VideoGalleryItem>& item);
  // The rename prompt's answer (none: cancelled).
  void renameProjectForItem(const std::shared_ptr<VideoGalleryItem>& item, const std::optional<std::wstring>& name);
  void deleteProjectForItem(const std::shared_ptr<VideoGalleryItem>& item);
  void promptForMissingClip(VideoGalleryItem& item);
  void createVideo();

  // The item whose cell contains the screen point (y up), edges included.
  std::shared_ptr<VideoGalleryItemIntf_t> videoGalleryItemAtPos(const ak::Point_t& screenPoint) const;
  // The cell of the item at the position, on the screen (y up).
  ak::Rect_t screenFrameForItemAtIndex(size_t index) const;
  // The projects, loaded without media, whose gauges are still the template's.
  ProjectInfos_t getProjectInfosUsingTemplate(const std::wstring& templateFileName);
  // The record file of a changed clip ("RawMovieChanged").
  void rawMovieChanged(const std::optional<std::wstring>& rawMovieInfoPath);

  // The context menu of the item under the screen point: empty for the create item or no
  // item; the caller owns it.
  std::unique_ptr<QMenu> menuForContextClickAt(const ak::Point_t& screenPoint);

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> d;
  VideoGalleryHostIntf_t* mHost;
  Items_t mGalleryItems;
  std::shared_ptr<bool> mAlive;
};

// The deletion of a project's folder: only a folder strictly inside the projects folder,
// reached without a link, is removed. False when it was refused or failed.
namespace app {
bool RemoveProjectFolder(const std::wstring& projectInfoPath, const std::wstring& projectsFolder);
}

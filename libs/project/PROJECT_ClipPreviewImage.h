// An item of the project's clip strip: a picture 75 by 60 points with a title, a unique
// id and whether it can be selected, as the strip's image browser asks of its items. A
// clip's item shows a frame of the clip, its trimmed length and, when a GPS log is linked
// to the clip's record, a badge; the strip also uses a drop hint and an empty filler item.
//
// Drawing a clip's item may decode a movie frame and write the preview file, so the strip
// makes it with initWithClipInfoAsync (the work on the task pool, the result on the main
// run loop). The item itself never changes once made and may be shared between threads.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "AV_Time.h"

namespace cg {
class Image_t;
}
class ClipInfo;
class RawMovieInfo;

class ClipPreviewImage {
 public:
  static constexpr int cWidth = 75;
  static constexpr int cHeight = 60;
  // The representation type every item reports: the picture itself.
  static constexpr char cImageRepresentationType[] = "IKImageBrowserNSImageRepresentationType";

  // What drawing a clip's item needs, taken from the clip on the thread that owns it.
  struct ClipSource_t {
    std::wstring title;
    std::shared_ptr<RawMovieInfo> record;
    // The clip's start in the movie, moved past the broken frames at the movie's start.
    av::Time_t startTime = av::gcTimeZero;
    // The preview file in the project folder; empty when the clip has no file name or no
    // project folder.
    std::wstring previewPath;
    av::Time_t trimmedDuration = av::gcTimeZero;
  };
  static ClipSource_t sourceForClip(ClipInfo& clip);

  // The clip's item, selectable, titled with its record's name. The picture is the preview
  // file when there is one, else the frame drawn 60 high and written to that file, else
  // (logged) the movie's frame at the start, else none.
  static std::shared_ptr<ClipPreviewImage> initWithClipInfo(ClipInfo& clip);
  static std::shared_ptr<ClipPreviewImage> initWithClipSource(const ClipSource_t& source);
  // The same with the drawing on the task pool; `done` runs on the main run loop.
  static void initWithClipInfoAsync(ClipInfo& clip, std::function<void(std::shared_ptr<ClipPreviewImage>)> done);
  // The drop hint: a grey frame around the centred, localised "drag_clips_here".
  static std::shared_ptr<ClipPreviewImage> initDragTargetImage();
  // A transparent item.
  static std::shared_ptr<ClipPreviewImage> initEmptyFillerImage();

  // The font size the drop hint's text is drawn at: from 13 down in steps of 0.5 until the
  // text fits; outside release builds the search stops at 9 and marks the text red.
  struct DragTargetFit_t {
    double fontSize = 13;
    bool tooLong = false;
  };
  static DragTargetFit_t fitDragTargetText(const std::wstring& text, bool isRelease);

  // ---- The image browser's item interface ----
  const std::wstring& imageTitle() const { return mTitle; }
  const std::wstring& imageUID() const { return mUID; }
  std::string imageRepresentationType() const { return cImageRepresentationType; }
  std::shared_ptr<const cg::Image_t> imageRepresentation() const { return mImage; }
  bool isSelectable() const { return mCanBeSelected; }

 private:
  ClipPreviewImage();

  std::shared_ptr<const cg::Image_t> mImage;
  std::wstring mTitle;
  std::wstring mUID;
  bool mCanBeSelected = false;
};

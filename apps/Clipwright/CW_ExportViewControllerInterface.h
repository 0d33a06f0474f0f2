// How the export page is used by its two callers (the editor's export command and the
// upload pages), and what the page asks of the parts around it: the upload page it exports
// for, the page's own views (built over the toolkit elsewhere) and the application.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FND_PropertyList.h"

class ProjectInfo;
class QWidget;
namespace ak {
struct Error_t;
}
namespace av {
struct AudioMix_t;
class MutableComposition_t;
struct VideoComposition_t;
}
namespace cg {
class Image_t;
}
class AppDelegateTermination;

// The keys of a video site's movie restrictions; values that are not numbers count as absent.
inline constexpr char cMovieFileSizeRestriction[] = "Movie File Size Restriction";
inline constexpr char cMovieResolutionRestriction[] = "Movie Resolution Restriction";
inline constexpr char cMovieDurationRestriction[] = "Movie Duration Restriction";
using MovieRestrictions_t = fnd::PlistDictionary_t;

// The movie's URL (a UTF-8 path; empty when there is none) and the error (null on success).
using ExportProjectHandler_t = std::function<void(const std::string& movieUrl, std::shared_ptr<const ak::Error_t>)>;
using PrepareExportHandler_t = std::function<void(const std::string& movieUrl)>;

// What the export page asks of the upload page it exports for.
class ExportUploadPageIntf_t {
 public:
  virtual ~ExportUploadPageIntf_t();
  // The video site's name ("Vimeo").
  virtual std::wstring serviceName() = 0;
  // The wording of one restriction of the site with its limit.
  virtual std::wstring localizedStringForMovieRestrictionKey(const std::string& key, uint64_t value) = 0;
};

// The export page's operations for its callers. Main thread.
class ExportViewControllerInterface {
 public:
  virtual ~ExportViewControllerInterface();
  // An export to the computer: the page asks for a folder when the user starts.
  virtual void exportProject(const std::shared_ptr<ProjectInfo>& project, ExportProjectHandler_t handler) = 0;
  // Fills the page for the project and shows its settings; nothing is written yet.
  virtual void prepareExportForProject(const std::shared_ptr<ProjectInfo>& project, const std::string& folderUrl,
                                       ExportUploadPageIntf_t* uploadViewController,
                                       const MovieRestrictions_t& movieRestrictions,
                                       PrepareExportHandler_t handler) = 0;
  // Starts the export; an empty service name is an export to the computer.
  virtual void startExportWithUploadServiceName(const std::wstring& serviceName, ExportProjectHandler_t handler) = 0;
  // The user has agreed to quit during the running export.
  virtual bool isWaitingForAppTerminate() const = 0;
};

// The export page's views: the settings view (resolution and frame-rate choices, the
// estimates, the start button), the finish view, and the navigation frame with the video's
// thumbnail and name and its progress view. The page tells them what to show; the views
// call the page's actions when the user works them. Main thread.
class ExportPageViewsIntf_t {
 public:
  enum class View_t { settings, progress, finish, other };
  // One cell of a choice matrix, in the matrix's order.
  struct Cell_t {
    long tag = 0;
    std::wstring title;
    std::wstring toolTip;
    bool enabled = true;
    bool on = false;
  };
  // One line of the estimates text; red lines are a video site's limits.
  struct Line_t {
    std::wstring text;
    bool red = false;
  };
  enum class Title_t { exportTitle, startButton, progressTitle, finishTitle, finishAltButton };

  virtual ~ExportPageViewsIntf_t();
  // The page's view (the navigation frame's view) and the window its sheets belong to.
  virtual QWidget* view() = 0;
  virtual void setTitle(Title_t which, const std::wstring& text) = 0;
  virtual void setThumbnail(std::shared_ptr<const cg::Image_t> image) = 0;
  virtual void setVideoName(const std::wstring& name) = 0;
  virtual void setResolutionCells(const std::vector<Cell_t>& cells) = 0;
  virtual void setFrameRateCells(const std::vector<Cell_t>& cells) = 0;
  // Both matrices get one cell width: the larger of their widest cells.
  virtual void equalizeCellWidths() = 0;
  virtual void setSupplementaryInfo(const std::vector<Line_t>& lines) = 0;
  virtual void switchToView(View_t view) = 0;
  virtual View_t currentView() = 0;
  // 0 to 100; negative: indeterminate.
  virtual void setProgress(double value) = 0;
  virtual void setProgressCancelEnabled(bool enabled) = 0;
  // An alert made from the error (its description as message, its other texts as
  // informative text, one button per recovery option), as a sheet on the page's window;
  // `answer` gets the button's code.
  virtual void showErrorSheet(const ak::Error_t& error, std::function<void(long)> answer) = 0;
  // The folder panel as a sheet, allowed to create folders: the chosen folder's path, or
  // nothing when cancelled.
  virtual void chooseFolder(const std::wstring& message, const std::wstring& prompt, const std::wstring& label,
                            const std::wstring& proposedName,
                            std::function<void(const std::optional<std::string>& folder)> answer) = 0;
};

// What the export page asks of the application. Main thread.
class ExportPageHostIntf_t {
 public:
  virtual ~ExportPageHostIntf_t();
  // Pushes the view onto the main window's page stack with the title and shows it.
  virtual void setTopView(QWidget* view, const std::wstring& title) = 0;
  virtual void setAppIsModal(bool modal) = 0;
  // Leaves the page (the page stack's pop).
  virtual void popPage() = 0;
  virtual AppDelegateTermination* termination() = 0;
  // Asks the application to quit again (after the user agreed to quit during an export).
  virtual void requestQuit() = 0;
  // An export starts writing the composition of the project with the video composition and
  // audio mix it is exported with (the export composition debug window shows them while
  // enabled).
  virtual void exportWillStart(const std::wstring& projectName,
                               const std::shared_ptr<const av::MutableComposition_t>& movie,
                               const std::shared_ptr<const av::VideoComposition_t>& videoComposition,
                               const std::shared_ptr<const av::AudioMix_t>& audioMix) {
    (void)projectName;
    (void)movie;
    (void)videoComposition;
    (void)audioMix;
  }
};

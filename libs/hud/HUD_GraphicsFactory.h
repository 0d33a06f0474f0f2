// The one graphics factory of the process, through which the gauge engine makes every
// bitmap, label and font, and the file-name constants of gauges and templates.
#pragma once

#include <memory>
#include <string>

namespace graphics {
class BitmapIntf_t;
class FactoryIntf_t;
}

namespace hud {

inline const std::wstring cWidgetFilenameExtension = L".cwg";
inline const std::wstring cTemplateFilenameExtension = L".cwt";
inline const std::wstring cDefaultTemplateFilename = L"_Default_1_r.cwt";
inline const std::wstring cClassicTemplateFilename = L"Classic.cwt";
inline const std::wstring gcTemplateCustomCategoryName = L"Custom";

// Installs the factory, releasing any installed before. Done once on the main thread
// before other threads start; afterwards the factory is only read.
void InitializeGraphicsFactory(std::shared_ptr<graphics::FactoryIntf_t> factory);
void DestroyGraphicsFactory();
// The installed factory; base::except::Exception_t "InitializeGraphicsFactory() needs to
// be called first." when none is.
graphics::FactoryIntf_t& GraphicsFactory();
// A new bitmap of the installed factory, or none when the factory refuses the size (a frame
// larger than the drawing layer supports, as a damaged gauge file may declare). Throws like
// GraphicsFactory() when no factory is installed.
std::unique_ptr<graphics::BitmapIntf_t> BitmapOfSize(double width, double height);

}  // namespace hud

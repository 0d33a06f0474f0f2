// Storing gauges: writing a gauge file (".cwg") together with the pictures it refers to,
// cloning a gauge into a folder of its own marked by a manifest file and recognising such
// folders, the per-application folders of custom gauges and templates, and the gauge
// designer's names.
#pragma once

#include <string>

namespace hud {
class EditableWidget_t;
}

namespace oly {

// The file in a clone folder whose whole content is the folder's own name.
inline const std::wstring cGaugeManifestFileName = L".manifest";

// Copies every picture of the gauge from its folder to the same relative name in folder
// (creating missing folders) and points the picture components there, then writes the
// gauge's JSON (tab-indented) to folder + "/" + fileName, replacing any file there at once.
// True when every picture copy due succeeded (a missing picture is passed over) and the
// file was written; when a copy fails the file is not written, so a gauge saved there
// before stays whole. A picture name that leaves its folder, or a picture or target
// reached through a link, is not copied and makes the result false. The thumbnail is
// copied beside the file too and written by its file name.
bool WriteWidget(hud::EditableWidget_t& gauge, const std::wstring& folder, const std::wstring& fileName);

// Writes the gauge of `gaugeFile` into a new folder "<name>-<UUID>" in `destination`, as
// "<name>.cwg" (with characters a file name cannot hold replaced by "_"), and marks the
// folder with its manifest. The path of the new gauge file; empty only when writing the
// manifest failed badly. Callers check that the file exists.
std::wstring CloneGauge(const std::wstring& gaugeFile, const std::wstring& destination, const std::wstring& name);

// Whether the folder of the file at `path` holds a manifest naming exactly that folder.
bool IsGaugeFolderTalvexManaged(const std::wstring& path);

// "<application data folder>/Telemetry/Widgets/" and ".../Templates/", normalised, kept
// per application name for the run.
const std::wstring& AppSupportWidgetPath(const std::wstring& applicationName);
const std::wstring& AppSupportTemplatePath(const std::wstring& applicationName);

// "Dialwright" and "Talvex Dialwright".
const std::wstring& DialwrightShortApplicationName();
const std::wstring& DialwrightLongApplicationName();

}  // namespace oly

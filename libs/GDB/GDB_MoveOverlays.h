// Copying the side files of a database's overlays into another folder, with the overlays'
// paths in the database updated through its ordinary operations. Despite the names the
// files are copied: the sources stay where they are.
#pragma once

#include <string>

namespace gdb {

class Database_t;

// Copies the raster-tile file of every overlay that names one into the destination folder
// (up to its last "/"), named after the overlay's key with the file's extension, and
// updates the overlay (journaled). An overlay whose file is already there is skipped. True
// when at least one file was copied; any error ends the loop and is not passed on.
bool MoveJovl(Database_t& database, std::wstring const& destinationFolder);

// Copies the files and images of every KML overlay into destination root + "/" + the
// key's name + "/" and updates the folder path of the overlay and the paths of its ground
// overlays. True when at least one overlay was moved; any error ends the loop and is not
// passed on.
bool MoveKovl(Database_t& database, std::wstring const& destinationRoot);

}  // namespace gdb

// The two path builders every engine file name goes through: the program folder and the data
// folder (with its subfolders) of the engine's frame.
#pragma once

#include <string>
#include <string_view>

// The program folder followed by name.
std::string ProgramFilePath(std::string_view name);
// File `name` of the data folder (subfolder empty) or of one of its subfolders (a name of
// platform/paths/data_folders.h, e.g. platform::kLogsFolderName): where it is under any spelling of
// the folder, else where a new one goes (platform::SubfolderFilePath).
std::string DataFilePath(std::string_view subfolder, std::string_view name);
// A subfolder of the data folder, ending with '/' (platform::SubfolderPath).
std::string DataFolderPath(std::string_view subfolder);
// movrafax.ini in the data folder.
std::string SettingsFilePath();

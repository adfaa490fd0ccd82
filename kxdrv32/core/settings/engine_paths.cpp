/*
 * Builds paths by plain joining, so programFolder and dataFolder must already end with a
 * separator; names in a subfolder go through the platform functions instead, which look after the
 * spelling of the folder.
 */
#include "kxdrv32/core/settings/engine_paths.h"

#include "kxdrv32/core/engine_frame.h"
#include "platform/paths/data_folders.h"

std::string ProgramFilePath(std::string_view name) {
  std::string path = gEngineFrame.programFolder;
  path += name;
  return path;
}

std::string DataFilePath(std::string_view subfolder, std::string_view name) {
  if (subfolder.empty()) return gEngineFrame.dataFolder + std::string(name);
  return platform::SubfolderFilePath(gEngineFrame.dataFolder, subfolder, name);
}

std::string DataFolderPath(std::string_view subfolder) { return platform::SubfolderPath(gEngineFrame.dataFolder, subfolder); }

std::string SettingsFilePath() { return DataFilePath("", "movrafax.ini"); }

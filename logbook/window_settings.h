// The [Report] and [History] keys the log book window reads at creation and writes back at
// closing, and the colour scheme one colour gives its panels.
#pragma once

#include <stdint.h>

#include <string>

#include "logbook/list_font.h"

namespace logbook {

struct TWindowSettings {
  bool runOneTime = true;
  int32_t leftPanelWidth = 209;
  int32_t panelPreviewWidth = 200;
  bool panelPreview = true;
  std::string sepSign = ",";
  std::string quoteSign = "\"";
  int32_t latestViewJournal = 1;
  bool firstLine = true;
  bool runExcel = true;
  bool fullErrorDescription = true;
  bool sendMesToManager = true;
  int32_t records = 10000;
  uint32_t formColor = 3951412;
  std::string font;  // empty: the list's own font
  int32_t hintPauseTime = 600;
  bool showExtData = false;
  bool showSelect = true;
  bool reverseLogBook = false;
  bool showGrid = true;
  bool showToolBar = true;
  bool showStatusBar = true;
  bool clearNewAttr = false;
  int32_t clearNewAttrTime = 2;
  int32_t windowState = 0;  // 0 normal, 1 minimised, 2 maximised
  int32_t height = 580, width = 780;
  int32_t top = -1, left = -1;  // -1: centred on the screen
};

// Reads every key (a key that cannot be read gives its default); the window's size is at least
// 638 by 478 and its place at least 1, 1.
TWindowSettings ReadWindowSettings();
// Writes what the window changes, each key only when it changed: the place and size only for a
// window in its normal state.
void WriteWindowSettings(const TWindowSettings& settings);

// The window's place by the rule: the stored size at least the minimum, the stored place at least
// 1, a place not stored centred on the screen.
void PlaceWindow(const TWindowSettings& settings, int screenWidth, int screenHeight, int& left, int& top, int& width,
                 int& height);

}  // namespace logbook

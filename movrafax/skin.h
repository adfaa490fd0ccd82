// A skin of the main window: a folder of pictures and its kxskin.ini, which places the fax
// machine's picture, keys, lamps, indicators, display labels and number field. This unit reads
// the file into plain values; the face (main_face.h) makes the controls from them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "movrafax/line_helpers.h"

namespace movrafax {

// A picture section: a file and, when Left is given, its place, size and frame count. Frames of a
// key lie side by side; those of the paper top are stacked.
struct TSkinPicture {
  std::string file;  // full path; empty: the section names no file
  bool placed = false;
  int left = 0, top = 0, width = 50, height = 50;
  int glyphs = 1;
};

// A label section: place, size, font colour and weight. A width below 1 keeps the label hidden.
struct TSkinLabel {
  int left = 0, top = 0, width = 200, height = 16;
  std::optional<TRgb> fontColor;
  bool bold = false;
  bool Visible() const { return width >= 1; }
};

struct TSkinBar {
  TSkinPicture picture;
  int step = 4, stepY = 0, quantity = 10;
};

struct TSkin {
  std::string folder;  // with a trailing slash
  bool found = false;  // kxskin.ini was in it
  TRgb background{79, 116, 176};
  std::string faxFile;
  std::string fontName = "Arial";
  int fontSize = 8;
  int scale = 5;
  TSkinPicture handset, faxTop, paper;
  std::map<std::string, TSkinPicture> pictures;  // indicators, keys, lamps, Card
  std::map<std::string, TSkinLabel> labels;      // display, answer-mode and speed-dial labels
  TSkinBar volumeP, volumeM;
  TRgb displayColor{255, 255, 255};
  // Display colours per paper frame: off, middle 1..3.
  TRgb displayOff{255, 255, 255}, displayMid1{255, 255, 255}, displayMid2{255, 255, 255}, displayMid3{255, 255, 255};
  std::optional<TRgb> displayFont;
  TRgb displayFontOff{}, displayFontMid{};
  struct {
    int width = 0, left = 0, top = 0, height = 16, fontSize = 8;
    bool bold = false;
  } editPhone;
  struct {
    int left = 448, top = 32, width = 121, height = 47;
  } oscPanel;
  int faxPaperLeft = 8;
};

// The sections of the indicators, keys and lamps, and of the labels, as the loader reads them.
const std::vector<std::string>& SkinIndicatorSections();
const std::vector<std::string>& SkinKeySections();  // in tag order
const std::vector<std::string>& SkinLampSections();
const std::vector<std::string>& SkinDisplayLabelSections();
const std::vector<std::string>& SkinAnswerLabelSections();

// The folder whose kxskin.ini is used: [History] SkinPath, then Skins/Default/ and Skins/ of the
// data folder, then the skin shipped in the program folder. Empty when none has the file.
std::string FindSkinFolder(const std::string& skinPath, const std::string& dataFolder,
                           const std::string& programFolder);

// Reads the skin of `folder`; a missing file gives the defaults with found == false.
TSkin ReadSkin(const std::string& folder);

// A volume bar's segment count (at most 10) and the level step of each.
int BarSegments(const TSkinBar& bar);
int BarLevelStep(const TSkinBar& bar);
// The lit segments of a bar for a stored volume (0..100).
int BarLevelOfVolume(const TSkinBar& bar, int stored);

}  // namespace movrafax

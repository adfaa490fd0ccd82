/*
 * Finds a folder that holds a skin description and reads it into a TSkin, with a default for what
 * the description omits. FindSkinFolder picks the folder, and ReadSkin walks the fixed section
 * lists through small readers for pictures, labels, colours and bars. File names are appended
 * straight to the folder, so it must end with a separator. The bar functions at the end turn a
 * stored volume into a number of lit segments.
 */
#include "movrafax/skin.h"

#include <algorithm>

#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"

namespace movrafax {

namespace {

constexpr const char* kSkinFile = "kxskin.ini";
constexpr int kMaxBarSegments = 10;

// Left alone decides whether the picture is placed: a section with Width but no Left keeps the
// geometry that TSkinPicture starts with. An empty FileName leaves file empty instead of naming
// the folder itself.
TSkinPicture ReadPicture(const kx::TIniFile& ini, const std::string& folder, const std::string& section) {
  TSkinPicture picture;
  const std::string file = ini.ReadString(section, "FileName", "");
  if (!file.empty()) picture.file = folder + file;
  if (ini.ValueExists(section, "Left")) {
    picture.placed = true;
    picture.left = ini.ReadInteger(section, "Left", 0);
    picture.top = ini.ReadInteger(section, "Top", 0);
    picture.width = ini.ReadInteger(section, "Width", 50);
    picture.height = ini.ReadInteger(section, "Height", 50);
    // At least one glyph, so NumGlyphs=0 or a negative number gives 1.
    picture.glyphs = std::max(1, ini.ReadInteger(section, "NumGlyphs", 1));
  }
  return picture;
}

// The suffix follows the channel letter: "_Off" reads Color_R_Off. Each channel falls back by
// itself, so with a default of 255, 255, 255 and only Color_R=10 stored the result is 10, 255,
// 255.
TRgb ReadRgb(const kx::TIniFile& ini, const std::string& section, const std::string& suffix, TRgb def) {
  return {ini.ReadInteger(section, "Color_R" + suffix, def.r), ini.ReadInteger(section, "Color_G" + suffix, def.g),
          ini.ReadInteger(section, "Color_B" + suffix, def.b)};
}

TSkinLabel ReadLabel(const kx::TIniFile& ini, const std::string& section) {
  TSkinLabel label;
  label.width = ini.ReadInteger(section, "Width", 200);
  label.left = ini.ReadInteger(section, "Left", 0);
  label.top = ini.ReadInteger(section, "Top", 0);
  label.height = ini.ReadInteger(section, "Height", 16);
  // Without FontColor_R the colour stays unset, even if the green or blue key is there; with it, a
  // missing green or blue counts as 0.
  if (ini.ValueExists(section, "FontColor_R"))
    label.fontColor = TRgb{ini.ReadInteger(section, "FontColor_R", 0), ini.ReadInteger(section, "FontColor_G", 0),
                           ini.ReadInteger(section, "FontColor_B", 0)};
  label.bold = ini.ReadBool(section, "Bold", false);
  return label;
}

TSkinBar ReadBar(const kx::TIniFile& ini, const std::string& folder, const std::string& section) {
  TSkinBar bar;
  bar.picture = ReadPicture(ini, folder, section);
  bar.step = ini.ReadInteger(section, "Step", 4);
  bar.stepY = ini.ReadInteger(section, "StepY", 0);
  bar.quantity = ini.ReadInteger(section, "Quantity", 10);
  return bar;
}

// An empty folder is refused first, since the bare file name would be looked up in the current
// directory.
bool HasSkinFile(const std::string& folder) { return !folder.empty() && kx::FileExists(folder + kSkinFile); }

}  // namespace

const std::vector<std::string>& SkinIndicatorSections() {
  static const std::vector<std::string> sections = {"Img_Speed", "Img_Timer", "Img_ECM",   "Img_Fine",
                                                    "Img_Poll",  "Img_Pages", "Img_Lines", "Img_Ring"};
  return sections;
}

const std::vector<std::string>& SkinKeySections() {
  // Built once, on the first call, by the lambda run in place; the returned reference stays valid
  // afterwards, and ReadSkin relies on that when it takes the list's address.
  static const std::vector<std::string> sections = [] {
    std::vector<std::string> keys;
    for (int i = 0; i <= 9; ++i) keys.push_back("Btn_" + std::to_string(i));
    for (const char* name :
         {"Btn_A", "Btn_B", "Btn_C", "Btn_D", "Btn_Start", "Btn_Stop", "Btn_Fine", "Btn_Auto", "Btn_Dial", "Btn_Sep",
          "Btn_W", "Btn_Del", "Btn_Comma", "Btn_Clear", "Btn_Star", "Btn_Pound", "Btn_Flash", "Btn_Tone"})
      keys.push_back(name);
    for (int i = 1; i <= 8; ++i) keys.push_back("Btn_SD" + std::to_string(i));
    for (const char* name : {"Btn_SP", "Btn_Mute", "Btn_SyncReplay", "Btn_Record", "Btn_VolLP", "Btn_VolRP",
                             "Btn_VolLM", "Btn_VolRM", "Btn_aPlay", "Btn_aStop", "Btn_aNext", "Btn_aPrev", "Btn_aLast",
                             "Btn_aFirst", "Handset2"})
      keys.push_back(name);
    return keys;
  }();
  return sections;
}

const std::vector<std::string>& SkinLampSections() {
  static const std::vector<std::string> sections = {"Led_Fine", "Led_Auto",     "Led_Intro",
                                                    "Led_Fax",  "Led_RecVoice", "Led_CID"};
  return sections;
}

const std::vector<std::string>& SkinDisplayLabelSections() {
  static const std::vector<std::string> sections = {"Label_Online", "Label_Speed",     "Label_Pages", "Label_Lines",
                                                    "Label_Line1",  "Label_ECMBlocks", "Label_Line2", "Label_Line3",
                                                    "Label_AllMes", "Label_NewMes",    "Label_CurMes"};
  return sections;
}

const std::vector<std::string>& SkinAnswerLabelSections() {
  static const std::vector<std::string> sections = {"Label_Intro", "Label_Fax", "Label_RecVoice", "Label_CID"};
  return sections;
}

// The first folder with a skin file wins: the given path, then Skins/Default/ and Skins/ of the
// data folder, then the program's default. A given path without a skin file therefore falls
// through to the defaults. An empty result means none was found, and ReadSkin turns that into
// found = false.
std::string FindSkinFolder(const std::string& skinPath, const std::string& dataFolder,
                           const std::string& programFolder) {
  const std::string skins = dataFolder + "Skins/";
  for (const std::string& folder :
       {skinPath.empty() ? std::string() : kx::IncludeTrailingBackslash(skinPath), skins + "Default/", skins,
        programFolder + "Skins/Default/"})
    if (HasSkinFile(folder)) return folder;
  return {};
}

TSkin ReadSkin(const std::string& folder) {
  TSkin skin;
  skin.folder = folder;
  skin.found = HasSkinFile(folder);
  // Without a skin file only folder and found are set, so a caller has to look at found before
  // using the rest.
  if (!skin.found) return skin;
  const kx::TIniFile ini(folder + kSkinFile);
  skin.background = ReadRgb(ini, "Bg_Color", "", {79, 116, 176});
  if (const std::string file = ini.ReadString("Fax", "FileName", ""); !file.empty()) skin.faxFile = folder + file;
  skin.fontName = ini.ReadString("Fax", "FontName", "Arial");
  skin.fontSize = ini.ReadInteger("Fax", "FontSize", 8);
  skin.scale = std::max(1, ini.ReadInteger("Fax", "Scale", 5));
  skin.handset = ReadPicture(ini, folder, "HandSet");
  skin.faxTop = ReadPicture(ini, folder, "Fax_Top");
  skin.paper = ReadPicture(ini, folder, "ErPaper");
  // Only sections present in the file get a map entry, so a missing entry means that the skin has
  // no such element. The handset, fax top and paper above are read in any case.
  for (const auto* list : {&SkinIndicatorSections(), &SkinKeySections(), &SkinLampSections()})
    for (const std::string& section : *list)
      if (ini.SectionExists(section)) skin.pictures[section] = ReadPicture(ini, folder, section);
  if (ini.SectionExists("Card")) skin.pictures["Card"] = ReadPicture(ini, folder, "Card");
  // A copy, because the answer labels and Ed_SD1 to Ed_SD8 are appended and the shared list must
  // stay as it is.
  std::vector<std::string> labels = SkinDisplayLabelSections();
  labels.insert(labels.end(), SkinAnswerLabelSections().begin(), SkinAnswerLabelSections().end());
  for (int i = 1; i <= 8; ++i) labels.push_back("Ed_SD" + std::to_string(i));
  for (const std::string& section : labels)
    if (ini.SectionExists(section)) skin.labels[section] = ReadLabel(ini, section);
  skin.volumeP = ReadBar(ini, folder, "LedVolP");
  skin.volumeM = ReadBar(ini, folder, "LedVolM");
  skin.displayColor = ReadRgb(ini, "DisplayColor", "", {255, 255, 255});
  // The variants fall back to displayColor channel by channel, so it has to be read before them.
  // With a display colour of 10, 20, 30 and only Color_R_Off=0 stored, the off colour is 0, 20,
  // 30.
  skin.displayOff = ReadRgb(ini, "DisplayColor", "_Off", skin.displayColor);
  skin.displayMid1 = ReadRgb(ini, "DisplayColor", "_Mid1", skin.displayColor);
  skin.displayMid2 = ReadRgb(ini, "DisplayColor", "_Mid2", skin.displayColor);
  skin.displayMid3 = ReadRgb(ini, "DisplayColor", "_Mid3", skin.displayColor);
  // Stays unset without Color_R, so a caller can tell that the skin names no font colour; the off
  // and middle colours below then start from black.
  if (ini.ValueExists("Ed_DFontColor", "Color_R")) skin.displayFont = ReadRgb(ini, "Ed_DFontColor", "", {0, 0, 0});
  const TRgb font = skin.displayFont.value_or(TRgb{0, 0, 0});
  skin.displayFontOff = ReadRgb(ini, "Ed_DFontColor", "_Off", font);
  skin.displayFontMid = ReadRgb(ini, "Ed_DFontColor", "_Mid", font);
  skin.editPhone.width = ini.ReadInteger("Edit_Phone", "Width", 0);
  skin.editPhone.left = ini.ReadInteger("Edit_Phone", "Left", 0);
  skin.editPhone.top = ini.ReadInteger("Edit_Phone", "Top", 0);
  skin.editPhone.height = ini.ReadInteger("Edit_Phone", "Height", 16);
  skin.editPhone.bold = ini.ReadBool("Edit_Phone", "Bold", false);
  skin.editPhone.fontSize = ini.ReadInteger("Edit_Phone", "FontSize", 8);
  skin.oscPanel.left = ini.ReadInteger("OscPanel", "Left", 448);
  skin.oscPanel.top = ini.ReadInteger("OscPanel", "Top", 32);
  skin.oscPanel.width = ini.ReadInteger("OscPanel", "Width", 121);
  skin.oscPanel.height = ini.ReadInteger("OscPanel", "Height", 47);
  skin.faxPaperLeft = ini.ReadInteger("FaxPaper", "Left", 8);
  return skin;
}

// A Quantity of 25 gives 10 segments, and -3 gives 0.
int BarSegments(const TSkinBar& bar) { return std::clamp(bar.quantity, 0, kMaxBarSegments); }

// The share of a 0 to 100 volume that one segment stands for, rounded down: 10 segments give 10, 3
// give 33. Zero segments give 100, which keeps the division here and the one in BarLevelOfVolume
// away from zero.
int BarLevelStep(const TSkinBar& bar) {
  const int segments = BarSegments(bar);
  return segments > 0 ? 100 / segments : 100;
}

// With 3 segments the step is 33, so a stored 50 lights 1 and 100 lights 3. The clamp covers
// values out of range, such as 120 with 10 segments (12 becomes 10), and a bar without segments,
// where 100 / 100 would give 1.
int BarLevelOfVolume(const TSkinBar& bar, int stored) {
  return std::clamp(stored / BarLevelStep(bar), 0, BarSegments(bar));
}

}  // namespace movrafax

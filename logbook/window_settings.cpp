/*
 * Loads the log book window's options from the main ini, writes part of them back and works out
 * where the window goes on screen. The three functions share nothing but a TWindowSettings value.
 * It is filled by ReadWindowSettings, may be changed by the window, and then goes to PlaceWindow
 * or WriteWindowSettings. The height and width minimums are applied both on reading and on
 * placing, so a value set in between is held to them too.
 */
#include "logbook/window_settings.h"

#include <algorithm>

#include "client/common/main_ini.h"

namespace logbook {

namespace {

constexpr int32_t kMinHeight = 478;
constexpr int32_t kMinWidth = 638;

// Keeps one UTF-8 character rather than one byte: bytes of the form 10xxxxxx continue the
// character before them. The bytes C2 AB 3B give C2 AB, and "; " gives ";". Empty text stays
// empty, so an empty sign in the ini is not replaced here.
std::string FirstCharacter(const std::string& text) {
  if (text.empty()) return text;
  size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
  return text.substr(0, length);
}

}  // namespace

TWindowSettings ReadWindowSettings() {
  using kx::ReadIniBool;
  using kx::ReadIniInteger;
  using kx::ReadIniString;
  TWindowSettings s;
  s.runOneTime = ReadIniBool("Report", "RunOneTime", true);
  s.leftPanelWidth = ReadIniInteger("Report", "LeftPanelWidth", 209);
  s.panelPreviewWidth = ReadIniInteger("Report", "PanelPrewievWidth", 200);
  s.panelPreview = ReadIniBool("Report", "PanelPrewiev", true);
  s.sepSign = FirstCharacter(ReadIniString("Report", "SepSign", ","));
  s.quoteSign = FirstCharacter(ReadIniString("Report", "QuoteSign", "\""));
  s.latestViewJournal = ReadIniInteger("Report", "LatestViewJournal", 1);
  s.firstLine = ReadIniBool("Report", "FirstLine", true);
  s.runExcel = ReadIniBool("Report", "RunExcel", true);
  s.fullErrorDescription = ReadIniBool("Report", "FullErrorDescription", true);
  s.sendMesToManager = ReadIniBool("Report", "SendMesToManager", true);
  s.records = ReadIniInteger("Report", "Records", 10000);
  s.formColor = static_cast<uint32_t>(ReadIniInteger("History", "FormColor", 3951412));
  s.font = ReadIniString("Report", "Font", "");
  s.hintPauseTime = ReadIniInteger("History", "HintPauseTime", 600);
  s.showExtData = ReadIniBool("Report", "ShowExtData", false);
  s.showSelect = ReadIniBool("Report", "ShowSelect", true);
  s.reverseLogBook = ReadIniBool("Report", "ReverseLogBook", false);
  s.showGrid = ReadIniBool("Report", "ShowGrid", true);
  s.showToolBar = ReadIniBool("Report", "ShowToolBar", true);
  s.showStatusBar = ReadIniBool("Report", "ShowStatusBar", true);
  s.clearNewAttr = ReadIniBool("Report", "ClearNewAttr", false);
  s.clearNewAttrTime = ReadIniInteger("Report", "ClearNewAttrTime", 2);
  s.windowState = ReadIniInteger("Report", "WindowState", 0);
  s.height = std::max(kMinHeight, ReadIniInteger("Report", "JournalWindowHeight", 580));
  s.width = std::max(kMinWidth, ReadIniInteger("Report", "JournalWindowWidth", 780));
  // -1 stands for no stored place; PlaceWindow centres on any negative value.
  s.top = ReadIniInteger("Report", "JournalWindowTop", -1);
  s.left = ReadIniInteger("Report", "JournalWindowLeft", -1);
  return s;
}

void WriteWindowSettings(const TWindowSettings& s) {
  using kx::WriteIniBoolIfChanged;
  using kx::WriteIniIntIfChanged;
  WriteIniIntIfChanged("Report", "WindowState", s.windowState);
  // A maximised or minimised window leaves the four keys alone, so the ini keeps the last normal
  // place and size.
  if (s.windowState == 0) {
    WriteIniIntIfChanged("Report", "JournalWindowTop", s.top);
    WriteIniIntIfChanged("Report", "JournalWindowLeft", s.left);
    WriteIniIntIfChanged("Report", "JournalWindowWidth", s.width);
    WriteIniIntIfChanged("Report", "JournalWindowHeight", s.height);
  }
  WriteIniBoolIfChanged("Report", "ShowExtData", s.showExtData);
  WriteIniBoolIfChanged("Report", "ShowSelect", s.showSelect);
  WriteIniBoolIfChanged("Report", "ReverseLogBook", s.reverseLogBook);
  WriteIniBoolIfChanged("Report", "ShowGrid", s.showGrid);
  WriteIniBoolIfChanged("Report", "ShowToolBar", s.showToolBar);
  WriteIniBoolIfChanged("Report", "ShowStatusBar", s.showStatusBar);
  WriteIniIntIfChanged("Report", "LatestViewJournal", s.latestViewJournal);
  // An empty font writes nothing, so a font already stored in the ini stays there.
  if (!s.font.empty()) kx::WriteIniStringIfChanged("Report", "Font", s.font);
  WriteIniIntIfChanged("Report", "LeftPanelWidth", s.leftPanelWidth);
  WriteIniBoolIfChanged("Report", "PanelPrewiev", s.panelPreview);
  WriteIniIntIfChanged("Report", "PanelPrewievWidth", s.panelPreviewWidth);
  WriteIniBoolIfChanged("Report", "ClearNewAttr", s.clearNewAttr);
  WriteIniIntIfChanged("Report", "ClearNewAttrTime", s.clearNewAttrTime);
}

void PlaceWindow(const TWindowSettings& s, int screenWidth, int screenHeight, int& left, int& top, int& width,
                 int& height) {
  // The size comes first because centring uses it: 780 by 580 on a 1920 by 1080 screen gives left
  // 570 and top 250.
  width = std::max(kMinWidth, s.width);
  height = std::max(kMinHeight, s.height);
  top = s.top < 0 ? (screenHeight - height) / 2 : s.top;
  left = s.left < 0 ? (screenWidth - width) / 2 : s.left;
  // Centring on a screen smaller than the window gives a negative place: height 700 on 600 gives
  // -50, which becomes 1. A stored 0 also becomes 1.
  top = std::max(1, top);
  left = std::max(1, left);
}

}  // namespace logbook

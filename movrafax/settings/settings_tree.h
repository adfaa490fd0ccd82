// The settings tree: its nodes as the user sees them, the page each one shows and the page
// captions, the path of node texts joined by " — ". The stand-alone mode node of "Модем" is there
// only for a modem with its own clock (chip 70) or with its own message memory.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace movrafax {

struct TSettingsNode {
  int level = 1;        // 1 = a top group
  std::string text;     // from the language file
  std::string page;     // object name of the page; empty for a group
  std::string caption;  // the page's header: the node path joined by " — "
};

inline constexpr const char* kCaptionJoint = " — ";

// `standAlone`: the modem has a stand-alone mode; `clockModem`: it is the modem with its own clock
// (page shMdm3), else the memory modem (shMdm4).
std::vector<TSettingsNode> BuildSettingsTree(bool standAlone, bool clockModem);

class TSettingsPage;
// The pages that own their values, made for the dialog's page stack.
std::vector<TSettingsPage*> CreateSettingsPages(::QWidget* parent);

// Every page of the full dialog, in tree order, each once.
std::vector<std::string> SettingsPageNames();

}  // namespace movrafax

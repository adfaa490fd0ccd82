// Names the main window and the settings dialog show (keys, answer parts, ring types) and the
// numbered warning tips the user may switch off ([Tips] HideTips<n>, the answer kept in LastRes<n>).
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

class QWidget;

namespace movrafax {

std::string WT_KeyName(int virtualKey);
std::string WT_AnswerPartName(int part);
std::string WT_RingTypeName(int type);
// `text` and the question whether the mode stays on (after a restart when the engine starts with
// the session).
std::string WT_StayQuestion(const std::string& text);
// The tip's text; empty for an unknown tip.
std::string WT_TipText(int tip, int a = 0, int b = 0);
// Shows tip `tip` centred on `form` (the screen without one) and returns the box's answer: 7 No,
// 2 Cancel, 6 Yes. A tip the user hid returns its last answer and shows and plays nothing.
int WT_ShowTip(int tip, int a = 0, int b = 0, QWidget* form = nullptr);
// Tip 2 while automatic answering is on, else 7.
int WT_AskKeepAutoReceive(QWidget* form);
// A "<data>*.lng" file exists.
bool WT_HasLanguageFiles();

// The tip box and the sound it plays; tests put recorders here.
struct TTipHooks {
  std::function<int32_t(int32_t tip, int32_t x, int32_t y, const std::string& text)> box;
  std::function<void(int sound)> sound;
};
extern TTipHooks TipHooks;

}  // namespace movrafax

// The captions of a window's commands in the program's language, from one table per window.
#pragma once

#include <QAction>
#include <QString>

#include <span>

#include "client/common/lang_qt.h"

namespace kx {

struct TActionText {
  QAction* action;
  const char* def;
  const char* key;
  int section;
  const char* hintDef;  // nullptr: the caption is the hint
  const char* hintKey;
  int hintSection;
  bool dialog;  // the command opens a dialog: "..." after its caption
};

// Hints are "short|long": the caption is the tool tip, the hint the status bar's text.
inline void ApplyActionTexts(std::span<const TActionText> texts) {
  for (const TActionText& t : texts) {
    const QString caption = LangText(t.def, t.key, t.section);
    t.action->setText(t.dialog ? caption + "..." : caption);
    t.action->setToolTip(caption);
    t.action->setStatusTip(t.hintKey ? LangText(t.hintDef, t.hintKey, t.hintSection) : caption);
  }
}

}  // namespace kx

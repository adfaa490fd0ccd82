// The engine's own texts: line states, menu items, error boxes and the header-line templates.
// Built-in Russian texts, replaced from the language file the user chose. A set of texts is
// published whole, so a reader on another thread never sees a text half replaced.
#pragma once

#include <array>
#include <memory>
#include <string>

enum EngineTextId : int {
  MSG_HOOK, MSG_PREP, MSG_BUSY, MSG_NO_ANSWER, MSG_NO_DIALTONE, MSG_DIALING, MSG_WAITCON,
  MSG_WAITRING, MSG_STRANSMIT, MSG_TRANSMIT, MSG_RECEIVE, MSG_RFET, MSG_ERRDISCON, MSG_NOCONNECT,
  MSG_PREPPAGE, MSG_HANDSEND, MSG_HANDRECEIVE, MSG_CORRECTION, MSG_RECORDING, MSG_IsOnLine,
  ErrorTimer, ErrorMem, ErrorOpenFile, ErrorComBusyOrAbsent, ErrorComBusy, ErrorComBusy1,
  ErrorComAbsent, ErrorDrv, WarningExit, Msg_restart,
  MSG_EXIT, MSG_OPEN, MSG_SEND, MSG_SRECEIVE, MSG_ONLINE, MSG_OFFLINE, MSG_VISIBLE, MSG_HELP,
  MSG_STATUS, MSG_BW, MSG_COLOR, MSG_CLEARON, MSG_CLEAROFF, MSG_CORRECTON, MSG_CORRECTOFF,
  MSG_SCROLLON, MSG_SCROLLOFF, MSG_MASH, MSG_DEBUGOPEN, MSG_DEBUGCLOSE, MSG_ADDINFO, MSG_PLAYWAV,
  MSG_PLAYWAVSTOP, MSG_PLAYDIRECT, MSG_PLAYQUALITY, MSG_RECWAV, MSG_RECWAVSTOP, MSG_RECDIRECT,
  MSG_RECQUALITY, MSG_Unknown, MSG_AutoAnswer, MSG_Start, MSG_Answer, MSG_Stop, MSG_I, MSG_O,
  MSG_W,
  Titl1, Titl2,
  MovraFaxHelp, cApplication1, cApplication2, cApplication3, cApplication4, cApplication5,
  kEngineTextCount
};

struct EngineTexts {
  std::array<std::string, kEngineTextCount> text;
};

// The texts in force (never null).
std::shared_ptr<const EngineTexts> CurrentEngineTexts();
// One text in force.
std::string EngineText(EngineTextId id);
// The built-in texts.
const EngineTexts& BuiltInEngineTexts();

// Where a text stands in the language file, and its built-in text.
struct EngineTextKey {
  const char* section;
  const char* key;
  const char* builtIn;
};
EngineTextKey EngineTextKeyOf(EngineTextId id);

// Reads User/Language and loads the language's texts. Called at start-up before the windows are
// made and when a line thread or the voice code re-reads the settings.
void LoadLanguage();
// True while the built-in texts are the language chosen.
bool RussianTextsChosen();
// Back to the built-in texts and no language loaded (tests).
void ResetEngineTexts();

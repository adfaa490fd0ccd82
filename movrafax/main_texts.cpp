/*
 * Turns key codes, answer parts, ring types and tip numbers into texts for display, mostly looked
 * up in the language tables by key, and puts up the numbered tips. A number without a text gives
 * an empty string. For a tip, WT_ShowTip first looks for a hidden tip's stored answer, then gets
 * the text from WT_TipText, plays the sound and opens the box. Sound and box are called through
 * the global TipHooks, so replacing a member there affects later tips throughout the program.
 */
#include "movrafax/main_texts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <filesystem>

#include "client/common/event_sounds.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/text_utils.h"
#include "movrafax/state_records.h"

namespace movrafax {

using kx::lsCommon;
using kx::lsMovraFax;

namespace {

// Where a test answers the message boxes for the user, it answers the tip box too.
int32_t ShowTipBox(int32_t tip, int32_t x, int32_t y, const std::string& text) {
  // The setter hands back the double it replaces, so the current one is read by taking it out and
  // putting it straight back. Without the second call the test's answers would be lost to later
  // boxes.
  kx::TMessageBoxDouble answering = kx::SetMessageBoxDouble({});
  kx::SetMessageBoxDouble(answering);
  if (!answering) return kx::CallShowWarningTipEx(tip, x, y, text);
  const int result = answering({"", text, kx::mdConfirmation, {{6, "Yes"}, {7, "No"}, {2, "Cancel"}}});
  // Only Cancel (2) and Yes (6) pass unchanged; anything else counts as No, so an answer of 1
  // becomes 7.
  return result == 2 || result == 6 ? result : 7;
}

}  // namespace

// Either member may be emptied: WT_ShowTip then skips the sound, or answers No without a box.
TTipHooks TipHooks{ShowTipBox, kx::PlayEventSound};

namespace {

constexpr int kTipSound = 7;
constexpr int kAnswerNo = 7;
constexpr size_t kTipChars = 255;

}  // namespace

std::string WT_KeyName(int key) {
  switch (key) {
    case 8: return "BackSpace";
    case 9: return "Tab";
    case 16: return "Shift";
    case 17: return "Ctrl";
    case 18: return "Alt";
    case 27: return "Esc";
    case 32: return "Space";
    case 33: return "PageUp";
    case 34: return "PageDown";
    case 35: return "End";
    case 36: return "Home";
    case 45: return "Insert";
    case 46: return "Delete";
    case 106: return "[*]";
    case 107: return "[+]";
    case 109: return "[-]";
    case 110: return "[.]";
    case 111: return "[/]";
    case 144: return "NumLock";
    case 145: return "ScrollLock";
    default: break;
  }
  // Codes of digits and Latin capitals equal their characters, so 65 gives "A".
  if (key >= 48 && key <= 90) return std::string(1, static_cast<char>(key));
  // Number pad digits are set in brackets to tell them from the main row: 100 gives "[4]", while
  // 52 gives "4".
  if (key >= 96 && key <= 105) return "[" + std::to_string(key - 96) + "]";
  // 112 gives "F1" and 123 gives "F12".
  if (key >= 112 && key <= 123) return "F" + std::to_string(key - 111);
  return "";
}

// Parts come in two numberings, 2 to 5 and 100 to 103, which share their names; 3 and 101 are both
// the fax.
std::string WT_AnswerPartName(int part) {
  switch (part) {
    case 2: case 100: return kx::GetLangConst("Реплика", "clbIntro", lsMovraFax);
    case 3: case 101: return kx::GetLangConst("Факс", "cFax", lsCommon);
    case 4: case 102: return kx::GetLangConst("Запись", "cpdRecord", lsMovraFax);
    case 5: case 103: return kx::GetLangConst("АОН", "cAON", lsCommon);
    default: return "";
  }
}

std::string WT_RingTypeName(int type) {
  switch (type) {
    case 0: return kx::GetLangConst("Не определен", "cpdRingMode0", lsMovraFax);
    case 1: return kx::GetLangConst("Тип 1 (A)", "cpdRingMode1_1", lsMovraFax);
    case 2: return kx::GetLangConst("Тип 2 (B)", "cpdRingMode1_2", lsMovraFax);
    case 3: return kx::GetLangConst("Тип 3 (C)", "cpdRingMode1_3", lsMovraFax);
    case 4: return kx::GetLangConst("Тип 4 (D)", "cpdRingMode1_4", lsMovraFax);
    default: return "";
  }
}

// The caller's text should be a complete sentence, since the question follows after one blank.
// AutoRun is read on each call, so a changed setting shows in the next question.
std::string WT_StayQuestion(const std::string& text) {
  if (kx::ReadIniBool("User", "AutoRun", false))
    return text + " " +
           kx::GetLangConst("Этот режим останется активным и после перезагрузки Windows. Оставить режим активным?", "cStay", lsMovraFax);
  return text + " " + kx::GetLangConst("Оставить этот режим активным?", "cStay2", lsMovraFax);
}

// Only tip 101 uses a and b; the others ignore them.
std::string WT_TipText(int tip, int a, int b) {
  switch (tip) {
    case 1:
      return kx::GetLangConst("Вы поместили запись в расписание, но режим рассылки не активен. Включить рассылку?", "mesTip1", lsMovraFax);
    case 2: return WT_StayQuestion(kx::GetLangConst("Режим автоматического приема остался включенным.", "cStayAutoRecieve", lsMovraFax));
    case 3: return WT_StayQuestion(kx::GetLangConst("Режим рассылки по расписанию остался включенным.", "cStayRass", lsMovraFax));
    case 100:
      return kx::GetLangConst("Перед началом работы необходимо указать модем, с которым будет работать программа, и определить "
                              "его систему голосовых команд. Если у Вас в системе установлен только один модем, то программа "
                              "сделает это автоматически.", "mesTip100", lsMovraFax);
    case 101:
      // The numbers fill the two %s in order: a is the line just named in the text, b the one it
      // clashes with.
      return kx::ReplacePercentS(kx::GetLangConst(
                                     "Модем, назначенный для линии %s, совпадает с модемом, назначенным для линии %s. Возможен конфликт при работе по этим линиям.", "mesSameModem", lsMovraFax),
                                 {std::to_string(a), std::to_string(b)});
    case 102:
      // The tab's name is put together from its own translated texts, so the tip does not carry a
      // second translation of it.
      return kx::ReplacePercentS(kx::GetLangConst("Режим автоматического ответа на звонок включен. Настроить число звонков для "
                                      "ответа можно на вкладке \"%s\".", "mesAutoOn", lsMovraFax),
                                 {kx::GetLangConst("Прием", "cReceive", lsMovraFax) + " — " + kx::GetLangConst("Автоматический", "cPageRec1", lsMovraFax)});
    case 103:
      return kx::GetLangConst("Режим регистрации звонков - это специальный режим работы программы, который может работать не со "
                  "всеми модемами и не на любой телефонной линии.", "mesTip103a", lsMovraFax) +
             " " +
             kx::GetLangConst("Его настройка доступна только достаточно квалифицированным пользователям. Пожалуйста, внимательно "
                  "ознакомьтесь с разделом Справки \"Дополнительные голосовые возможности - Автоматическая регистрация "
                  "телефонных разговоров\", прежде чем включать этот режим.", "mesTip103b", lsMovraFax);
    case 104:
      return kx::GetLangConst("Сейчас должен открыться шаблон письма в окне Вашего почтового клиента по умолчанию вместе в "
                  "вложенным файлом протокола, в которое Вам надо будет только вставить необходимые пояснения.", "mesTip104a", lsMovraFax) +
             " " +
             kx::ReplacePercentS(
                 kx::GetLangConst("Если окно почтового клиента не открывается, или файл не вложен в письмо, это означает, что Вы "
                      "не произвели настройку, описанную в разделе Справки \"Другие функции - Настройка Microsoft "
                      "Outlook, Outlook Express и The Bat! для совместной работы с %s\".", "mesTip104b", lsMovraFax),
                 {"MovraFax"}) +
             " " +
             kx::GetLangConst("В любом случае, Вы можете выслать нам электронное письмо с протоколом и пояснениями к нему вручную. "
                  "Пожалуйста, отсылайте протокол как вложенный файл, а не вставляйте его текст в тело письма.", "mesTip104c", lsMovraFax);
    default: return "";
  }
}

int WT_ShowTip(int tip, int a, int b, QWidget* form) {
  const std::string n = std::to_string(tip);
  // A hidden tip 2 is looked up as HideTips2 and LastRes2. If no answer was stored the result is
  // 1, which is none of the box's usual answers, so callers need a default branch for it.
  if (kx::ReadIniBool("Tips", "HideTips" + n, false)) return kx::ReadIniInteger("Tips", "LastRes" + n, 1);
  const std::string text = CutText(WT_TipText(tip, a, b), kTipChars);
  // Stays at 0, 0 when there is neither a form nor a screen.
  QPoint centre;
  if (form) {
    // geometry() is relative to a parent widget, so the form should be a top-level window for this
    // to be a point on the screen.
    centre = form->geometry().center();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    centre = screen->geometry().center();
  }
  // The sound comes before the box, which returns only with the answer.
  if (TipHooks.sound) TipHooks.sound(kTipSound);
  return TipHooks.box ? TipHooks.box(tip, centre.x(), centre.y(), text) : kAnswerNo;
}

// Uses the same tip as the close of the main window, so an answer stored for the hidden tip holds
// for both.
int WT_AskKeepAutoReceive(QWidget* form) { return CurrentLineBlock.AutoReceive ? WT_ShowTip(2, 0, 0, form) : kAnswerNo; }

bool WT_HasLanguageFiles() {
  std::error_code error;
  // A folder that cannot be opened sets the error code and leaves nothing to loop over, so the
  // result is false. Subfolders are not searched. The extension is compared in lower case, so
  // "A.LNG" counts as well.
  for (const auto& entry : std::filesystem::directory_iterator(kx::DataPath, error))
    if (kx::LowerAscii(entry.path().extension().string()) == ".lng") return true;
  return false;
}

}  // namespace movrafax

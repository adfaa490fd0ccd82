// Tfm1's texts: the captions and hints of its actions, menus and buttons, and the column
// captions of the lists, from the language in use; set at start and on a language change.
#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include "client/common/lang_qt.h"
#include "client/common/text_utils.h"
#include "phonedesk/main_form.h"
#include "phonedesk/record_list_model.h"

namespace phonedesk {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsManager;
using kx::lsMovraFax;
using kx::lsPhoneBook;
using kx::lsScriptEd;

namespace {

// One action's caption and hint ("short|long": the tool tip and the status bar's text); a
// caption that opens a dialog gets "...".
struct TActionText {
  // A pointer to member, so this constant table names no particular window; SetWindowTexts
  // resolves it against its own object with this->*t.action.
  QAction* Tfm1::*action;
  const char* def;
  const char* key;
  int section;
  // Null together with hintKey where an action has no hint of its own; SetWindowTexts tests only
  // hintKey and then uses the caption as the hint.
  const char* hintDef;
  const char* hintKey;
  // Kept apart from section because the two texts may come from different places: F_open takes its
  // caption from lsCommon and its hint from lsPhoneBook. It is not read when hintKey is null.
  int hintSection;
  bool dialog;
};

// An action missing here gets no text from the loop in SetWindowTexts. One key may serve several
// rows, as "cNutel" does for N11 and N11b, so that both show the same caption.
const TActionText kActionTexts[] = {
    {&Tfm1::F_new, "Создать новый", "cJNew", lsCommon, nullptr, nullptr, 0, false},
    {&Tfm1::F_open, "Открыть", "cOpen", lsCommon, "Открыть справочник", "cOpenspr", lsPhoneBook, true},
    {&Tfm1::F_pass, "Пароль", "cPasprL1Capt", lsPhoneBook, "Пароль|Установить/снять пароль", "cSetpass", lsPhoneBook, true},
    {&Tfm1::F_saveAs, "Переименовать", "cRename", lsCommon, nullptr, nullptr, 0, false},
    {&Tfm1::F_exp, "Экспорт", "cExport", lsLogBook, "Экспорт|Экспорт текущего справочника в текстовый файл", "cExph",
     lsPhoneBook, true},
    {&Tfm1::F_imp, "Импорт", "cIm_fldCapt", lsPhoneBook, "Импорт|Импорт текстового файла в справочник", "cImpH",
     lsPhoneBook, true},
    {&Tfm1::F_close, "Выход", "cExit", lsCommon, "Выход из программы", "cExitHint", lsCommon, false},
    {&Tfm1::E_new, "Добавить", "cpdAdd", lsMovraFax, "Добавить|Добавить новую запись", "cAbaddH", lsPhoneBook, true},
    {&Tfm1::E_edit, "Редактировать", "cEdit1", lsCommon, "Редактировать|Редактировать запись", "cAbeditH", lsPhoneBook,
     true},
    {&Tfm1::E_cut, "Вырезать", "AcCutCaption", lsScriptEd, "Вырезать|Вырезать отмеченные записи", "cCutH", lsPhoneBook,
     false},
    {&Tfm1::E_copy, "Копировать", "cCopy", lsCommon, "Копировать|Копировать отмеченные записи", "cCopyH", lsPhoneBook,
     false},
    {&Tfm1::E_ins, "Вставить", "AcPasteCaption", lsScriptEd, "Вставить|Вставить записи в текущий справочник", "cInsH",
     lsPhoneBook, false},
    {&Tfm1::E_del, "Удалить", "cDelete", lsCommon, "Удалить|Удалить отмеченные записи", "cDelH", lsPhoneBook, false},
    {&Tfm1::s_find, "Найти", "cSearch", lsCommon, "Найти|Найти запись", "cAbfindH", lsPhoneBook, true},
    {&Tfm1::sr_find, "Повторный поиск", "cFindAgain", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::F_del, "Удалить справочник", "cDelfile", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::F_ImpMSo, "Импортировать в справочник Movrafax", "cImp_MsO_fv", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::tree, "Дерево", "cTree", lsCommon, "Показать дерево", "cTreeH", lsPhoneBook, false},
    {&Tfm1::getfax, "Номер факса", "cgetfax", lsPhoneBook, "Передача по факсимильному номеру абонента", "cgetfaxH",
     lsPhoneBook, false},
    {&Tfm1::gettel, "Номер телефона", "cgettel", lsPhoneBook, "Передача по голосовому номеру абонента", "cgettelH",
     lsPhoneBook, false},
    {&Tfm1::A_about, "О программе", "cAbout", lsCommon, nullptr, nullptr, 0, true},
    {&Tfm1::A_help, "Справка", "cHelp", lsCommon, nullptr, nullptr, 0, false},
    {&Tfm1::A_contens, "Содержание", "cContext", lsCommon, nullptr, nullptr, 0, false},
    {&Tfm1::E_vall, "Выделить всех", "cSelall", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::E_vdel, "Снять выделение", "cVdel", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::E_vinvert, "Инвертировать выделение", "cVinv", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::E_numb, "Набрать номер", "cNumb", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::F_setpar, "Настройка", "cSetup", lsCommon, "Настройка|Настройка параметров", "hintSetup", lsMovraFax, true},
    {&Tfm1::N6, "Сетка", "cGrid", lsCommon, nullptr, nullptr, 0, false},
    {&Tfm1::N36, "Панель кнопок", "cShowToolBar", lsCommon, nullptr, nullptr, 0, false},
    {&Tfm1::N37, "Строка состояния", "cShowStatusBar", lsCommon, nullptr, nullptr, 0, false},
    {&Tfm1::Inf, "Дополнительные данные", "cAddData", lsLogBook, nullptr, nullptr, 0, false},
    {&Tfm1::V_vid, "Два справочника", "cTwospr", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::N11, "Набрать номер телефона", "cNutel", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::N12, "Набрать номер факса", "cNufax", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::N11b, "Набрать номер телефона", "cNutel", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::N12b, "Набрать номер факса", "cNufax", lsPhoneBook, nullptr, nullptr, 0, false},
    {&Tfm1::N22, "Переместить", "cMove", lsCommon, nullptr, nullptr, 0, false},
    {&Tfm1::N23, "Копировать", "cCopy", lsCommon, nullptr, nullptr, 0, false},
    {&Tfm1::N24, "Отмена", "cCancel", lsCommon, nullptr, nullptr, 0, false},
};

}  // namespace

// Can run repeatedly, since each text is set anew from the language in use. The order matters: the
// action texts come first because some buttons below copy theirs from the actions, and the column
// captions are in place before the lists are laid out and reset.
void Tfm1::SetWindowTexts() {
  // Eleven entries by position: a blank one, six with captions, then four empty ones. A new
  // caption has to keep the others in their places.
  ColumnCaptions = {"   ",
                    kx::GetLangConst("Титул", "cTit", lsPhoneBook),
                    kx::GetLangConst("Имя", "cName", lsPhoneBook),
                    kx::GetLangConst("Организация", "cCompany", lsCommon),
                    kx::GetLangConst("Факс", "cFax", lsCommon),
                    kx::GetLangConst("Телефон", "cPhone", lsCommon),
                    kx::GetLangConst("Примечание", "cComment", lsCommon),
                    "", "", "", ""};
  for (const TActionText& t : kActionTexts) {
    QAction* action = this->*t.action;
    // Kept unescaped, because it may also serve as the hint below.
    const std::string caption = kx::GetLangConst(t.def, t.key, t.section);
    // Qt reads a single ampersand in an action's text as the mark of a shortcut letter, hence the
    // escaping. The dots are added here only, so F_open shows "Открыть..." while no tool tip gains
    // them.
    action->setText(QString::fromStdString(kx::EscapeAmpersand(caption) + (t.dialog ? "..." : "")));
    const std::string hint = t.hintKey ? kx::GetLangConst(t.hintDef, t.hintKey, t.hintSection) : caption;
    // "Найти|Найти запись" is split into the tool tip "Найти" and the status text "Найти запись".
    const size_t bar = hint.find('|');
    // Without a bar the position is npos and substr returns the whole hint, so this line needs no
    // case of its own.
    action->setToolTip(QString::fromStdString(hint.substr(0, bar)));
    // A hint without a bar goes to the status bar whole; otherwise the text starts one past the
    // bar, so the bar itself is never shown.
    action->setStatusTip(QString::fromStdString(bar == std::string::npos ? hint : hint.substr(bar + 1)));
  }
  // Comes after the loop, which would overwrite any action text set here, and before the buttons
  // copy the texts of E_numb and tree.
  if (PickMode) PreparePickMode();
  menuFile->setTitle(kx::LangText("Файл", "cFile", lsCommon));
  menuEdit->setTitle(kx::LangText("Правка", "cEdit", lsCommon));
  menuView->setTitle(kx::LangText("Вид", "cView", lsCommon));
  menuHelp->setTitle(kx::LangText("Справка", "cHelp", lsCommon));
  // Taken from the action rather than looked up again, so the button and the action agree; it
  // needs the loop above to have run.
  btnNumb->setText(E_numb->text());
  btnNumb->setToolTip(E_numb->text());
  btnGoTo->setText(kx::LangText("Перейти к...", "cGoTo", lsPhoneBook));
  btnStop->setText(kx::LangText("Стоп", "cStop", lsManager));
  btnTree_no->setToolTip(tree->text());
  btnER->setToolTip(kx::LangText("Переключить алфавит", "cEr", lsPhoneBook));
  // The caption and the checked state both follow alphabet_: 1 gives the "cTab2" text and a
  // pressed button, any other value the "cTab1" text and a released one.
  btnER->setText(alphabet_ == 1 ? kx::LangText("N", "cTab2", lsPhoneBook) : kx::LangText("L", "cTab1", lsPhoneBook));
  btnER->setChecked(alphabet_ == 1);
  // Never shown in English. In other languages it shows for Russian, or when the two alphabet
  // captions differ: if both were translated as "L", the button would be hidden.
  btnER->setVisible(!kx::SameText(kx::LanguageName, "English") &&
                    (kx::IsRussian || kx::GetLangConst("L", "cTab1", lsPhoneBook) != kx::GetLangConst("N", "cTab2", lsPhoneBook)));
  ShowListLayout();
  ApplyFormColor();
  // Visibility is taken from the check marks of N36, N37 and tree, so setting the texts again
  // keeps the user's choice of bars and panel.
  ToolBar1->setVisible(N36->isChecked());
  statusBar()->setVisible(N37->isChecked());
  Panel3->setVisible(tree->isChecked());
  // Both models are reset, whether or not two lists are on show, and last, when the captions and
  // the layout are already those of the new language.
  for (int list = 0; list < 2; ++list) Models[list]->Reset();
}

}  // namespace phonedesk

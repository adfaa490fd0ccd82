// The editor window driven as a user drives it: its start, its files, its editing commands and
// its status, in Russian and in English; grabs of the window are kept for looking at.
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "platform/ini/ini.h"
#include "scripted/editor_dialogs.h"
#include "scripted/editor_settings.h"
#include "scripted/find_dialogs.h"
#include "scripted/script_checker.h"
#include "scripted/tests/editor_fixture.h"

namespace scripted::testing {
namespace {

using Lines_ = std::vector<std::string>;

const Lines_ kDefaultLines = {"; --------------------------------------", "[Start]", "=mode #"};

// Folder and name are joined without a separator, so data must already end in a slash. The order
// matters too: callers compare the result element by element with the recent list.
Lines_ kRussianSamples(const std::string& data) {
  return {data + "Service/Автоответчик.kxa", data + "Service/Прослушивание сообщений.kxa"};
}

// Picks the recent entries out of the File menu by their "recent" property, so other commands and
// separators are skipped. The captions come back in menu order, which lets a test check both the
// numbering and the order of files.
std::vector<std::string> RecentCaptions(const TScriptEdMainForm& form) {
  std::vector<std::string> captions;
  for (QAction* action : form.MIFile->actions())
    if (action->property("recent").toBool()) captions.push_back(action->text().toStdString());
  return captions;
}

// The index counts from zero while the captions count from 1: Recent0 is the entry shown as "&1.".
// The search runs afresh on each call because opening a file reorders the list. It returns null
// when there is no such entry, so ask only for an index that is listed.
QAction* RecentItem(const TScriptEdMainForm& form, int index) {
  for (QAction* action : form.MIFile->actions())
    if (action->objectName() == QString("Recent%1").arg(index)) return action;
  return nullptr;
}

TEST_F(EditorTest, AFirstStartShowsTheThreeDefaultLinesAndTheStartSection) {
  TScriptEdMainForm& form = Form();
  EXPECT_EQ(Lines(), kDefaultLines);
  // Each node reads as caption@line, with the zero-based line of its header. Commands come after
  // their section, indented by two spaces, as in "  1@3".
  EXPECT_EQ(Nodes(), (Lines_{"Start@1"}));
  ASSERT_EQ(form.MenuTree->topLevelItemCount(), 1);
  EXPECT_EQ(form.MenuTree->topLevelItem(0)->text(0), "Start");
  // A new script has a full path before any file exists under it; the path only proposes a name
  // for the first save.
  EXPECT_EQ(form.CurrentFile, Service("Сценарий 1.kxa"));
  EXPECT_EQ(form.windowTitle(), "MovraFax: Редактор сценариев - [Сценарий 1.kxa]");
  EXPECT_TRUE(form.Saved);
  EXPECT_FALSE(form.AcSave->isEnabled());
  EXPECT_FALSE(form.AcEmulation->isEnabled());
  // The Start node is selected: the caret stands on its first body line.
  EXPECT_EQ(form.StatusPanels[0]->text(), "3:1");
  EXPECT_EQ(form.StatusPanels[1]->text(), "Вставка");
  // The recent files are the shipped samples a first start put into the Service folder.
  EXPECT_EQ(form.RecentFiles.Files(), kRussianSamples(data_));
  // The separator is an action, so its visibility can be asked before the window is shown.
  EXPECT_TRUE(form.RecentSeparator->isVisible());
  // One line: no line chooser on the tool bar.
  EXPECT_FALSE(form.ToolBar->actions().contains(form.LinesButton));
  form.resize(780, 580);
  form.show();
  Settle();
  kx::testing::SaveGrab(form, "scripted_main_ru");
}

TEST_F(EditorTest, TypingColoursTheLineAndMarksTheTextModified) {
  TScriptEdMainForm& form = Form();
  TypeAtLineEnd(2, "\n=1\nplay \"a.wav\"");
  EXPECT_EQ(Lines(), (Lines_{kDefaultLines[0], "[Start]", "=mode #", "=1", "play \"a.wav\""}));
  EXPECT_EQ(Nodes(), (Lines_{"Start@1", "  1@3"}));
  EXPECT_FALSE(form.Saved);
  EXPECT_TRUE(form.AcSave->isEnabled());
  EXPECT_EQ(form.StatusPanels[2]->text(), "Изменён");
  // The panel counts from 1. The typed line is the fifth, and play "a.wav" has 12 characters, so a
  // caret behind the last one stands in column 13.
  EXPECT_EQ(form.StatusPanels[0]->text(), "5:13");
  // LineIndex(4) is the position of the first character of that line, so the format read is that
  // of the word play, not of the quoted name.
  const QTextCharFormat play = form.RichEdit->FormatAt(form.RichEdit->LineIndex(4));
  EXPECT_EQ(play.foreground().color(), QColor(0, 0, 255));
  // One undo takes the last key back with its colouring; the tree follows.
  form.AcUndoExecute();
  EXPECT_EQ(form.RichEdit->GetLine(4), "play \"a.wav");
  form.AcRedoExecute();
  EXPECT_EQ(form.RichEdit->GetLine(4), "play \"a.wav\"");
}

TEST_F(EditorTest, ANeverSavedScriptAsksForItsNameAndCancellingSavesNothing) {
  TScriptEdMainForm& form = Form();
  TypeAtLineEnd(2, "\n=1");
  // No name is waiting in files_, so the file request ends as cancelled. The save must then return
  // false, since a caller that wants to go on has to know that nothing was written.
  EXPECT_FALSE(form.AcSaveExecute());
  ASSERT_EQ(fileRequests_.size(), 1u);
  EXPECT_TRUE(fileRequests_[0].save);
  EXPECT_EQ(fileRequests_[0].fileName, "Сценарий 1.kxa");
  EXPECT_EQ(fileRequests_[0].folder, data_ + "Service/");
  EXPECT_FALSE(fs::exists(Service("Сценарий 1.kxa")));
  EXPECT_FALSE(form.Saved);

  // files_ holds the answers to coming file requests, so the name has to be queued before the
  // command runs.
  files_.push_back(Service("Меню.kxa"));
  EXPECT_TRUE(form.AcSaveExecute());
  // Windows-1251 with CR LF on disk.
  EXPECT_EQ(ReadFile(Service("Меню.kxa")),
            platform::Utf8ToCp1251(kDefaultLines[0] + "\r\n[Start]\r\n=mode #\r\n=1\r\n"));
  EXPECT_TRUE(form.Saved);
  EXPECT_FALSE(form.AcSave->isEnabled());
  EXPECT_EQ(form.StatusPanels[2]->text(), "");
  EXPECT_EQ(form.windowTitle(), "MovraFax: Редактор сценариев - [Меню.kxa]");
  // A newly saved file enters the list at the front and pushes the samples down without changing
  // their order.
  Lines_ recent {Service("Меню.kxa")};
  for (const std::string& sample : kRussianSamples(data_)) recent.push_back(sample);
  EXPECT_EQ(form.RecentFiles.Files(), recent);
  EXPECT_TRUE(form.RecentSeparator->isVisible());
  // A file of its own is saved without a question.
  TypeAtLineEnd(3, "2");
  EXPECT_TRUE(form.AcSaveExecute());
  EXPECT_EQ(fileRequests_.size(), 2u);
  EXPECT_NE(ReadFile(Service("Меню.kxa")).find("=12\r\n"), std::string::npos);
}

TEST_F(EditorTest, SaveAsKeepsTheModifiedMark) {
  TScriptEdMainForm& form = Form();
  TypeAtLineEnd(2, "\n=1");
  files_.push_back(Service("b.kxa"));
  form.AcSaveAsExecute();
  EXPECT_TRUE(fs::exists(Service("b.kxa")));
  // The Saved flag and the visible mark are separate states. After Save As the flag is set, yet
  // the status panel still says modified and the Save command stays enabled; code that ties them
  // together would fail here.
  EXPECT_TRUE(form.Saved);
  EXPECT_EQ(form.StatusPanels[2]->text(), "Изменён");
  EXPECT_TRUE(form.AcSave->isEnabled());
  EXPECT_EQ(form.CurrentFile, Service("b.kxa"));
}

TEST_F(EditorTest, AnEleventhFileKeepsTenAndAPathWithAnAmpersandOpensFromTheMenu) {
  TScriptEdMainForm& form = Form();
  std::vector<std::string> paths;
  for (int i = 0; i < 11; ++i) {
    // WriteScript returns the path it wrote. The last line of each script holds its number, so the
    // text in the editor tells which of the eleven files is open.
    paths.push_back(WriteScript(Service(i == 10 ? "R&D.kxa" : "s" + std::to_string(i) + ".kxa"),
                                {"[Start]", "=mode 1", "=" + std::to_string(i)}));
    files_.push_back(paths.back());
    form.AcOpenExecute();
  }
  // Eleven files were opened and the newest stands first, so the list runs from paths[10] down to
  // paths[1], and s0.kxa has dropped out along with the samples.
  ASSERT_EQ(form.RecentFiles.Files().size(), 10u);
  EXPECT_EQ(form.RecentFiles.Files().front(), paths[10]);
  EXPECT_EQ(form.RecentFiles.Files().back(), paths[1]);  // the first one went
  const std::vector<std::string> captions = RecentCaptions(form);
  ASSERT_EQ(captions.size(), 10u);
  // In a Qt menu text a single & marks the shortcut key and && stands for a real ampersand. The
  // caption therefore differs from the path, and an entry must open its file by the path, not by
  // the caption read back.
  EXPECT_EQ(captions[0], "&1. " + data_ + "Service/R&&D.kxa");
  EXPECT_EQ(captions[9], "&10. " + paths[1]);
  EXPECT_EQ(fileRequests_[0].filter, "Файл сценария (*.kxa)|*.kxa");
  EXPECT_EQ(Lines(), (Lines_{"[Start]", "=mode 1", "=10"}));

  // Another file first, then the one with "&" from the menu.
  RecentItem(form, 1)->trigger();
  EXPECT_EQ(form.CurrentFile, paths[9]);
  RecentItem(form, 1)->trigger();
  EXPECT_EQ(form.CurrentFile, paths[10]);
  EXPECT_EQ(Lines(), (Lines_{"[Start]", "=mode 1", "=10"}));
  EXPECT_EQ(form.windowTitle(), "MovraFax: Редактор сценариев - [R&D.kxa]");
  EXPECT_TRUE(boxes_.empty());

  // A recent file that has gone: the error names it and the list stays.
  fs::remove(paths[9]);
  RecentItem(form, 1)->trigger();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Файл " + paths[9] + " не найден");
  EXPECT_EQ(boxes_[0].caption, "Ошибка");
  EXPECT_EQ(form.CurrentFile, paths[10]);
  EXPECT_EQ(form.RecentFiles.Files()[1], paths[9]);
}

TEST_F(EditorTest, WithAutoSaveFileNewSavesWithoutAskingAndOpenStillAsks) {
  TScriptEdMainForm& form = Form();
  const std::string file = WriteScript(Service("a.kxa"), {"[Start]", "=mode 1"});
  files_.push_back(file);
  form.AcOpenExecute();
  Options().autoSaveFile = true;
  TypeAtLineEnd(1, "\n=5");
  // The handler is set before the command because a modal dialog holds up the call that opens it.
  // Here it cancels the section dialog of New.
  WhenModal([](QWidget* modal) { dynamic_cast<TEditorDialog*>(modal)->CancelBtn->click(); });
  form.AcNewExecute();
  EXPECT_TRUE(boxes_.empty());
  // The old file is written with the typed "=5" although the section dialog was then cancelled,
  // and the current file is already the unsaved default name: neither step waits for the dialog to
  // be accepted.
  EXPECT_EQ(ReadFile(file), "[Start]\r\n=mode 1\r\n=5\r\n");
  EXPECT_EQ(form.CurrentFile, Service("Сценарий 1.kxa"));

  // New leaves its text unsaved, and Open asks even with AutoSaveFile.
  answers_.push_back(kResultNo);
  files_.push_back(file);
  form.AcOpenExecute();
  // The file on disk ends in "=5" and the editor now shows "=55". The same file is queued again,
  // so had Open gone on after Cancel, the reload would have brought back "=5".
  TypeAtLineEnd(2, "5");
  answers_.push_back(kResultCancel);
  files_.push_back(file);
  form.AcOpenExecute();
  // Two questions in all, one for each Open; New added none.
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text, "Редактируемый файл не сохранен. Сохранить?");
  EXPECT_EQ(boxes_[1].caption, "Подтверждение");
  EXPECT_EQ(boxes_[1].buttons, kButtonYes | kButtonNo | kButtonCancel);
  EXPECT_EQ(form.RichEdit->GetLine(2), "=55");  // cancelled: the text stays
}

TEST_F(EditorTest, CancelInTheClosingQuestionKeepsTheWindowAndTheNextCloseAsksAgain) {
  TScriptEdMainForm& form = Form();
  form.show();
  TypeAtLineEnd(2, "\n=1");
  // Each attempt to close takes one answer, so two are queued. The second attempt shows that a
  // cancelled close leaves the text still counted as unsaved.
  answers_ = {kResultCancel, kResultCancel};
  EXPECT_FALSE(form.close());
  EXPECT_FALSE(form.close());
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_TRUE(form.isVisible());
  // The options are written only by a close that goes through, so after two cancelled ones the
  // file must still be absent.
  EXPECT_FALSE(fs::exists(data_ + "scripted7.cfg"));
  answers_ = {kResultNo};
  EXPECT_TRUE(form.close());
  // Closing writes the options and the text classes.
  EXPECT_EQ(fs::file_size(data_ + "scripted7.cfg"), 616u);
  platform::IniFile ini(data_ + "movrafax.ini");
  EXPECT_EQ(ini.ReadString("ScriptEd", "JustOne", ""), "1");
  EXPECT_EQ(ini.ReadString("ScriptEd", "AddComment", ""), "1");
  EXPECT_EQ(ini.ReadString("ScriptEd", "Width", ""), std::to_string(form.width()));
}

TEST_F(EditorTest, NewAsksOnlyForTheModeOfTheStartSection) {
  TScriptEdMainForm& form = Form();
  WhenModal([](QWidget* modal) {
    auto* section = dynamic_cast<TAddSectionForm*>(modal);
    // A failed ASSERT leaves only this lambda, not the test. It still guards the lines below from
    // using a null pointer when another dialog has opened.
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->MenuNameEd->isReadOnly());
    EXPECT_EQ(section->MenuNameEd->text(), "Start");
    // The variable length choice is what gives "=mode #" in the new text; a fixed length writes
    // its number there instead, as in "=mode 2".
    section->VarLenRBtn->click();
    kx::testing::SaveGrab(*section, "scripted_add_section_ru");
    QTest::keyClick(section->OkBtn, Qt::Key_Space);
  });
  form.AcNewExecute();
  EXPECT_EQ(Lines(), (Lines_{"; --------------------------------------", "", "[Start]", "=mode #"}));
  EXPECT_EQ(Nodes(), (Lines_{"Start@2"}));
  EXPECT_FALSE(form.Saved);
  EXPECT_TRUE(form.AcSave->isEnabled());
  // The dialog object is kept and used again for ordinary sections, so the lock New puts on the
  // name field has to be lifted afterwards.
  EXPECT_FALSE(form.Dialogs->AddSectionForm.MenuNameEd->isReadOnly());
}

TEST_F(EditorTest, SectionsAndCommandsAreAddedAndDeletedThroughTheTree) {
  TScriptEdMainForm& form = Form();
  // Without the comment option a new section is preceded by an empty line alone, which keeps the
  // expected texts below short.
  Options().addComment = false;
  // A section with a fixed length of 2 and a greeting; the running name is Section 1.
  WhenModal([](QWidget* modal) {
    auto* section = dynamic_cast<TAddSectionForm*>(modal);
    EXPECT_EQ(section->MenuNameEd->text(), "Section 1");
    section->Edit2->setValue(2);
    section->Edit3->setText("menu.wav");
    QTest::keyClick(section->OkBtn, Qt::Key_Space);
  });
  form.AcAddSectionExecute();
  EXPECT_EQ(Lines(), (Lines_{kDefaultLines[0], "[Start]", "=mode #", "", "[Section 1]", "=mode 2 \"menu.wav\""}));
  EXPECT_EQ(Nodes(), (Lines_{"Start@1", "Section 1@4"}));

  // A command of the wrong length is refused in a fixed-length section.
  form.MenuTree->setCurrentItem(form.MenuTree->topLevelItem(1));
  WhenModal([this](QWidget* modal) {
    auto* command = dynamic_cast<TAddCommandForm*>(modal);
    EXPECT_EQ(command->SectionsCmb->currentText(), "Section 1");
    EXPECT_EQ(command->CodeLabel->text(), "Код команды (количество символов - 2):");
    kx::testing::SaveGrab(*command, "scripted_add_command_ru");
    // Three characters in a section of length 2: the message gives the entered length, 3, and the
    // dialog stays open so that the code can be corrected.
    QTest::keyClicks(command->CommandCmb, "123");
    QTest::keyClick(command->OkBtn, Qt::Key_Space);
    EXPECT_TRUE(command->isVisible());
    EXPECT_EQ(boxes_.back().text, "Неверная длинна команды [3]");
    // setEditText replaces the refused "123"; sending more keys would only add to it.
    command->CommandCmb->setEditText("12");
    QTest::keyClick(command->OkBtn, Qt::Key_Space);
  });
  form.AcAddCommandExecute();
  // A command for Start goes above the line before the next header.
  form.MenuTree->setCurrentItem(form.MenuTree->topLevelItem(0));
  WhenModal([](QWidget* modal) {
    auto* command = dynamic_cast<TAddCommandForm*>(modal);
    EXPECT_EQ(command->CodeLabel->text(), "Код команды (максимальное количество символов - 20):");
    command->CommandCmb->setEditText("7");
    QTest::keyClick(command->OkBtn, Qt::Key_Space);
  });
  form.AcAddCommandExecute();
  EXPECT_EQ(Lines(), (Lines_{kDefaultLines[0], "[Start]", "=mode #", "=7", "", "[Section 1]", "=mode 2 \"menu.wav\"",
                             "=12"}));
  EXPECT_EQ(Nodes(), (Lines_{"Start@1", "  7@3", "Section 1@5", "  12@7"}));

  // Start cannot go; the last section goes with its command to the end of the text.
  form.MenuTree->setCurrentItem(form.MenuTree->topLevelItem(0));
  form.AcDeleteTreeItemExecute();
  EXPECT_EQ(boxes_.back().text, "Нельзя удалить секцию \"Start\"!");
  form.MenuTree->setCurrentItem(form.MenuTree->topLevelItem(1));
  form.AcDeleteTreeItemExecute();
  // Deleting takes the header, the mode line and the command, but not the empty line in front of
  // the header, so the text still ends with it.
  EXPECT_EQ(Lines(), (Lines_{kDefaultLines[0], "[Start]", "=mode #", "=7", ""}));
  EXPECT_EQ(Nodes(), (Lines_{"Start@1", "  7@3"}));
  // A cancelled section gives its running number back.
  WhenModal([](QWidget* modal) { QTest::keyClick(dynamic_cast<TEditorDialog*>(modal)->CancelBtn, Qt::Key_Space); });
  form.AcAddSectionExecute();
  WhenModal([](QWidget* modal) {
    EXPECT_EQ(dynamic_cast<TAddSectionForm*>(modal)->MenuNameEd->text(), "Section 2");
    QTest::keyClick(dynamic_cast<TEditorDialog*>(modal)->CancelBtn, Qt::Key_Space);
  });
  form.AcAddSectionExecute();
}

TEST_F(EditorTest, AHeaderEditedInPlaceRenamesItsNode) {
  TScriptEdMainForm& form = Form();
  TypeAtLineEnd(2, "\n[Menu]\n=mode 1\n=1");
  EXPECT_EQ(Nodes(), (Lines_{"Start@1", "Menu@3", "  1@5"}));
  // Five characters into "[Menu]" is the place between the u and the bracket, so the typed s gives
  // "[Menus]" and the line remains a valid header throughout.
  form.RichEdit->SetSelStart(form.RichEdit->LineIndex(3) + 5);
  TypeText("s");
  EXPECT_EQ(Nodes(), (Lines_{"Start@1", "Menus@3", "  1@5"}));
  EXPECT_EQ(form.MenuTree->topLevelItem(1)->text(0), "Menus");
  // Clicking a node puts its header at the top and the caret on its first body line.
  form.MenuTree->setCurrentItem(form.MenuTree->topLevelItem(1));
  EXPECT_EQ(form.RichEdit->LineFromChar(form.RichEdit->SelStart()), 4);
}

TEST_F(EditorTest, FindReplaceAndTheSyntaxCheckWithItsJumps) {
  TScriptEdMainForm& form = Form();
  WriteScript(Service("a.kxa"), {"[Start]", "=mode 1", "=1", "play \"x.wav\"", "wait_cmd 5 220", "=2", "playx 1"});
  files_.push_back(Service("a.kxa"));
  form.AcOpenExecute();
  form.ReplaceDialog->FindEdit->setText("wait_cmd");
  // The replacement contains the searched word twice. Replacing all must go on behind the inserted
  // text; searching it again would find new matches without end.
  form.ReplaceDialog->ReplaceEdit->setText("wait_cmd wait_cmd");
  form.Replace(true);
  EXPECT_EQ(form.RichEdit->GetLine(4), "wait_cmd wait_cmd 5 220");
  EXPECT_EQ(boxes_.back().text, "Замена завершена");
  form.FindDialog->FindEdit->setText("nothing");
  form.FindNext(form.FindDialog);
  EXPECT_EQ(boxes_.back().text, "Не могу найти \"nothing\"");
  // Searching starts from the caret, so it is put back to the start to make the first match
  // predictable.
  form.RichEdit->SetSelStart(0);
  form.FindDialog->FindEdit->setText("PLAY");
  form.FindNext(form.FindDialog);
  EXPECT_EQ(form.RichEdit->SelText(), "play");
  form.FindNext(form.FindDialog);
  EXPECT_EQ(form.RichEdit->LineFromChar(form.RichEdit->SelStart()), 6);

  form.AcSyntaxCheckExecute();
  EXPECT_EQ(boxes_.back().text, "В сценарии обнаружены ошибки");
  EXPECT_EQ(boxes_.back().kind, bkWarning);
  EXPECT_FALSE(form.ErrorPanel->isHidden());
  ASSERT_GE(form.ErrorListBox->count(), 1);
  int line = 0, column = 0;
  ASSERT_TRUE(ParseErrorEntry(form.ErrorListBox->item(0)->text().toStdString(), line, column));
  form.ErrorListBox->setCurrentRow(0);
  // The signal is emitted directly, which runs the jump without needing the panel laid out on
  // screen for a real double click.
  emit form.ErrorListBox->itemDoubleClicked(form.ErrorListBox->item(0));
  EXPECT_EQ(form.RichEdit->SelStart(), form.RichEdit->LineIndex(line - 1) + column - 1);
  form.CloseErrorBtn->click();
  EXPECT_TRUE(form.ErrorPanel->isHidden());
}

TEST_F(EditorTest, AStartFileIsLoadedOnTheFirstTickAndTheInsertKeySwitchesTheMode) {
  const std::string file = WriteScript(Service("start.kxa"), {";", "[Start]", "=mode 2", "=12", "handoff"});
  // The first argument is the script and the second a number, which arrives in ILine.
  TScriptEdMainForm& form = Form(ParseEditorArguments({file, "3"}));
  EXPECT_EQ(Lines(), (Lines_{";", "[Start]", "=mode 2", "=12", "handoff"}));
  EXPECT_EQ(Nodes(), (Lines_{"Start@1", "  12@3"}));
  EXPECT_EQ(form.ILine, 3);
  EXPECT_EQ(form.RichEdit->LineFromChar(form.RichEdit->SelStart()), 1);
  form.RichEdit->setFocus();
  QTest::keyClick(form.RichEdit, Qt::Key_Insert);
  EXPECT_EQ(form.StatusPanels[1]->text(), "Замена");
  EXPECT_TRUE(form.RichEdit->overwriteMode());
  // The language changes: the panel keeps the overwrite mode in the new language.
  kx::MainIni->WriteString("User", "Language", "English");
  form.LanguageChanged();
  EXPECT_EQ(form.StatusPanels[1]->text(), "Overwrite");
  EXPECT_EQ(form.MIFile->title(), "File");
  EXPECT_EQ(form.windowTitle(), "MovraFax: Script editor - [start.kxa]");
  form.resize(780, 580);
  form.show();
  Settle();
  kx::testing::SaveGrab(form, "scripted_main_en");
  // The loaded language is not part of the window and would outlast it, so Russian is loaded again
  // for the tests that follow.
  LoadEditorLanguage("Russian", data_, kx::ProgramPath);
}

// The operations whose letters read as riddles ("Agn", "Nxt", "RIn", "ROu") have drawn pictures,
// each its own, on the command bar in both languages.
TEST_F(EditorTest, TheRepeatNextAndReportButtonsShowPicturesNotLetters) {
  TScriptEdMainForm& form = Form();
  const std::pair<TOperation, const char*> drawn[] = {{TOperation::SendRepPrevVoice, "Agn"},
                                                      {TOperation::SendNextRecVoice, "Nxt"},
                                                      {TOperation::SendRepIn, "RIn"},
                                                      {TOperation::SendRepOut, "ROu"}};
  std::vector<QImage> pictures;
  for (const auto& [operation, letters] : drawn) {
    SCOPED_TRACE(letters);
    // This is the icon as the button carries it, in its own colours; it is used for comparing the
    // buttons with each other.
    const QImage picture = form.OperationActions[static_cast<int>(operation)]->icon().pixmap(24).toImage();
    const QImage lettered = GlyphIcon(letters, Qt::gray, 24).pixmap(24).toImage();
    // Drawn in the same grey and size as the lettered icon. With the button's own colour the two
    // images would differ even if both showed the same letters.
    const QImage sameColour = OperationIcon(operation, Qt::gray, 24).pixmap(24).toImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_NE(sameColour, lettered) << "still the letters";
    for (const QImage& other : pictures) EXPECT_NE(picture, other) << "two buttons look alike";
    pictures.push_back(picture);
  }
  form.resize(780, 580);
  form.show();
  Settle();
  kx::testing::SaveGrab(form, "scripted_operation_pictures_ru");
  kx::MainIni->WriteString("User", "Language", "English");
  form.LanguageChanged();
  Settle();
  kx::testing::SaveGrab(form, "scripted_operation_pictures_en");
  LoadEditorLanguage("Russian", data_, kx::ProgramPath);
}

// Every operation of the command bar shows a drawing of its own, none the letters it once had,
// and the editing commands show pictures too.
TEST_F(EditorTest, EveryOperationButtonShowsAPictureOfItsOwn) {
  TScriptEdMainForm& form = Form();
  // The index is the numeric value of TOperation, so the letters must stay in the order of that
  // enumeration; an operation inserted in the middle needs its entry at the same place.
  const char* const letters[kOperationCount] = {
      "Pl", "Rec", "RF", "SF", "Say", "SyF", "PB", "Prv", "Agn", "Nxt", "New", "RIn", "ROu", "Inf", "Sch", "Wt",
      "If", "Opt", "Go", "Var", "Grt", "Prt", "Spk", "DT", "AT", "HO", "Ex", "ExW", "@", "App", "Del"};
  std::vector<QImage> pictures;
  for (int i = 0; i < kOperationCount; ++i) {
    SCOPED_TRACE(letters[i]);
    const auto operation = static_cast<TOperation>(i);
    // All the pictures are compared in one grey, so two operations with the same drawing cannot
    // pass by a difference of colour alone.
    const QImage sameColour = OperationIcon(operation, Qt::gray, 24).pixmap(24).toImage();
    EXPECT_NE(sameColour, GlyphIcon(letters[i], Qt::gray, 24).pixmap(24).toImage()) << "still the letters";
    for (size_t j = 0; j < pictures.size(); ++j) EXPECT_NE(sameColour, pictures[j]) << "looks like " << letters[j];
    pictures.push_back(sameColour);
    EXPECT_FALSE(form.OperationActions[i]->icon().isNull());
  }
  for (QAction* a : {form.AcCut, form.AcCopy, form.AcPaste, form.AcFind, form.AcReplace, form.AcSyntaxCheck, form.AcRunTest,
                     form.AcEmulation, form.AcTools}) {
    const QImage shown = a->icon().pixmap(24).toImage();
    // Each action is compared with every lettered icon in the list, not just its own, so the two
    // lists need not be kept in the same order.
    for (const char* glyph : {"Cut", "Cpy", "Pst", "F?", "R?", "Chk", "Run", "Ans", "Opt"})
      EXPECT_NE(shown, GlyphIcon(glyph, QColor(90, 90, 90), 24).pixmap(24).toImage()) << a->objectName().toStdString();
  }
  form.resize(780, 580);
  form.show();
  Settle();
  kx::testing::SaveGrab(form, "scripted_all_operation_pictures_ru");
  kx::MainIni->WriteString("User", "Language", "English");
  form.LanguageChanged();
  Settle();
  kx::testing::SaveGrab(form, "scripted_all_operation_pictures_en");
  LoadEditorLanguage("Russian", data_, kx::ProgramPath);
}

// A user who never chose a language gets the locale's, from the file shipped beside the
// programs, in the whole window.
TEST_F(EditorTest, AnEnglishLocaleWithoutALanguageKeyReadsTheProgramFoldersFile) {
  // Set up before Form(), so that the window is already built under the English locale.
  kx::testing::TEnglishLocale locale;
  // With no language file in the data folder, the English texts checked below can only come from
  // the program folder. If one were there, the test would prove nothing, so it stops.
  ASSERT_FALSE(fs::exists(data_ + "English.lng"));
  TScriptEdMainForm& form = Form();
  form.LanguageChanged();
  EXPECT_EQ(form.MIFile->title(), "File");
  EXPECT_EQ(form.StatusPanels[1]->text(), "Insert");
  EXPECT_EQ(kx::LanguageName, "English");
  form.resize(780, 580);
  form.show();
  Settle();
  kx::testing::SaveGrab(form, "scripted_locale_en");
  // The name is set first because SetLanguageFlags takes no argument and works from it. These
  // values are global, so they are put back along with the loaded texts.
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
  LoadEditorLanguage("Russian", data_, kx::ProgramPath);
}

// The samples shipped with the editor: a first start puts those of the interface's language into
// the Service folder (a file of the same name stays as it is) and lists them; each opens from the
// File menu and passes the syntax check.
TEST_F(EditorTest, AFirstStartOffersTheSampleScriptsAndEachPassesTheCheck) {
  struct Case {
    const char* language;
    Lines_ names;
  };
  for (const Case& c : {Case{"Russian", {"Автоответчик.kxa", "Прослушивание сообщений.kxa"}},
                        Case{"English", {"Answering machine.kxa", "Listening to messages.kxa"}}}) {
    SCOPED_TRACE(c.language);
    const bool english = std::string(c.language) == "English";
    // Each pass needs an empty Service folder and settings of its own; otherwise the samples and
    // recent files of the previous language would be found and it would no longer be a first
    // start.
    fs::remove_all(data_ + "Service");
    fs::create_directories(data_ + "Service");
    kx::MainIni = std::make_unique<kx::TIniFile>(data_ + c.language + ".ini");
    // A user's file under the name of the second sample, written before the window exists, because
    // starting the editor is what installs the samples.
    std::ofstream(Service(c.names[1]), std::ios::binary) << "; mine\r\n";
    kx::LanguageName = c.language;
    kx::SetLanguageFlags();
    LoadEditorLanguage(c.language, data_, kx::ProgramPath);
    TScriptEdMainForm& form = Form();
    Lines_ expected;
    for (const std::string& name : c.names) expected.push_back(Service(name));
    EXPECT_EQ(form.RecentFiles.Files(), expected);
    EXPECT_EQ(ReadFile(Service(c.names[1])), "; mine\r\n") << "a file of the user's is kept";
    fs::remove(Service(c.names[1]));
    InstallSampleScripts(kx::ProgramPath, data_, !english);
    for (int item = 1; item <= 2; ++item) {
      // Opening the entry at index 0 leaves it in front, so the second sample is still at index 1
      // on the next turn.
      RecentItem(form, item - 1)->trigger();
      ASSERT_EQ(form.CurrentFile, expected[static_cast<size_t>(item - 1)]);
      const std::string bytes = ReadFile(form.CurrentFile);
      EXPECT_NE(bytes.find("\r\n[Start]\r\n"), std::string::npos) << "Windows-1251 with CR LF";
      // Converting to UTF-8 and back must give the same bytes, so the sample holds no byte that
      // the conversion would lose or change.
      EXPECT_EQ(bytes, platform::Utf8ToCp1251(platform::Cp1251ToUtf8(bytes)));
      boxes_.clear();
      form.AcSyntaxCheckExecute();
      // Every reported error becomes a failure with its own text, and the loop goes on, so one run
      // shows all that is wrong with a sample.
      for (int row = 0; row < form.ErrorListBox->count(); ++row)
        ADD_FAILURE() << form.CurrentFile << ": " << form.ErrorListBox->item(row)->text().toStdString();
      const std::string text = platform::Cp1251ToUtf8(bytes);
      if (item == 1) {
        EXPECT_NE(text.find("\r\nrecord "), std::string::npos) << "the answering machine records";
      }
      EXPECT_NE(text.find("=1\r\n"), std::string::npos) << "a key command";
    }
    form.resize(780, 580);
    form.show();
    Settle();
    kx::testing::SaveGrab(form, std::string("scripted_sample_") + (english ? "en" : "ru"));
    // Destroys the window before the next pass switches the language and asks for a new one; the
    // reference form must not be used after this.
    form_.reset();
  }
  kx::LanguageName = "Russian";
  kx::SetLanguageFlags();
  kx::LangIni.reset();
  LoadEditorLanguage("Russian", data_, kx::ProgramPath);
}

// A script named on the command line that is not there: the editor says which, and starts with a
// new script, not the last file; the check names a file the script plays that is missing.
TEST_F(EditorTest, AMissingStartFileIsNamedAndTheCheckNamesAMissingFile) {
  const std::string last = WriteScript(Service("last.kxa"), {"[Start]", "=mode 1", "=1", "play \"gone.wav\""});
  // File0 is the first entry of the recent list. It is written before Form(), because the window
  // reads the list when it starts.
  kx::MainIni->WriteString("ScriptEd", "File0", last);
  const std::string missing = Service("missing.kxa");
  TScriptEdMainForm& form = Form(ParseEditorArguments({missing}));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Файл " + missing + " не найден");
  EXPECT_NE(form.CurrentFile, last) << "the last file is not opened instead";
  EXPECT_EQ(Lines(), kDefaultLines);
  // The older script is still at index 0, so the path that was not found did not get into the
  // list.
  RecentItem(form, 0)->trigger();
  ASSERT_EQ(form.CurrentFile, last);
  form.AcSyntaxCheckExecute();
  ASSERT_EQ(form.ErrorListBox->count(), 1);
  // The play command is the fourth line, and six characters, the word, a space and the quote,
  // stand before the name, so the error points at column 7, the first letter of the missing file.
  EXPECT_EQ(form.ErrorListBox->item(0)->text().toStdString(), "4/7 Файл не существует: gone.wav");
}

}  // namespace
}  // namespace scripted::testing

// The editor window's editing commands: the tree kept in step with the text, sections and
// commands added and deleted, undo, find and replace, the syntax check and its error list.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTextBlock>
#include <QTreeWidget>

#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "scripted/editor_boxes.h"
#include "scripted/editor_dialogs.h"
#include "scripted/find_dialogs.h"
#include "scripted/main_form.h"
#include "scripted/rich_edit.h"
#include "scripted/script_checker.h"
#include "scripted/script_colouring.h"
#include "scripted/tree_upkeep.h"

#include <QComboBox>

namespace scripted {

namespace {

QIcon NodeIcon(int image) {
  // The icons are drawn on the first call and shared afterwards; QPixmap needs a running
  // QApplication, so they cannot be plain globals. SyncTreeView() uses index 0 for sections and 2
  // for the running node, and other values are clamped into the array.
  static const QIcon icons[3] = {
      [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setPen(QColor(128, 0, 0));
        painter.setBrush(QColor(250, 220, 150));
        painter.drawRect(2, 3, 12, 10);
        painter.drawLine(2, 6, 14, 6);
        return QIcon(p);
      }(),
      [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(4, 6, 12, 6);
        painter.drawLine(4, 10, 12, 10);
        return QIcon(p);
      }(),
      [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(220, 0, 0));
        const QPointF arrow[3] = {{4, 2}, {14, 8}, {4, 14}};
        painter.drawPolygon(arrow, 3);
        return QIcon(p);
      }()};
  return icons[std::clamp(image, 0, 2)];
}

}  // namespace

// --- The tree ---------------------------------------------------------------------------------

void TScriptEdMainForm::RefreshSectionTree() {
  // Colours the text and brings Tree up to date in the same pass. With Reparse set it covers the
  // whole text and then drops the flag; otherwise it covers the lines from CaretMark to the caret.
  // Callers detach the text events first, since colouring is itself a change to the document.
  TColouring how;
  how.highlight = Options().syntaxHighLight;
  how.paint = !treeOnlyRefresh_;
  const bool modified = RichEdit->Modified();
  if (Reparse) {
    // A re-parse of the options keeps the text's state, and its colours are an undo step of their own.
    how.joinEdit = !ReparseKeepsSaved;
    ColourScript(*RichEdit, &Tree, 0, RichEdit->TextLength(), TextClasses(), how);
    // Colouring can set the document's modified flag, so the value from before it is put back.
    RichEdit->SetModified(modified);
    Reparse = false;
    if (!ReparseKeepsSaved) Saved = true;
    ReparseKeepsSaved = false;
  } else {
    how.joinEdit = true;
    // The range runs from the start of the line holding CaretMark to the end of the caret's line.
    // A caret line that starts at 10 and holds abc has its next line at 14, so last is 13; on the
    // final line last is the text's length.
    const int first = RichEdit->LineIndex(RichEdit->LineFromChar(CaretMark));
    const QTextBlock caret = RichEdit->textCursor().block();
    const int last = caret.next().isValid() ? caret.next().position() - 1 : RichEdit->TextLength();
    ColourScript(*RichEdit, &Tree, first, last, TextClasses(), how);
    Saved = false;
  }
  AcSave->setEnabled(!Saved && !TestRunOn());
  if (!Tree.Empty()) CheckTreeNodes(*RichEdit, Tree, TestRunOn());
  SyncTreeView();
}

// Runs after a change of the text. Events are off while the colouring works, or its own changes
// would call this method again. CaretMark goes back to 0 at the end, so the mark set for one edit
// is not used for the next; edits that know where they start set it beforehand to shorten the
// range.
void TScriptEdMainForm::MemoChange() {
  SetTextEvents(false);
  RichEdit->SetRedraw(false);
  RefreshSectionTree();
  SetTextEvents(true);
  RichEdit->SetRedraw(true);
  CaretMark = 0;
  ShowCaretPosition();
}

void TScriptEdMainForm::SyncTreeView() {
  // Clearing and filling the widget changes its current item. The currentItemChanged handler
  // ignores that while syncingTree_ is set; without the flag the caret would jump to a node.
  syncingTree_ = true;
  // The items are rebuilt when the version or the number of nodes differs from the last sync.
  // Otherwise names and pictures are updated in place, which keeps the selection and the folded
  // branches.
  if (Tree.Version() != treeVersion_ || static_cast<int>(treeItems_.size()) != Tree.Count()) {
    treeVersion_ = Tree.Version();
    MenuTree->clear();
    treeItems_.clear();
    QTreeWidgetItem* section = nullptr;
    for (int i = 0; i < Tree.Count(); ++i) {
      QTreeWidgetItem* item = nullptr;
      // A command that comes before the first section becomes a top-level item, and the parent of
      // the commands after it until a section appears.
      if (Tree.IsSection(i) || !section) {
        item = new QTreeWidgetItem(MenuTree);
        section = item;
      } else {
        item = new QTreeWidgetItem(section);
      }
      item->setData(0, Qt::UserRole, i);
      treeItems_.push_back(item);
    }
    MenuTree->expandAll();
  }
  for (int i = 0; i < Tree.Count(); ++i) {
    const QString name = QString::fromStdString(Tree.Item(i).name);
    if (treeItems_[i]->text(0) != name) treeItems_[i]->setText(0, name);
    const int image = Tree.Image(i) == kImageRunning ? 2 : Tree.IsSection(i) ? 0 : kImageCommand;
    // The picture is stored plus one: a new item reads back 0, which no picture has, so its icon
    // is set the first time.
    if (treeItems_[i]->data(0, Qt::UserRole + 1).toInt() != image + 1) {
      treeItems_[i]->setIcon(0, NodeIcon(image));
      treeItems_[i]->setData(0, Qt::UserRole + 1, image + 1);
    }
  }
  syncingTree_ = false;
}

void TScriptEdMainForm::SelectTreeNode(int node) {
  if (node < 0 || node >= Tree.Count()) return;
  // The node's header comes to the top of the view, the caret to its first body line.
  RichEdit->SetRedraw(false);
  const int line = Tree.Item(node).line;
  RichEdit->SetSelStart(RichEdit->TextLength());
  RichEdit->LineScroll(RichEdit->LineCount());
  RichEdit->SetSelStart(std::max(RichEdit->LineIndex(line), 0));
  const int next = RichEdit->LineIndex(line + 1);
  RichEdit->SetSelStart(next >= 0 ? next : RichEdit->TextLength());
  RichEdit->SetRedraw(true);
}

// --- Sections and commands --------------------------------------------------------------------

void TScriptEdMainForm::AcAddSectionExecute() {
  TAddSectionForm& form = Dialogs->AddSectionForm;
  form.exec();
  if (!form.Accepted) return;
  std::string text = Options().addComment ? "; --------------------------------------\r\n\r\n" : "";
  // A read-only name marks the first section of a new script, as set by AcNewExecute(), and gets
  // no line break in front. With comments on, a later section called Menu becomes a line break,
  // the dashed comment, an empty line and then [Menu].
  text = (form.MenuNameEd->isReadOnly() ? "" : "\r\n") + text + "[" + form.MenuNameEd->text().toStdString() + "]";
  text += "\r\n" + form.ModeText();
  if (!form.Edit3->text().isEmpty()) text += " \"" + form.Edit3->text().toStdString() + "\"";
  // The old end of the text, so that the refresh colours just the part being added.
  CaretMark = RichEdit->TextLength();
  RichEdit->SetRedraw(false);
  RichEdit->AddLine(text);
  RichEdit->SetRedraw(true);
  AcSave->setEnabled(!TestRunOn());
}

void TScriptEdMainForm::AcAddCommandExecute() {
  if (Tree.Empty()) return;
  TAddCommandForm& form = Dialogs->AddCommandForm;
  form.SectionsCmb->clear();
  std::vector<int> sections;
  const int selected = MenuTree->currentItem() ? MenuTree->currentItem()->data(0, Qt::UserRole).toInt() : -1;
  int preselect = 0;
  for (int i = 0; i < Tree.Count(); ++i) {
    if (!Tree.IsSection(i)) continue;
    if (i == selected) preselect = static_cast<int>(sections.size());
    // sections maps a position in the combo box back to its tree node, so the two must be filled
    // together. With sections at nodes 0 and 4, choosing the second entry gives node 4.
    sections.push_back(i);
    const TSMenuItem& item = Tree.Item(i);
    form.AddSection(item.name, item.codeLength, item.variableLength != 0);
  }
  form.SectionsCmb->setCurrentIndex(preselect);
  form.exec();
  const std::string command = form.CommandCmb->currentText().toStdString();
  if (command.empty() || form.SectionsCmb->currentIndex() < 0) return;
  const int section = sections[form.SectionsCmb->currentIndex()];
  const int next = Tree.NextSection(section);
  RichEdit->SetRedraw(false);
  int at = RichEdit->TextLength();
  QString inserted = QString::fromStdString("=" + command) + '\n';
  if (next >= 0) {
    // The command goes in at the start of the line above the next header. When that line is the
    // blank one between sections, the command lands directly below the section's last line and the
    // blank line stays under it. Without a next section it goes to the end of the text.
    at = RichEdit->LineIndex(std::max(Tree.Item(next).line - 1, 0));
  } else if (RichEdit->document()->lastBlock().length() > 1) {
    // A text without a final line break gets one before the command.
    inserted.prepend('\n');
  }
  RichEdit->SetSelStart(at);
  CaretMark = at;
  RichEdit->textCursor().insertText(inserted);
  RichEdit->SetRedraw(true);
}

void TScriptEdMainForm::AcDeleteTreeItemExecute() {
  QTreeWidgetItem* item = MenuTree->currentItem();
  if (!item) return;
  const int node = item->data(0, Qt::UserRole).toInt();
  if (node < 0 || node >= Tree.Count()) return;
  if (kx::SameText(Tree.Item(node).name, "start")) {
    ShowError(Text("Нельзя удалить секцию", "ceCantDeleteStart", "[scripted]") + " \"Start\"!");
    return;
  }
  RichEdit->SetRedraw(false);
  const int start = RichEdit->LineIndex(Tree.Item(node).line);
  // A section ends where the next section starts and so takes its commands with it; a command ends
  // at the next node of either kind.
  const int next = Tree.IsSection(node) ? Tree.NextSection(node) : (node + 1 < Tree.Count() ? node + 1 : -1);
  int end = RichEdit->TextLength();
  if (next >= 0) {
    // Up to the end of the line before the blank line above the next node; a next node without
    // that blank line keeps every character of the line above it.
    const int nextLine = Tree.Item(next).line;
    // With the lines [A], =x, an empty one and [B], the header [B] starts at 8 and the deletion
    // ends at 6, so both line breaks before it stay. With =a directly above =b, =b starts at 3 and
    // the deletion ends at 2, which leaves an empty line.
    const bool blankAbove = nextLine > 0 && RichEdit->document()->findBlockByNumber(nextLine - 1).length() <= 1;
    end = RichEdit->LineIndex(nextLine) - (blankAbove ? 2 : 1);
  }
  CaretMark = start;
  if (end > start) {
    RichEdit->SetSel(start, end);
    RichEdit->textCursor().removeSelectedText();
  }
  RichEdit->SetRedraw(true);
}

// --- Undo, find, replace ------------------------------------------------------------------------

void TScriptEdMainForm::AcUndoExecute() {
  // The colouring of an edit is part of its undo step, so one step takes the edit back whole.
  treeOnlyRefresh_ = true;
  // undo() changes the text and so runs MemoChange() through the change event. The flags make that
  // refresh parse the whole text for the tree without painting it, because painting would be a new
  // edit and lose the redo steps. They are cleared afterwards for the case that no change came, as
  // with nothing to undo.
  Reparse = true;
  ReparseKeepsSaved = true;
  RichEdit->undo();
  treeOnlyRefresh_ = false;
  Reparse = false;
  ReparseKeepsSaved = false;
  Saved = false;
  AcSave->setEnabled(RichEdit->Modified() && !TestRunOn());
}

void TScriptEdMainForm::AcRedoExecute() {
  treeOnlyRefresh_ = true;
  Reparse = true;
  ReparseKeepsSaved = true;
  RichEdit->redo();
  treeOnlyRefresh_ = false;
  Reparse = false;
  ReparseKeepsSaved = false;
  Saved = false;
  AcSave->setEnabled(RichEdit->Modified() && !TestRunOn());
}

void TScriptEdMainForm::FindNext(TFindDialog* dialog) {
  const QString text = dialog->FindText();
  int start = 0, end = 0;
  RichEdit->GetSel(start, end);
  // A selection is taken as the last match and the search goes on behind it; without one it starts
  // at the top of the text. A match of 3 characters at 10 selects 10 to 13, and the next call
  // starts at 13.
  const int found = RichEdit->FindText(dialog->Flags(), start == end ? 0 : end, -1, text);
  if (found < 0) {
    ShowError(Text("Не могу найти", "ceCantFind", "[scripted]") + " \"" + text.toStdString() + "\"");
    return;
  }
  RichEdit->setFocus();
  RichEdit->SetSel(found, found + static_cast<int>(text.size()));
}

void TScriptEdMainForm::Replace(bool all) {
  const QString text = ReplaceDialog->FindText();
  const QString replacement = ReplaceDialog->ReplaceText();
  int start = 0, end = 0;
  RichEdit->GetSel(start, end);
  int found = RichEdit->FindText(ReplaceDialog->Flags(), start == end ? 0 : end, -1, text);
  if (found < 0) {
    ShowError(Text("Не могу найти", "ceCantFind", "[scripted]") + " \"" + text.toStdString() + "\"");
    return;
  }
  do {
    // Set anew on each pass, as MemoChange() puts it back to 0 after an insertion.
    CaretMark = found;
    RichEdit->SetSel(found, found + static_cast<int>(text.size()));
    RichEdit->textCursor().insertText(replacement);
    if (!all) return;
    // Searching on behind the inserted text keeps a replacement that contains the pattern from
    // being found again: replacing a by aa at 5 goes on at 7.
    found = RichEdit->FindText(ReplaceDialog->Flags(), found + static_cast<int>(replacement.size()), -1, text);
  } while (found >= 0);
  ShowMessageBox(Text("Замена завершена", "ceReplaceOk", "[scripted]"), bkInformation, kButtonOk);
}

// --- Syntax check -----------------------------------------------------------------------------

void TScriptEdMainForm::AcSyntaxCheckExecute() {
  ErrorPanel->hide();
  TErrorList errors;
  const bool found = CheckScript(RichEdit->Text(), errors, TCheckContext{kx::DataPath});
  ErrorListBox->clear();
  for (const std::string& entry : errors) ErrorListBox->addItem(QString::fromStdString(entry));
  if (found)
    ShowMessageBox(Text("В сценарии обнаружены ошибки", "cErrorInScript", "[scripted]"), bkWarning, kButtonOk);
  else
    ShowMessageBox(Text("Ошибок нет", "cAllRight", "[scripted]"), bkInformation, kButtonOk);
  ErrorPanel->setVisible(found);
  if (found) ErrorListBox->setCurrentRow(0);
}

void TScriptEdMainForm::JumpToError() {
  const QListWidgetItem* item = ErrorListBox->currentItem();
  int line = 0, column = 0;
  if (!item || !ParseErrorEntry(item->text().toStdString(), line, column)) return;
  PutCaretAtLine(line - 1, column - 1);
  if (RichEdit->isEnabled()) RichEdit->setFocus();
}

}  // namespace scripted

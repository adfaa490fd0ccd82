// The open-message dialog: what each kind offers and where it starts, the folder tree, and the
// form driven offscreen over real fax documents, sounds and folders made at test time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/kxcovpg/kxcovpg.h"
#include "client/kxopen/document_classes.h"
#include "client/kxopen/open_fax_dlg.h"
#include "kxcore32/documents/tests/fax_fixtures.h"
#include "platform/binder/binder.h"
#include "platform/gdi/bitmap.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using kxcore32::testing::CodePage;
using kxcore32::testing::MakeFaxTiff;
using kxcore32::testing::TextRaster;

// Tests the dialog in two layers: functions that compute filters, start folder, tree and status
// texts from a TOpenDialogPlace without a window, then a TOpenFaxDlg built over the same place and
// driven through its child widgets. The fixture's place_ points at its settings and language
// objects and asks documents_ about file classes, so a test changes what both layers see by
// writing a setting or filling that set. Settings and files come first and the dialog after them,
// because the path given to it decides the first filter, folder and selection. Filter lists are
// compared by caption, which this helper extracts.
std::vector<std::string> Texts(const std::vector<TOpenFilter>& filters) {
  std::vector<std::string> texts;
  for (const TOpenFilter& filter : filters) texts.push_back(filter.text);
  return texts;
}

class OpenDialog : public ::testing::Test {
 protected:
  OpenDialog() {
    testing::App();
    char pattern[] = "/tmp/kxopendlg-XXXXXX";
    root_ = mkdtemp(pattern);
    data_ = root_ + "/data/";
    for (const char* folder : {"In", "Out", "Service", "CoverPages", "Stamps"}) fs::create_directories(data_ + folder);
    settings_ = std::make_unique<TIniFile>(data_ + "movrafax.ini");
    // place_ holds plain pointers to other members of the fixture, so it and its copies are good
    // only while the fixture lives.
    place_.lang = &lang_;
    place_.settings = settings_.get();
    // Both paths are the same folder, so the message folders, cover pages and stamps lie side by
    // side under it.
    place_.dataPath = data_;
    place_.messagePath = data_;
    // Looks into documents_ at the time of the call, so a test may fill the set after the fixture
    // is built.
    place_.hasFileClass = [this](std::string_view extension) { return documents_.count(std::string(extension)) > 0; };
    lang_.LoadLangFile("");
  }
  ~OpenDialog() override { fs::remove_all(root_); }

  // A fax of `pages` fine pages, as the engine writes received ones.
  std::string MakeFax(const std::string& name, int pages) {
    std::vector<kxcore32::testing::TiffPage> list;
    for (int i = 0; i < pages; ++i) {
      const auto raster = TextRaster(400, 7 + i);
      // The row count is taken from the raster that was encoded, so the page's header agrees with
      // its data.
      list.push_back({CodePage(raster), uint32_t(raster.rows), true});
    }
    const std::string path = data_ + name;
    kxcore32::testing::WriteFile(path, MakeFaxTiff(list));
    return path;
  }
  // The default bytes only resemble the start of a sound file and hold no sound; the tests that
  // use it depend on the name and extension.
  std::string MakeFile(const std::string& name, const std::string& bytes = "RIFF....WAVE") {
    const std::string path = data_ + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  TOpenDialogExports Exports() {
    // The library is loaded on the first call and kept for later ones. It has to stay loaded while
    // a dialog holds the bound pointer; dialogs are locals of the tests, so they go before the
    // fixture does.
    if (!kxcovpg_.loaded()) {
      std::string error;
      EXPECT_TRUE(kxcovpg_.Load(KX_KXCOVPG, &error)) << error;
    }
    TOpenDialogExports exports;
    exports.GetFaxInfo = &::GetFaxInfo;
    exports.HBitmapMash = &::HBitmapMash;
    // Cast to the signature the struct declares, which takes the values as a plain const void*.
    exports.CoverPageToHBITMAPExEx = reinterpret_cast<decltype(exports.CoverPageToHBITMAPExEx)>(
        kxcovpg_.Bind<decltype(::CoverPageToHBITMAPExEx)>("CoverPageToHBITMAPExEx"));
    return exports;
  }
  std::unique_ptr<TOpenFaxDlg> Dialog(int kind, const std::string& given) {
    // The dialog takes the place by value: fields such as spokenTextFiles must be set before this
    // call, while settings written later are still seen through the shared pointer. data_ serves
    // as the program folder, and no speech library lies there.
    return std::make_unique<TOpenFaxDlg>(kind, given, place_, Exports(), TOpenFaxDlg::TSpeech{data_, 1});
  }
  static QString ComboText(TOpenFaxDlg& dialog) {
    // "fileTypeCombo", like "fileNameEdit" elsewhere, is the object name inside Qt's own file
    // dialog. A native system dialog has no such children, and the lookup would give null.
    return dialog.FileDialog()->findChild<QComboBox*>("fileTypeCombo")->currentText();
  }
  template <class W>
  static W* Child(QWidget& dialog, const char* name) {
    return dialog.findChild<W*>(name);
  }

  std::string root_, data_;
  std::unique_ptr<TIniFile> settings_;
  TLangFile lang_ {TLangFile::Build::KxOpen};
  std::set<std::string> documents_;
  TOpenDialogPlace place_;
  platform::SharedLibrary kxcovpg_;
};

TEST_F(OpenDialog, EachKindHasItsTitleAndFilters) {
  struct Case {
    int kind;
    bool spoken;
    // The captions in order. Kind 0 is listed twice because spoken text files add a fifth filter
    // at its end; kind 14 has the text filter even without them. documents_ is empty for the whole
    // table, so a documents filter shows only the extensions that need no application.
    std::vector<std::string> texts;
  } cases[] = {
      {0, false, {"Факсимильные сообщения (*.tif; *.tiff; *.kxf; *.qfx; *.kxc)", "Звуковые сообщения (*.wav; *.mix)",
                  "Все сообщения (*.tif; *.tiff; *.kxf; *.qfx; *.kxc; *.wav; *.mix)",
                  "Cценарии дист. управления автоответчиком (*.kxa)"}},
      {0, true, {"Факсимильные сообщения (*.tif; *.tiff; *.kxf; *.qfx; *.kxc)", "Звуковые сообщения (*.wav; *.mix)",
                 "Все сообщения (*.tif; *.tiff; *.kxf; *.qfx; *.kxc; *.wav; *.mix)",
                 "Cценарии дист. управления автоответчиком (*.kxa)", "Текстовые файлы (*.txt)"}},
      {1, false, {}},
      {3, false, {"Исполняемые файлы (*.exe; *.com; *.bat; *.cmd; *.pif)"}},
      {11, false, {"Факсимильные сообщения (*.tif; *.tiff; *.kxf; *.qfx; *.kxc)", "Звуковые сообщения (*.wav; *.mix)",
                   "Шаблоны титульных листов (*.kxc)", "Печати (*.bmp)", "Все файлы (*.*)"}},
      // Text and PDF are converted by the suite itself: listed without an application for them.
      {12, false, {"Факсимильные сообщения (*.tif; *.tiff; *.kxf; *.qfx; *.kxc)", "Документы (*.txt; *.pdf)",
                   "Все файлы (*.*)"}},
      {4, false, {"Факсимильные сообщения (*.tif; *.tiff; *.kxf; *.qfx; *.kxc)", "Звуковые сообщения (*.wav; *.mix)",
                  "Документы (*.txt; *.pdf)", "Cценарии дист. управления автоответчиком (*.kxa)", "Все файлы (*.*)"}},
      {14, false, {"Звуковые сообщения (*.wav; *.mix)", "Текстовые файлы (*.txt)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    place_.spokenTextFiles = c.spoken;
    EXPECT_EQ(Texts(OpenDialogFilters(c.kind, place_, "")), c.texts);
  }
  // Documents with an application are listed in their fixed order.
  documents_ = {"pdf", "doc", "txt"};
  // The set iterates as doc, pdf, txt, yet the filter lists doc, txt, pdf: the order comes from
  // the function and not from the set.
  const auto filters = OpenDialogFilters(13, place_, "");
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(filters.size(), 4u);
  EXPECT_EQ(filters[2].text, "Документы (*.doc; *.txt; *.pdf)");
  EXPECT_EQ(filters[2].patterns, (std::vector<std::string>{"*.doc", "*.txt", "*.pdf"}));
  // Save as: the given file's own format.
  const auto saveAs = OpenDialogFilters(6, place_, "/x/letter.kxf");
  ASSERT_EQ(saveAs.size(), 1u);
  EXPECT_EQ(saveAs[0].text, "Текущий формат (*.kxf)");
  EXPECT_EQ(saveAs[0].patterns, std::vector<std::string>{"*.kxf"});

  EXPECT_EQ(OpenDialogTitle(0, lang_), "Выбор сообщения");
  EXPECT_EQ(OpenDialogTitle(4, lang_), "Выбор файла");
  EXPECT_EQ(OpenDialogTitle(6, lang_), "Сохранить как");
  EXPECT_EQ(OpenDialogTitle(9, lang_), "Выбор сообщения");
}

TEST_F(OpenDialog, FirstFilterFollowsTheGivenFileOrTheStoredIndex) {
  // Makes the list five long, so that the text filter has a place, index 4, for note.txt to
  // select.
  place_.spokenTextFiles = true;
  EXPECT_EQ(InitialFilterIndex(0, place_, "/m/v0000001.wav", 5), 1);
  EXPECT_EQ(InitialFilterIndex(0, place_, "/m/play.mix", 5), 1);
  EXPECT_EQ(InitialFilterIndex(0, place_, "/m/menu.kxa", 5), 3);
  EXPECT_EQ(InitialFilterIndex(0, place_, "/m/note.txt", 5), 4);
  EXPECT_EQ(InitialFilterIndex(0, place_, "/m/f0000001.kxf", 5), 0);
  // The stored index counts from 1 and the result from 0: 2 stored for kind 11 gives 1.
  settings_->WriteInteger("History", "KXCommonIndex11", 2);
  settings_->WriteInteger("History", "KXCommonIndex3", 2);
  settings_->WriteInteger("History", "KXCommonIndex9", 7);
  settings_->WriteInteger("History", "KXCommonIndex0", 2);
  EXPECT_EQ(InitialFilterIndex(11, place_, "", 5), 1);
  // A stored 2 would be index 1, but there is only one filter, so the first is taken.
  EXPECT_EQ(InitialFilterIndex(3, place_, "", 1), 0);
  EXPECT_EQ(InitialFilterIndex(9, place_, "", 2), 0);  // past the end
  // For kind 0 the given file outweighs the stored 2: a .tif selects the faxes at 0.
  EXPECT_EQ(InitialFilterIndex(0, place_, "/m/f.tif", 5), 0);
  EXPECT_EQ(InitialFilterIndex(12, place_, "", 3), 0);  // none stored
}

TEST_F(OpenDialog, StartsAtTheFileItsFolderOrTheSentFolder) {
  const std::string fax = MakeFax("Out/letter.tif", 1);
  // For a file that exists all three results are filled: the file twice, and its folder with a
  // closing slash.
  TOpenStart start = OpenDialogStart(2, fax, data_);
  EXPECT_EQ(start.currentFile, fax);
  EXPECT_EQ(start.fileName, fax);
  EXPECT_EQ(start.folder, data_ + "Out/");

  // The file is gone but its folder is there, so the dialog starts in the folder with no name
  // filled in.
  start = OpenDialogStart(2, data_ + "In/gone.tif", data_);
  EXPECT_EQ(start.currentFile, data_ + "In/");
  EXPECT_TRUE(start.fileName.empty());

  // Neither the file nor its folder exists, so the start falls back to Out.
  start = OpenDialogStart(2, "/nowhere/gone.tif", data_);
  EXPECT_EQ(start.currentFile, data_ + "Out/");

  // Save as keeps a name that does not exist yet.
  start = OpenDialogStart(6, data_ + "In/copy.tif", data_);
  EXPECT_EQ(start.fileName, data_ + "In/copy.tif");
  EXPECT_EQ(start.folder, data_ + "In/");

  // A folder given without a closing slash gets one.
  EXPECT_EQ(OfExecuteStart("", data_ + "In", data_), data_ + "In/");
  // An existing file is enough by itself: the bad folder beside it does not matter.
  EXPECT_EQ(OfExecuteStart(fax, "/nowhere", data_), fax);
  EXPECT_EQ(OfExecuteStart("", "/nowhere", data_), data_ + "Out/");
}

TEST_F(OpenDialog, FolderTreeHasTheLinesTheMessageFoldersAndTheUserFolders) {
  // With no settings written there is one line, so a single incoming folder without a line name.
  std::vector<TFolderItem> tree = MessageFolderTree(place_);
  ASSERT_EQ(tree.size(), 5u);  // no user folders: no group
  EXPECT_EQ(tree[0].text, "Входящие");
  EXPECT_EQ(tree[0].folder, data_ + "In/");
  EXPECT_EQ(tree[1].text, "Исходящие");
  EXPECT_EQ(tree[2].folder, data_ + "Service/");
  EXPECT_EQ(tree[3].text, "Шаблоны титульных листов");
  EXPECT_EQ(tree[4].text, "Печати");

  settings_->WriteInteger("User", "NLines", 2);
  settings_->WriteString("LineName", "2", "Офис");
  // In2, Clients and Bills are never created: the tree lists what the settings name without
  // looking at the disk.
  settings_->WriteString("Receive2", "RecPath", data_ + "In2");
  settings_->WriteString("Folders", "Folder1", data_ + "Clients");
  settings_->WriteString("Folders", "User1", "Клиенты");
  settings_->WriteString("Folders", "Folder2", data_ + "Bills/");
  settings_->WriteString("Folders", "User2", "Счета");
  tree = MessageFolderTree(place_);
  ASSERT_EQ(tree.size(), 7u);
  EXPECT_EQ(tree[0].text, "Входящие (Линия 1)");
  EXPECT_EQ(tree[1].text, "Входящие (Офис)");
  EXPECT_EQ(tree[1].folder, data_ + "In2/");
  EXPECT_EQ(tree[6].text, "Пользовательские");
  ASSERT_EQ(tree[6].children.size(), 2u);
  EXPECT_EQ(tree[6].children[1].text, "Счета");
  // The result is the path of indexes from the top: item 6, the user group, then its child 1.
  // "Bills" is stored with a slash and searched without one, and still matches.
  EXPECT_EQ(FindFolderItem(tree, data_ + "Bills"), (std::vector<int>{6, 1}));
  // Out has moved from index 1 to 2, since the two lines take 0 and 1.
  EXPECT_EQ(FindFolderItem(tree, data_ + "Out/"), (std::vector<int>{2}));
  EXPECT_TRUE(FindFolderItem(tree, "/elsewhere/").empty());

  // Collapsing puts the lines back under one plain item although NLines is still 2.
  settings_->WriteBool("View", "CollapseIn", true);
  EXPECT_EQ(MessageFolderTree(place_)[0].text, "Входящие");
}

TEST_F(OpenDialog, StatusAndPreviewSizes) {
  // The separator is the caller's and stands between groups of three digits, so 999 shows none.
  EXPECT_EQ(StatusSizeText(1234567, lang_, " "), "Размер: 1 234 567 bytes");
  EXPECT_EQ(StatusSizeText(999, lang_, ","), "Размер: 999 bytes");
  // Zero gives an empty text, not "0 bytes", which leaves that part of the status bar blank.
  EXPECT_EQ(StatusSizeText(0, lang_, ","), "");
  EXPECT_EQ(StatusPagesText(2, 3, lang_), "Страниц: 2/3");
  EXPECT_EQ(StatusPagesText(1, 0, lang_), "");
  EXPECT_EQ(StatusResolutionText(true, 204, 196, lang_), " Разрешение: 204*196 dpi");
  EXPECT_EQ(StatusResolutionText(false, 204, 196, lang_), "");
  EXPECT_EQ(ResolutionOfDimension(2040, 1960).vertical, 196);
  // The same 1960 with bit 24 set gives half the vertical figure: 98 in place of 196.
  EXPECT_EQ(ResolutionOfDimension(2040, (1 << 24) | 1960).vertical, 98);
  // 108 / 1728 is 1/16, and 2200 / 16 = 137.5 is cut to 137, which fits within 144.
  EXPECT_EQ(PreviewSizeFor(1728, 2200).height, 137);  // wide: the width is the limit
  EXPECT_EQ(PreviewSizeFor(1728, 2200).width, 108);
  // At 1/16 the height would be 275, over 144, so the height sets the scale: 1728 * 144 / 4400 =
  // 56.5, cut to 56.
  EXPECT_EQ(PreviewSizeFor(1728, 4400).height, 144);
  EXPECT_EQ(PreviewSizeFor(1728, 4400).width, 56);
}

TEST_F(OpenDialog, TwoPageFaxIsPreviewedPageByPage) {
  const std::string fax = MakeFax("In/f0000001.tif", 2);
  auto dialog = Dialog(2, fax);
  // A child of a window that is not shown reports isVisible() as false, so the visibility checks
  // below need this.
  dialog->show();
  auto* next = Child<QPushButton>(*dialog, "btnNext");
  auto* prev = Child<QPushButton>(*dialog, "btnPrev");
  EXPECT_EQ(dialog->windowTitle(), "Выбор сообщения");
  EXPECT_EQ(ComboText(*dialog), "Факсимильные сообщения (*.tif; *.tiff; *.kxf; *.qfx; *.kxc)");
  EXPECT_EQ(dialog->PageCount(), 2);
  EXPECT_TRUE(next->isVisible());
  EXPECT_TRUE(next->isEnabled());
  EXPECT_FALSE(prev->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(*dialog, "btnPlay")->isVisible());
  EXPECT_EQ(Child<QLabel>(*dialog, "sbPages")->text(), "Страниц: 1/2");
  EXPECT_EQ(Child<QLabel>(*dialog, "sbQuality")->text(), " Разрешение: 204*196 dpi");
  EXPECT_TRUE(Child<QLabel>(*dialog, "sbSize")->text().startsWith("Размер: "));
  auto* preview = Child<TPreviewBox>(*dialog, "pbPreview");
  ASSERT_NE(preview->Bitmap(), 0u);
  BITMAP info {};
  platform::GetBitmapObject(preview->Bitmap(), &info);
  EXPECT_LE(info.bmWidth, kPreviewWidth);
  // A bitmap stored top-down has a negative height, so its size is compared without the sign.
  EXPECT_LE(std::abs(info.bmHeight), kPreviewHeight);
  // The tree shows the file's folder.
  auto* tree = Child<QTreeWidget>(*dialog, "tvFolders");
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), "Входящие");
  EXPECT_FALSE(testing::SaveGrab(*dialog, "TOpenFaxDlg").empty());

  // A real click on the button checks its connection as well as the handler; a disabled button
  // would ignore it and the page would stay at 1.
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(dialog->Page(), 2);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_TRUE(prev->isEnabled());
  EXPECT_EQ(Child<QLabel>(*dialog, "sbPages")->text(), "Страниц: 2/2");
  QTest::mouseClick(prev, Qt::LeftButton);
  EXPECT_EQ(dialog->Page(), 1);
  EXPECT_FALSE(prev->isEnabled());

  // A one-page fax has no page buttons; a folder selected clears what was shown.
  dialog->SelectionChange(QString::fromStdString(MakeFax("In/f0000002.tif", 1)));
  EXPECT_FALSE(next->isVisible());
  EXPECT_EQ(Child<QLabel>(*dialog, "sbPages")->text(), "Страниц: 1/1");
  // Goes through the same event as a file, but a folder leaves neither picture nor page text from
  // the fax before it.
  dialog->SelectionChange(QString::fromStdString(data_ + "Out"));
  EXPECT_EQ(preview->Bitmap(), 0u);
  EXPECT_TRUE(Child<QLabel>(*dialog, "sbPages")->text().isEmpty());
}

TEST_F(OpenDialog, SoundStartsOnTheSoundsFilterWithPlayAndStop) {
  const std::string sound = MakeFile("In/v0000001.wav");
  auto dialog = Dialog(0, sound);
  dialog->show();
  EXPECT_EQ(ComboText(*dialog), "Звуковые сообщения (*.wav; *.mix)");
  auto* play = Child<QPushButton>(*dialog, "btnPlay");
  auto* stop = Child<QPushButton>(*dialog, "btnStop");
  EXPECT_TRUE(play->isVisible());
  EXPECT_TRUE(stop->isVisible());
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(*dialog, "btnNext")->isVisible());
  // A sound has no page to draw, so the preview shows the key picture and the page text stays
  // empty.
  EXPECT_TRUE(Child<TPreviewBox>(*dialog, "pbPreview")->ShowsKey());
  EXPECT_TRUE(Child<QLabel>(*dialog, "sbPages")->text().isEmpty());
  // Only the button states are checked, as the file has no sound to play: starting enables Stop,
  // and stopping enables Play again.
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_TRUE(stop->isEnabled());
  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_TRUE(play->isEnabled());

  // A fax given to kind 0 starts on the faxes.
  auto faxDialog = Dialog(0, MakeFax("Out/letter.kxf", 1));
  // Read without showing the dialog: the filter is chosen during construction.
  EXPECT_EQ(ComboText(*faxDialog), "Факсимильные сообщения (*.tif; *.tiff; *.kxf; *.qfx; *.kxc)");
}

TEST_F(OpenDialog, SaveAsKeepsANewNameAndFileTypeChangeClearsTheName) {
  auto dialog = Dialog(6, data_ + "Out/copy.tif");
  EXPECT_EQ(dialog->windowTitle(), "Сохранить как");
  auto* name = dialog->FileDialog()->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  // The box holds the bare name because the dialog already stands in Out. The file does not exist,
  // and other kinds would drop such a name.
  EXPECT_EQ(name->text(), "copy.tif");
  EXPECT_EQ(ComboText(*dialog), "Текущий формат (*.tif)");
  // Save as has a single filter, so there is no other type to pick in the combo box and the event
  // is raised directly.
  dialog->FileTypeChange();
  EXPECT_TRUE(name->text().isEmpty());
}

TEST_F(OpenDialog, ProgramsAreTheExecutableFiles) {
  const auto filters = OpenDialogFilters(3, place_, "");
  ASSERT_EQ(filters.size(), 1u);
  // The caption names Windows extensions, but the pattern lets any name through. The choice is
  // left to the file dialog's Executable filter, tested below.
  EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*"});
  auto dialog = Dialog(3, data_);
  EXPECT_TRUE(dialog->FileDialog()->filter().testFlag(QDir::Executable));
  // The control case: a message kind must not have that filter, or faxes without the execute
  // permission would be hidden.
  EXPECT_FALSE(Dialog(2, data_)->FileDialog()->filter().testFlag(QDir::Executable));
}

TEST_F(OpenDialog, RemovedUserFolderWarnsWithItsName) {
  // Only Clients is created; Gone is named in the settings but has no folder behind it.
  fs::create_directories(data_ + "Clients");
  settings_->WriteString("Folders", "Folder1", data_ + "Clients");
  settings_->WriteString("Folders", "User1", "Клиенты");
  settings_->WriteString("Folders", "Folder2", data_ + "Gone");
  settings_->WriteString("Folders", "User2", "Архив");
  std::vector<TMessageBoxRequest> boxes;
  // Answers message boxes in place of the user and records them. It holds a reference to `boxes`,
  // so the previous double is put back before the test returns.
  const TMessageBoxDouble old = SetMessageBoxDouble([&](const TMessageBoxRequest& request) {
    boxes.push_back(request);
    return mrOk;
  });
  auto dialog = Dialog(2, data_ + "Out/");
  dialog->show();
  auto* tree = Child<QTreeWidget>(*dialog, "tvFolders");
  // The user folders form the last group, whatever number of lines comes before it.
  QTreeWidgetItem* users = tree->topLevelItem(tree->topLevelItemCount() - 1);
  ASSERT_EQ(users->text(0), "Пользовательские");
  ASSERT_EQ(users->childCount(), 2);
  EXPECT_EQ(tree->currentItem()->text(0), "Исходящие");

  // Changing the current item raises the tree's event just as a click would, and the file list
  // follows to the folder.
  tree->setCurrentItem(users->child(0));
  EXPECT_EQ(fs::path(dialog->FileDialog()->directory().absolutePath().toStdString()), fs::path(data_ + "Clients"));
  EXPECT_TRUE(boxes.empty());

  tree->setCurrentItem(users->child(1));
  // Exactly one box: moving the selection back to the earlier folder does not bring a second
  // warning.
  ASSERT_EQ(boxes.size(), 1u);
  // The text names the folder with the closing slash it was given when the tree was built, not as
  // the setting was written.
  EXPECT_EQ(boxes[0].text, "Пользовательская папка недоступна " + data_ + "Gone/");
  // The tree goes back to the folder listed.
  EXPECT_EQ(tree->currentItem(), users->child(0));
  SetMessageBoxDouble(old);
}

TEST_F(OpenDialog, DocumentKindsCountWhenAnApplicationOpensThem) {
  const std::string share = root_ + "/share";
  // One entry lies in a subfolder, so the search has to go below the applications folder itself.
  fs::create_directories(share + "/applications/sub");
  std::ofstream(share + "/applications/sub/viewer.desktop")
      << "[Desktop Entry]\nType=Application\nName=Viewer\nMimeType=application/pdf;text/plain;\n";
  // An entry without a MimeType line adds nothing to the result.
  std::ofstream(share + "/applications/other.desktop") << "[Desktop Entry]\nType=Application\nName=Other\n";
  // Copied into strings at once, since setenv may invalidate what getenv returned. A variable that
  // was not set is put back as empty, which the XDG rules treat the same way.
  const std::string oldDirs = getenv("XDG_DATA_DIRS") ? getenv("XDG_DATA_DIRS") : "";
  const std::string oldHome = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_DIRS", share.c_str(), 1);
  // Points at a folder that does not exist, so applications installed for the user running the
  // test are not counted.
  setenv("XDG_DATA_HOME", (root_ + "/home").c_str(), 1);
  // application/pdf gives "pdf" and text/plain gives "txt"; both come from the one entry in the
  // subfolder.
  EXPECT_EQ(DocumentExtensionsWithApplication(), (std::set<std::string>{"pdf", "txt"}));
  fs::remove_all(share);
  // Empty right after the folder is removed, so the answer comes from a new search and not from
  // the call before.
  EXPECT_TRUE(DocumentExtensionsWithApplication().empty());
  setenv("XDG_DATA_DIRS", oldDirs.c_str(), 1);
  setenv("XDG_DATA_HOME", oldHome.c_str(), 1);
}

}  // namespace
}  // namespace kx

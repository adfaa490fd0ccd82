// The application tree from fixture books, scripts, reports and user folders: its nodes, what a
// choice starts (a recording stand-in program, or the real message manager on the receive folder),
// the click guard and a start that fails.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>


#include "client/common/event_sounds.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "movrafax/application_tree.h"
#include "movrafax/tests/run_support.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/ini/ini.h"
#include "tools/faxsim/faxsim_client.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::WaitFor;

// The tests look at the names of these files, so one byte of content will do.
void Touch(const std::string& file) {
  fs::create_directories(fs::path(file).parent_path());
  std::ofstream(file) << "x";
}

// Fixture data: two books, two scripts, custom reports 1 and 2 (3 missing), two user folders.
void MakeFixture(const std::string& data) {
  // kx::MainIni must already be open when this runs, since its file name is where the settings
  // below are written.
  Touch(data + "PhoneBooks/Clients.bkx");
  Touch(data + "PhoneBooks/Партнеры.bkx");
  // Must not show up in the tree: the expected outline has no "notes", as only the books belong
  // there.
  Touch(data + "PhoneBooks/notes.txt");
  // Created before after_hours, yet expected after it, so the outline test also proves that
  // scripts are sorted by name.
  Touch(data + "Service/greeting.kxa");
  Touch(data + "Service/after_hours.kxa");
  platform::IniFile(kx::MainIni->FileName()).Update([&](platform::IniEditor& e) {
    e.WriteString("Report", "UserJournal1", "Звонки клиентов");
    e.WriteString("Report", "UserJournal2", "Ночные факсы");
    // User<n> is the caption and Folder<n> the path. The paths of Bills and Archive lack the
    // closing slash that In/ and Out/ have; the launch is expected to add it ("Bills/"). "Архив"
    // is number 2 but is expected first, so user folders are sorted by caption as well.
    e.WriteString("Folders", "User1", "Счета");
    e.WriteString("Folders", "Folder1", data + "Bills");
    e.WriteString("Folders", "User2", "Архив");
    e.WriteString("Folders", "Folder2", data + "Archive");
    e.WriteString("Receive1", "RecPath", data + "In/");
    e.WriteString("Send", "SendPath", data + "Out/");
    // 3 is one of the two masks that a launch turns into 4, which is why the manager's starts
    // below expect "4".
    e.WriteString("View", "MaskIndex", "3");
  });
}

std::string Outline(const std::vector<TTreeNode>& nodes) {
  std::string text;
  for (const TTreeNode& node : nodes) {
    int depth = 0;
    // Counts the steps up the parent links until a negative one, the mark of a root. "Clients"
    // goes to "Справочник" and then to "Приложения": depth 2, four blanks. The lines keep the
    // order of the vector, so the text checks both order and nesting.
    for (int p = node.parent; p >= 0; p = nodes[static_cast<size_t>(p)].parent) ++depth;
    text += std::string(static_cast<size_t>(depth) * 2, ' ') + node.caption + "\n";
  }
  return text;
}

// Gives the first node with exactly this caption, or -1. Fixture captions must therefore differ
// across the whole tree, not just within one group.
int Find(const std::vector<TTreeNode>& nodes, const std::string& caption) {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].caption == caption) return static_cast<int>(i);
  return -1;
}

class ApplicationTreeTest : public testing::SettingsFixture {
 protected:
  ApplicationTreeTest() {
    // The base constructor runs before the QWidget members of the form fixture are built, and Qt
    // needs its application object before the first widget.
    kx::testing::App();
    data_ = kx::DataPath;
    MakeFixture(data_);
  }
  std::string data_;
};

TEST_F(ApplicationTreeTest, HoldsTheNodesOfTheFixtureInTheirOrder) {
  EXPECT_EQ(Outline(BuildTreeNodes(*kx::MainIni, data_, true)),
            "Приложения\n"
            "  Справочник\n"
            "    Специальные\n"
            "      Быстрый набор\n"
            "      Черный список\n"
            "      Белый список\n"
            "    Clients\n"
            "    Партнеры\n"
            "  Журнал\n"
            "    Общий\n"
            "    Встроенные отчеты\n"
            "      Входящие сессии\n"
            "      Исходящие сессии\n"
            "      Новые сообщения\n"
            "      Принятые сообщения\n"
            "      Отправленные сообщения\n"
            "    Настраиваемые отчеты\n"
            "      Звонки клиентов\n"
            "      Ночные факсы\n"
            "  Менеджер сообщений\n"
            "    Входящие\n"
            "    Исходящие\n"
            "    Служебные\n"
            "    Пользовательские\n"
            "      Архив\n"
            "      Счета\n"
            "  Редактор сценариев\n"
            "    after_hours\n"
            "    greeting\n");
}

TEST_F(ApplicationTreeTest, WithoutTheFirstCustomReportOrUserFolderTheirGroupsAreLeftOut) {
  platform::IniFile(kx::MainIni->FileName()).Update([](platform::IniEditor& e) {
    // Only number 1 of each list is deleted; number 2 stays in the file. That "Ночные факсы" is
    // gone too shows that a list is read from 1 and ends at the first gap.
    e.DeleteKey("Report", "UserJournal1");
    e.DeleteKey("Folders", "User1");
  });
  const std::vector<TTreeNode> nodes = BuildTreeNodes(*kx::MainIni, data_, false);
  EXPECT_EQ(Find(nodes, "Настраиваемые отчеты"), -1);
  EXPECT_EQ(Find(nodes, "Пользовательские"), -1);
  EXPECT_EQ(Find(nodes, "Ночные факсы"), -1);
}

TEST_F(ApplicationTreeTest, EachEntryStartsItsProgramOnItsDocument) {
  const std::vector<TTreeNode> nodes = BuildTreeNodes(*kx::MainIni, data_, true);
  // This folder need not exist: the test compares launch descriptions and starts nothing.
  const std::string bin = "/opt/suite/";
  // An empty argv with a book means the document goes to the phone book. An empty argv with no
  // book and no journal, as for the heading "Журнал", means that nothing starts. The journal is
  // the number expected under LatestViewJournal: the general one is 1, the built-in reports end at
  // 7 with the sent messages, and the custom ones follow, so the second is 9.
  struct Case {
    std::string caption;
    std::vector<std::string> argv;
    std::string book;
    std::string journal;
  } cases[] = {
      {"Входящие", {bin + "kxmanager", data_ + "In/", "4"}, "", ""},
      {"Исходящие", {bin + "kxmanager", data_ + "Out/", "4"}, "", ""},
      {"Служебные", {bin + "kxmanager", data_ + "Service/", "4"}, "", ""},
      {"Счета", {bin + "kxmanager", data_ + "Bills/", "4"}, "", ""},
      {"greeting", {bin + "scripted", data_ + "Service/greeting.kxa"}, "", ""},
      {"Clients", {}, data_ + "PhoneBooks/Clients.bkx", ""},
      {"Черный список", {}, data_ + "PhoneBooks/Service/blacklist.bkx", ""},
      {"Общий", {bin + "logbook"}, "", "1"},
      {"Новые сообщения", {bin + "logbook"}, "", "5"},
      {"Отправленные сообщения", {bin + "logbook"}, "", "7"},
      {"Ночные факсы", {bin + "logbook"}, "", "9"},
      {"Журнал", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const int index = Find(nodes, c.caption);
    // Must end the test here, because -1 cast to size_t would index far outside the nodes.
    ASSERT_GE(index, 0);
    const TTreeLaunch launch = TreeEntryLaunch(nodes[static_cast<size_t>(index)], *kx::MainIni, data_, bin, 1);
    EXPECT_EQ(launch.argv, c.argv);
    EXPECT_EQ(launch.phoneBookDocument, c.book);
    // Stays empty when the launch writes no journal, which is what the manager, script and book
    // cases expect.
    std::string journal;
    for (const auto& write : launch.writes)
      if (write.key == "LatestViewJournal") journal = write.value;
    EXPECT_EQ(journal, c.journal);
  }
  // Mask 1 stays 1; only 2 and 3 become 4.
  platform::IniFile(kx::MainIni->FileName()).Update([](platform::IniEditor& e) { e.WriteString("View", "MaskIndex", "1"); });
  // The nodes were built while the mask was still 3. The new value shows because the mask is read
  // when the launch is made, not when the tree is built.
  EXPECT_EQ(TreeEntryLaunch(nodes[static_cast<size_t>(Find(nodes, "Входящие"))], *kx::MainIni, data_, bin, 1).argv.back(), "1");
}

// A program folder whose programs write their arguments, one per line, to <name>.<n>.args.
class ApplicationTreeFormTest : public ApplicationTreeTest {
 protected:
  // The scripts number their starts by counting the .args files already there: the first writes
  // <name>.0.args, the next <name>.1.args. Each writes to a .tmp file and renames it, so a polling
  // test cannot read half a list. No logbook is made, and the tests of a failed start depend on
  // that.
  ApplicationTreeFormTest() {
    programs_ = data_ + "bin/";
    fs::create_directories(programs_);
    for (const char* name : {"kxmanager", "scripted", "phonedesk"}) {
      const std::string program = programs_ + name;
      std::ofstream(program) << "#!/bin/sh\nn=$(ls " << programs_ << name << ".*.args 2>/dev/null | wc -l)\n"
                             << "printf '%s\\n' \"$@\" > " << programs_ << name << ".$n.tmp && mv " << programs_ << name
                             << ".$n.tmp " << programs_ << name << ".$n.args\n";
      fs::permissions(program, fs::perms::owner_all);
    }
    // ProgramPath is global, so the destructor puts it back for the tests that follow.
    savedProgramPath_ = kx::ProgramPath;
    kx::ProgramPath = programs_;
    form_.resize(300, 600);
    auto* layout = new QVBoxLayout(&form_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar_);
    tree_ = new TApplicationTree(&form_, menuBar_, [this](const std::string& error) { errors_.push_back(error); });
    tree_->BuildApplicationTree();
    // Items in a collapsed branch have no visible rectangle, and ClickNode needs one to aim at.
    tree_->Tree()->expandAll();
    form_.show();
  }
  ~ApplicationTreeFormTest() override { kx::ProgramPath = savedProgramPath_; }

  // Returns at the first sight of a start, with all starts found by then; a later one needs
  // another call. A wait of 0 still looks once, because the check comes after the body. Each
  // string holds one start's arguments, each ended by a newline.
  std::vector<std::string> Starts(const std::string& name, std::chrono::milliseconds wait = 3s) {
    std::vector<std::string> starts;
    const auto until = std::chrono::steady_clock::now() + wait;
    do {
      starts.clear();
      for (int n = 0; fs::exists(programs_ + name + "." + std::to_string(n) + ".args"); ++n)
        starts.push_back(folder_.ReadUtf8("bin/" + name + "." + std::to_string(n) + ".args"));
      if (!starts.empty()) break;
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < until);
    return starts;
  }
  void ClickNode(const std::string& caption) {
    const int index = Find(tree_->Nodes(), caption);
    // A failed ASSERT leaves only this helper; the calling test goes on without the click.
    ASSERT_GE(index, 0) << caption;
    QTreeWidget* view = tree_->Tree();
    // visualItemRect gives viewport coordinates, so the click must go to the viewport and not to
    // the tree widget.
    const QRect rect = view->visualItemRect(tree_->Item(index));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }

  QWidget form_;
  // Must be declared after form_, which is its parent and deletes it.
  QMenuBar* menuBar_ = new QMenuBar(&form_);
  TApplicationTree* tree_ = nullptr;
  std::string programs_, savedProgramPath_;
  std::vector<std::string> errors_;
};

TEST_F(ApplicationTreeFormTest, TwoClicksWithinFourTicksStartTheManagerOnceOnTheReceiveFolderWithMaskFour) {
  kx::testing::SaveGrab(form_, "movrafax_application_tree");
  ClickNode("Входящие");
  ClickNode("Входящие");
  EXPECT_EQ(Starts("kxmanager"), std::vector<std::string>{data_ + "In/\n4\n"});
  // Starts returned as soon as the first file was there. This pause gives a wrong second start
  // time to appear before the count is checked again.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Starts("kxmanager").size(), 1u);
  // Four ticks open the click guard again. Without them the click on "Счета" could be swallowed
  // like the second one above.
  for (int tick = 0; tick < 4; ++tick) tree_->Tick();
  ClickNode("Счета");
  // WaitFor does the polling here, so Starts is asked for a single look each time.
  EXPECT_TRUE(WaitFor([&] { return Starts("kxmanager", 0ms).size() == 2; }, 3s));
  EXPECT_EQ(Starts("kxmanager").back(), data_ + "Bills/\n4\n");
}

// Every node and menu item has its picture; a group of lists shows an open folder while expanded
// and a closed one while collapsed, and the lists their own.
TEST_F(ApplicationTreeFormTest, NodesAndMenuItemsShowTheirPictures) {
  const std::vector<TTreeNode>& nodes = tree_->Nodes();
  for (size_t i = 0; i < nodes.size(); ++i)
    EXPECT_FALSE(tree_->Item(static_cast<int>(i))->icon(0).isNull()) << nodes[i].caption;
  // Separators and the entries that only open a submenu are left out of the check.
  for (QMenu* menu : menuBar_->findChildren<QMenu*>())
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && !action->menu()) {
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
      }
  // Icons cannot be compared with each other, so both are drawn at 16 by 16 and compared by their
  // pixels.
  const auto image = [&](const std::string& caption) {
    return tree_->Item(Find(nodes, caption))->icon(0).pixmap(16, 16).toImage();
  };
  QTreeWidgetItem* reports = tree_->Item(Find(nodes, "Встроенные отчеты"));
  reports->setExpanded(true);
  // Taken while the group is expanded; the collapse below must change the picture of this same
  // item.
  const QImage open = image("Встроенные отчеты");
  reports->setExpanded(false);
  EXPECT_NE(image("Встроенные отчеты"), open);
  EXPECT_EQ(image("Встроенные отчеты"), image("Входящие")) << "a closed folder, as the manager's folders";
  EXPECT_NE(image("Черный список"), image("Белый список"));
  EXPECT_NE(image("Быстрый набор"), image("Черный список"));
}

TEST_F(ApplicationTreeFormTest, AMenuItemOpensItsNodeAndAPhoneBookGoesToThePhoneBookWithCodeSix) {
  auto* menu = menuBar_->findChild<QMenu*>("NPhoneBook");
  ASSERT_NE(menu, nullptr);
  QAction* clients = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == "Clients") clients = action;
  ASSERT_NE(clients, nullptr);
  clients->trigger();
  // The code is the only argument. The book itself travels through the settings, [Spr] NameSpr,
  // which the next check reads.
  EXPECT_EQ(Starts("phonedesk"), std::vector<std::string>{"6\n"});
  EXPECT_EQ(kx::MainIni->ReadString("Spr", "NameSpr", ""), data_ + "PhoneBooks/Clients.bkx");
  EXPECT_EQ(kx::MainIni->ReadString("Spr", "cwab", ""), "0");
  auto* scripts = menuBar_->findChild<QMenu*>("ActionScriptEd1");
  ASSERT_NE(scripts, nullptr);
  ASSERT_EQ(scripts->actions().size(), 2);
  // Scripts are sorted, so the last of the two is greeting. No Tick runs between the two menu
  // choices, so the guard against a second click in the tree must not hold this one back.
  scripts->actions().back()->trigger();
  EXPECT_EQ(Starts("scripted"), std::vector<std::string>{data_ + "Service/greeting.kxa\n"});
}

TEST_F(ApplicationTreeFormTest, GroupsAreSkippedByTheArrowKeysAndEnterOpensTheEntry) {
  QTreeWidget* view = tree_->Tree();
  view->setFocus();
  // The last built-in report; the next row is the heading "Настраиваемые отчеты", and the first
  // custom report comes after it. Up must pass over the heading in the same way.
  view->setCurrentItem(tree_->Item(Find(tree_->Nodes(), "Отправленные сообщения")));
  QTest::keyClick(view, Qt::Key_Down);
  // The custom reports' heading is passed over.
  EXPECT_EQ(view->currentItem(), tree_->Item(Find(tree_->Nodes(), "Звонки клиентов")));
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(view->currentItem(), tree_->Item(Find(tree_->Nodes(), "Отправленные сообщения")));
  view->setCurrentItem(tree_->Item(Find(tree_->Nodes(), "Служебные")));
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(Starts("kxmanager"), std::vector<std::string>{data_ + "Service/\n4\n"});
}

// A 16-bit mono wave file of 8000 Hz holding `samples`.
void WriteWave(const std::string& file, const std::vector<int16_t>& samples) {
  // Two bytes a sample: 1600 samples make 3200 data bytes, a RIFF size of 36 + 3200 = 3236 and a
  // file of 3244. Values are written as they lie in memory, which gives the little-endian order of
  // a wave file only on a little-endian machine.
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + data);
  out << "WAVEfmt ";
  // The format block: its size 16, PCM, one channel, 8000 samples and 16000 bytes a second, 2
  // bytes a frame, 16 bits a sample. The comma operator keeps the writes in this order.
  u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
  out << "data";
  u32(data);
  out.write(reinterpret_cast<const char*>(samples.data()), data);
}

TEST_F(ApplicationTreeFormTest, ALogBookThatCannotStartShowsTheLaunchersErrorAndWritesTheJournal) {
  // The error sound (3) plays on the file audio device.
  std::vector<int16_t> samples(1600);
  // A sawtooth from -10000 to 9500 that repeats every 40 samples: 200 Hz for 0.2 seconds at the
  // rate of WriteWave.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 40) * 500 - 10000);
  fs::create_directories(data_ + "Sounds");
  WriteWave(data_ + "Sounds/" + std::string(kx::EventSoundName(3)) + ".wav", samples);
  const std::string played = data_ + "played.wav";
  platform::testing::ScopedEnv output("KX_AUDIO_OUTPUT", "file:" + played);
  // Sound n is bit n - 1 of the mask, so 1 << 2 lets only sound 3 through.
  const uint32_t savedMask = kx::EventSoundMask.exchange(1u << 2);
  ClickNode("Входящие сессии");
  EXPECT_TRUE(WaitFor([&] {
    std::error_code error;
    return fs::file_size(played, error) >= 44 + samples.size() * 2;
  }, 5s)) << "the error sound was not played";
  // Put back before the first ASSERT, which could otherwise leave the test with the global mask
  // changed.
  kx::EventSoundMask = savedMask;
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("logbook"), std::string::npos) << errors_[0];
  // Report 3 is chosen even though its program did not start, so the setting does not depend on a
  // successful launch.
  EXPECT_EQ(kx::MainIni->ReadInteger("Report", "LatestViewJournal", 0), 3);
}

TEST_F(ApplicationTreeFormTest, AClickOnTheNewMessagesCounterOpensTheReportOfNewMessages) {
  QLabel counter(&form_);
  tree_->AttachNewMessagesLabel(&counter);
  QTest::mouseClick(&counter, Qt::LeftButton);
  // No log book in this program folder: the start fails, the journal is chosen all the same.
  EXPECT_EQ(kx::MainIni->ReadInteger("Report", "LatestViewJournal", 0), 5);
  EXPECT_EQ(errors_.size(), 1u);
}

// The real message manager of this build, started from the tree on the receive folder.
class ApplicationTreeRun : public ::testing::Test, public testing::PrivateSuite {
 protected:
  // This fixture does not build on SettingsFixture and sets the globals itself. MainIni must be
  // opened before MakeFixture, which asks it for the file to write.
  ApplicationTreeRun() {
    kx::testing::App();
    savedData_ = kx::DataPath;
    savedProgram_ = kx::ProgramPath;
    kx::DataPath = data_;
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    kx::MainIni = std::make_unique<kx::TIniFile>(data_ + "movrafax.ini");
    MakeFixture(data_);
  }
  ~ApplicationTreeRun() override {
    // The settings object goes first, while the data folder it was opened on still exists.
    kx::MainIni.reset();
    kx::DataPath = savedData_;
    kx::ProgramPath = savedProgram_;
  }
  std::string savedData_, savedProgram_;
};

TEST_F(ApplicationTreeRun, TheReceiveFolderOpensInTheRealMessageManagerWithMaskFour) {
  fs::create_directories(data_ + "In");
  ASSERT_TRUE(faxsim::WriteTestPages(data_ + "In/f0000001.tif", 1, 200));
  QWidget form;
  // No menu bar is given, so the tree must also build without one. Any launch error fails the test
  // at once.
  TApplicationTree tree(&form, nullptr, [](const std::string& error) { ADD_FAILURE() << error; });
  tree.BuildApplicationTree();
  tree.OpenTreeEntry(Find(tree.Nodes(), "Входящие"));
  platform::WindowId window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = platform::FindWindow("TManagerMainForm", "MovraFax")) != 0; }, 20s))
      << "no message manager window";
  // Started by its argument vector: the folder and the mask as two items.
  const std::vector<pid_t> managers = testing::OurPrograms("kxmanager");
  ASSERT_EQ(managers.size(), 1u);
  const pid_t manager = managers.front();
  std::ifstream cmdline("/proc/" + std::to_string(manager) + "/cmdline", std::ios::binary);
  const std::string arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  // In /proc each argument ends with a zero byte, the last one too. The zeros are added as
  // characters, because a "\0" literal would add nothing to a std::string.
  EXPECT_EQ(arguments, std::string(KX_PROGRAM_DIR) + "/kxmanager" + '\0' + data_ + "In/" + '\0' + "4" + '\0');
  platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(window); }, 10s));
  // The mask it was given (all messages, for 3) is the one it leaves at close.
  EXPECT_TRUE(WaitFor([&] { return kx::TIniFile(data_ + "movrafax.ini").ReadInteger("View", "MaskIndex", -1) == 4; }, 5s));
}

}  // namespace
}  // namespace movrafax

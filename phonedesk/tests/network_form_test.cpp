// The phone book in the network edition, offscreen, with the outside network components played
// by shared records this test makes: a client shows the copies of the global books only while
// its status record gives it access, and searches and edits its local books without the network
// library; the network server makes, renames and deletes global books and tells the server, and
// reads a shown global book again when another program changed it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <cstring>

#include "phonedesk/network_state.h"
#include "phonedesk/tests/form_fixture.h"
#include "platform/shm/shared_memory.h"

namespace phonedesk {
namespace {

using namespace testing;

constexpr size_t kServerChangedOffset = 2572;

class PhonedeskNetwork : public ::testing::Test, public FormSuite {
 protected:
  std::string Global() const { return Books() + "GlobalBooks/"; }
  QTableView* View(int list) const { return form->findChild<QTableView*>(list == 0 ? "Spis_spr" : "spis_spr1"); }
  static void SetField(platform::SharedMemory& record, size_t offset, int32_t value) {
    std::memcpy(static_cast<char*>(record.data()) + offset, &value, sizeof value);
  }
  static int32_t FieldOf(const platform::SharedMemory& record, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, static_cast<const char*>(record.data()) + offset, sizeof value);
    return value;
  }
  bool TreeHas(const std::string& text) const {
    const std::vector<std::string> texts = TreeTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Chooses the item of the menu that pops up next.
  static void ChooseFromMenu(const QString& text) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [text, poll] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) {
        QTimer::singleShot(20, *poll);
        return;
      }
      for (QAction* action : menu->actions())
        if (action->text() == text) {
          menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
          return;
        }
      ADD_FAILURE() << "no menu item " << text.toStdString();
      menu->close();
    };
    QTimer::singleShot(0, *poll);
  }
  void SelectNode(const std::string& text) {
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
      if ((*it)->text(0).toStdString() == text) Tree()->setCurrentItem(*it);
  }
};

TEST_F(PhonedeskNetwork, AClientShowsTheGlobalCopiesOnlyWhileItsStatusRecordGivesAccess) {
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров", "", "5551234"}, {"Сидоров", "", "5554321"}}));
  WriteBook(Global() + "Общий.bkx", Subscribers({{"Склад", "", "5557777"}}));
  Settings({{"User", "Client", "1"}});
  ASSERT_TRUE(Start());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Справочники", "Клиенты (2)", "Создать новый"}));
  ASSERT_NE(form->findChild<QTimer*>("Timer1"), nullptr);
  EXPECT_TRUE(form->findChild<QTimer*>("Timer1")->isActive());

  // Without the network library the local books are searched as ever.
  Answer({[](QDialog& d) {
    d.findChild<QRadioButton*>("ffild1")->click();
    TypeInto(d, "model", "Сидоров");
    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  }});
  View(0)->setFocus();
  QTest::keyClick(View(0), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 5000));
  EXPECT_EQ(form->Lists[1].tempBook ? Names(1) : std::vector<std::string>{}, std::vector<std::string>{"Сидоров"});

  // The outside network client comes up later, connected with read access.
  platform::SharedMemory status;
  ASSERT_TRUE(status.Create(kClientStatusName, 1024));
  SetField(status, kStatusConnectedOffset, 1);
  SetField(status, kStatusAccessOffset, static_cast<int32_t>(kAccessRead));
  ASSERT_TRUE(QTest::qWaitFor([&] { return TreeHas("Общие"); }, 3000));
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Справочники", "Общие", "Общий (1)", "Персональные", "Клиенты (2)",
                                                   "Создать новый"}));
  ClickNode("Общий (1)");
  ASSERT_EQ(form->Lists[0].bookPath, Global() + "Общий.bkx");
  EXPECT_TRUE(form->Lists[0].readOnly);  // its changes could not reach the server
  EXPECT_FALSE(form->E_new->isEnabled());
  Grab("ru-client-global");

  // Access withdrawn: the list goes back to a local book and the group goes.
  SetField(status, kStatusAccessOffset, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !TreeHas("Общие"); }, 3000));
  EXPECT_EQ(form->Lists[0].bookPath, Books() + "Клиенты.bkx");
  EXPECT_TRUE(fs::exists(Global() + "Общий.bkx"));
}

TEST_F(PhonedeskNetwork, TheServerMakesRenamesAndDeletesGlobalBooksAndTellsTheServerEachTime) {
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров", "", "5551234"}}));
  Settings({{"Server", "Server", "1"}});
  platform::SharedMemory server;
  ASSERT_TRUE(server.Create("KXServerMapFile", 4096));
  ASSERT_TRUE(Start());
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"Справочники", "Специальные", "Черный список (0)", "Белый список (0)",
                                                   "Общие", "Персональные", "Клиенты (1)", "Создать новый"}));

  ChooseFromMenu("Общий");
  form->F_new->trigger();
  const std::string made = Global() + "Справочник 1.bkx";
  ASSERT_TRUE(fs::exists(made));
  EXPECT_TRUE(fs::exists(Global() + "Справочник 1.cfg"));
  EXPECT_EQ(FieldOf(server, kServerChangedOffset), -1);
  EXPECT_EQ(form->Lists[0].bookPath, made);
  EXPECT_FALSE(form->Lists[0].readOnly);
  EXPECT_TRUE(form->E_new->isEnabled());
  QTest::qWait(50);  // kxabon's notice of the new book, this window's own
  EXPECT_EQ(TreeTexts()[5], "Справочник 1 (0)");

  SetField(server, kServerChangedOffset, 0);
  SelectNode("Справочник 1 (0)");
  form->F_saveAs->trigger();
  TypeNodeName("Склад");
  ASSERT_TRUE(fs::exists(Global() + "Склад.bkx"));
  EXPECT_TRUE(fs::exists(Global() + "Склад.cfg"));
  EXPECT_FALSE(fs::exists(made));
  EXPECT_FALSE(fs::exists(Global() + "Справочник 1.cfg"));
  EXPECT_EQ(FieldOf(server, kServerChangedOffset), -1);

  SetField(server, kServerChangedOffset, 0);
  SelectNode("Склад (0)");
  ASSERT_TRUE(form->F_del->isEnabled());
  form->F_del->trigger();
  EXPECT_FALSE(fs::exists(Global() + "Склад.bkx")) << (boxes.empty() ? "" : boxes.back());
  EXPECT_FALSE(fs::exists(Global() + "Склад.cfg"));
  EXPECT_EQ(FieldOf(server, kServerChangedOffset), -1);
  EXPECT_FALSE(TreeHas("Склад (0)"));
  EXPECT_EQ(form->Lists[0].bookPath, Books() + "Клиенты.bkx");

  // A personal book is still made the usual way, and the server hears nothing of it.
  SetField(server, kServerChangedOffset, 0);
  ChooseFromMenu("Персональный");
  form->F_new->trigger();
  TypeNodeName("Мой");
  EXPECT_TRUE(fs::exists(Books() + "Мой.bkx"));
  EXPECT_EQ(FieldOf(server, kServerChangedOffset), 0);
}

TEST_F(PhonedeskNetwork, TheServerReadsAShownGlobalBookAgainWhenAnotherProgramChangedIt) {
  const std::string book = Global() + "Общий.bkx";
  WriteBook(Books() + "Клиенты.bkx", Subscribers({{"Петров", "", "5551234"}}));
  WriteBook(book, Subscribers({{"Альфа"}, {"Бета"}, {"Гамма"}}));
  Settings({{"Server", "Server", "1"}, {"Spr", "Modspr", "1"}, {"Spr", "NameSpr", Books() + "Клиенты.bkx"},
            {"Spr", "Name1Spr", book}});
  ASSERT_TRUE(Start());
  ASSERT_EQ(form->Lists[1].bookPath, book);
  form->SelectListItem(1, 1);
  std::vector<TAbonRecord> records = Subscribers({{"Альфа"}, {"Бета"}, {"Гамма"}, {"Дельта"}});
  WriteBook(book, records);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Lists[1].items.size() == 4; }, 5000));
  EXPECT_EQ(Names(1)[static_cast<size_t>(form->CurrentRow(1))], "Бета");

  // The list's view settings go into the book's view file, not into the book.
  TBookHeader before {};
  kx::ReadBookRecord(book, 0, &before);
  View(1)->setColumnWidth(1, 123);
  form->SaveListView(1);
  TBookHeader after {}, view {};
  kx::ReadBookRecord(book, 0, &after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  ASSERT_TRUE(ReadGlobalView(book, view));
  EXPECT_EQ(view.ColumnWidths[form->Lists[1].columns[0]], 123);
}

}  // namespace
}  // namespace phonedesk

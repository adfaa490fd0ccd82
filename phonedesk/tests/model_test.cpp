// The record list model over a book read in blocks: Qt's model checks, every row keeping its
// record number, the details read only for the rows shown, and the texts of the columns.
#include "phonedesk/record_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>

#include "client/common/tests/widgets_test_support.h"
#include "phonedesk/book_store.h"
#include "phonedesk/tests/book_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

// The index is the column's identity, as used by ColumnOf: 2 is the name, 4 the fax, 6 the notes.
const std::vector<std::string> kCaptions = {"   ", "Титул", "Имя", "Организация", "Факс", "Телефон", "Примечание",
                                            "", "", "", ""};

// The tests, Load and the model share `list_`: a test may change the items directly, but must then
// tell the model.
class RecordListModel : public ::testing::Test {
 protected:
  void SetUp() override { kx::testing::App(); }
  // Loads the book into the list the way the window does.
  int Load(const std::string& path) {
    list_.bookPath = path;
    list_.items.clear();
    // Record 0 is the header. It must be read first, because both the field key and the column
    // layout come from it, and the key is needed to read the records.
    kx::ReadBookRecord(path, 0, &list_.header);
    list_.fieldKey = kx::BookKey(list_.header);
    ApplyHeaderLayout(list_, kCaptions);
    return ReadBookBlocks(path, false, list_.fieldKey, [this](const TAbonRecord& record, int32_t recordNo) {
      list_.items.push_back(ItemFromRecord(record, recordNo));
    });
  }
  // Tests ask by identity because the view column depends on the header's order and mask.
  int ColumnOf(int identity) const { return ViewColumnOf(list_, identity); }

  platform::testing::TempFolder top_;
  TListState list_;
  TListRules rules_;
};

TEST_F(RecordListModel, ABigBookLoadsInBlocksAndPassesQtsModelChecks) {
  std::vector<TAbonRecord> records;
  for (int i = 0; i < 5000; ++i) {
    TSubscriber s("Фамилия" + std::to_string(i), "Имя", std::to_string(1000000 + i));
    s.notes = "заметка " + std::to_string(i);
    records.push_back(RecordOf(s));
  }
  const std::string path = top_ / "big.bkx";
  WriteBook(path, records, HeaderWith(kx::MakePasswordCheck("secret")));
  EXPECT_EQ(Load(path), 3);
  ASSERT_EQ(list_.items.size(), 5000u);
  // Record numbers start at 1, after the header, so the item at index i holds record i + 1.
  for (size_t i = 0; i < list_.items.size(); ++i) ASSERT_EQ(list_.items[i].RecordNo, static_cast<int32_t>(i) + 1);

  TRecordListModel model(list_, rules_, kCaptions);
  // The tester stays attached to the end of the test, so it also watches the reset after the sort.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 5000);
  EXPECT_EQ(model.headerData(ColumnOf(4), Qt::Horizontal, Qt::DisplayRole).toString(), "Факс");

  // The texts of a row come from the scrambled book, its notes only when they are shown.
  const QModelIndex name = model.index(4321, ColumnOf(2));
  EXPECT_EQ(model.data(name, Qt::DisplayRole).toString(), " Фамилия4321 Имя ");
  EXPECT_EQ(model.data(model.index(4321, ColumnOf(4)), Qt::DisplayRole).toString(), "1004321");
  // The name and the fax came without the details; asking for the notes is what reads them.
  EXPECT_TRUE(list_.items[4321].DetailsPending);
  EXPECT_EQ(model.data(model.index(4321, ColumnOf(6)), Qt::DisplayRole).toString(), "заметка 4321");
  EXPECT_FALSE(list_.items[4321].DetailsPending);
  EXPECT_FALSE(list_.items[4322].DetailsPending) << "details are read a screenful at a time";
  EXPECT_TRUE(list_.items[100].DetailsPending);

  // A sort keeps every row with its record.
  SortItems(list_.items, 12, rules_);
  // The sort rearranged the items without the model's knowledge, so the model must announce it.
  model.Reset();
  // Names compare as text, where 999 ranks above 4999, so it leads this falling order. It was made
  // with i = 999, hence record 1000.
  EXPECT_EQ(model.data(model.index(0, ColumnOf(2)), Qt::DisplayRole).toString(), " Фамилия999 Имя ");
  EXPECT_EQ(list_.items[0].RecordNo, 1000);
}

TEST_F(RecordListModel, AppendedAndChangedRowsAreAnnounced) {
  const std::string path = top_ / "small.bkx";
  WriteBook(path, Subscribers({{"Один"}, {"Два"}}));
  EXPECT_EQ(Load(path), 1);
  TRecordListModel model(list_, rules_, kCaptions);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // AppendItem adds the row and announces it itself, while the direct assignment to items[0] below
  // needs RowChanged.
  model.AppendItem(FullItemFromRecord(RecordOf({"Три"}), 3));
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.data(model.index(2, ColumnOf(2)), Qt::DisplayRole).toString(), " Три ");
  list_.items[0] = FullItemFromRecord(RecordOf({"Первый"}), 1);
  model.RowChanged(0);
  EXPECT_EQ(model.data(model.index(0, ColumnOf(2)), Qt::DisplayRole).toString(), " Первый ");
}

TEST_F(RecordListModel, DetailsOfRecordsTheBookNoLongerHoldsStayPending) {
  const std::string path = top_ / "shrunk.bkx";
  WriteBook(path, Subscribers({{"Один"}, {"Два"}}));
  EXPECT_EQ(Load(path), 1);
  TRecordListModel model(list_, rules_, kCaptions);
  // The book shrinks after loading, so the list still has a row for record 2. Reading details must
  // cope with that: row 0 is filled, and row 1 keeps its pending mark instead of passing for a
  // record with empty details.
  WriteBook(path, Subscribers({{"Один"}}));
  model.ReadDetails(0, 1);
  EXPECT_FALSE(list_.items[0].DetailsPending);
  EXPECT_TRUE(list_.items[1].DetailsPending);
}

}  // namespace
}  // namespace phonedesk

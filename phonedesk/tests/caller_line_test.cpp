// A subscriber added in the phone book's window is known to the engine: a fax machine of the
// faxsim bench calls with that number as its caller ID, the engine finds the subscriber in the
// books and the received fax's log-book record names him.
#include <gtest/gtest.h>

#include <QPushButton>

#include <chrono>
#include <thread>

#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "shared_records/line_record.h"
#include "phonedesk/tests/form_fixture.h"
#include "platform/process/process.h"
#include "tests/engine_data_folder.h"
#include "tools/faxsim/faxsim_client.h"

namespace phonedesk {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr const char* kCaller = "5557654";

// The log-book records of calls from that number.
std::vector<TLogRecord> RecordsFrom(const std::string& data, const std::string& number) {
  std::vector<TLogRecord> found;
  for (const TLogRecord& record : kxtest::LogBookRecords(data))
    if (kx::FieldText(record.Phone).find(number) != std::string::npos) found.push_back(record);
  return found;
}

class CallerFromThePhoneBook : public ::testing::Test, public FormSuite {
 protected:
  CallerFromThePhoneBook() {
    Settings({{"Modem1", "COMPort", "9"},
              {"Modem1", "COMDevice", line_},
              {"Modem1", "Protocol", "1"},
              {"MovraDrv1", "pCID", "1"},
              {"Receive1", "AutoReceive", "1"},
              {"Receive1", "Rings", "3"},
              {"Receive1", "RecPath", data_ + "In/"},
              {"Voice1", "AnswerMode", "96"},
              {"Voice1", "ShowAonPanel", "1"},
              {"History", "ShowAonInt", "120"}});
  }
  // The bench's fax machine calls the engine once with the caller ID; the log-book record of the
  // call and the engine's line log.
  void Call(TLogRecord& record, std::string& logs) {
    const size_t before = RecordsFrom(data_, kCaller).size();
    const std::string page = objects_.folder().path() + "/page.tif";
    ASSERT_TRUE(faxsim::WriteTestPages(page, 1, 100));
    faxsim::BenchProcess calling;
    std::string error;
    ASSERT_TRUE(calling.Start({"--mode", "call", "--tx", page, "--model", "class1-cid", "--caller-id", kCaller,
                               "--link", line_, "--rings", "6", "--timeout", "120"},
                              &error))
        << error;
    platform::Process engine;
    ASSERT_EQ(engine.Start({KX_ENGINE}), 0);
    const bool received = platform::testing::WaitFor(
        [&] { return RecordsFrom(data_, kCaller).size() > before || !engine.Running(); }, 150s);
    EXPECT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
    int exitCode = -1;
    if (!engine.Wait(30000, &exitCode)) engine.End(3000);
    calling.Kill();
    logs = kxtest::EngineLogs(data_);
    ASSERT_TRUE(received) << logs;
    const std::vector<TLogRecord> records = RecordsFrom(data_, kCaller);
    ASSERT_EQ(records.size(), before + 1);
    record = records.back();
  }
  static std::string Addressee(const TLogRecord& record) {
    return platform::Cp1251ToUtf8(kx::FieldText(record.Addressee));
  }
  // The password dialog of "Пароль" answered with `password` (typed twice when it is set).
  void ChangePassword(const char* password, bool setting) {
    const auto type = [password](const char* field) {
      return [password, field](QDialog& d) {
        TypeInto(d, field, QString::fromUtf8(password));
        QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
      };
    };
    if (setting) Answer({type("Ed_pass"), type("Ed1_pass")});
    else Answer({type("Ed_pass")});
    form->F_pass->trigger();
  }

  std::string line_ = objects_.folder().path() + "/line";
  platform::testing::ScopedEnv display_{"DISPLAY", ":kx-test-none"};
};

TEST_F(CallerFromThePhoneBook, TheEngineNamesASubscriberAddedInTheWindowOnlyWhileHisBookHasNoPassword) {
  const std::string book = Books() + "Клиенты.bkx";
  WriteBook(book, {});
  Settings({{"Spr", "NameSpr", book}});
  ASSERT_TRUE(Start());
  Answer({[](QDialog& d) {
    TypeInto(d, "Fild_fam", "Петров");
    TypeInto(d, "Fild_im", "Иван");
    TypeInto(d, "Fild_tel", kCaller);
    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  }});
  form->E_new->trigger();
  ASSERT_EQ(RecordsIn(book), 2);
  ChangePassword("секрет", true);
  ASSERT_TRUE(kx::IsProtectedBook([&] {
    TBookHeader header;
    kx::ReadBookRecord(book, 0, &header);
    return header;
  }()));
  form->close();

  TLogRecord record;
  std::string logs;
  Call(record, logs);
  EXPECT_EQ(Addressee(record).find("Петров"), std::string::npos) << "named from a protected book: " << Addressee(record);

  Answer({[](QDialog& d) {
    TypeInto(d, "Ed_pass", "секрет");
    QTest::keyClick(d.findChild<QLineEdit*>("Ed_pass"), Qt::Key_Return);
  }});
  ASSERT_TRUE(Start());
  ASSERT_EQ(form->Lists[0].bookPath, book);
  ChangePassword("секрет", false);
  form->close();
  Call(record, logs);
  EXPECT_NE(logs.find("Full SearchAbonent result=10"), std::string::npos) << logs;
  EXPECT_NE(Addressee(record).find("Петров Иван"), std::string::npos) << Addressee(record);
}

}  // namespace
}  // namespace phonedesk

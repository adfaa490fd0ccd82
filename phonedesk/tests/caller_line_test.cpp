// A subscriber added in the phone book's window is known to the engine: a fax machine of the
// faxsim bench calls with that number as its caller ID, the engine finds the subscriber in the
// books and the received fax's log-book record names him.
#include <gtest/gtest.h>

#include <QPushButton>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "kxdrv32/core/line_record.h"
#include "phonedesk/tests/form_fixture.h"
#include "platform/process/process.h"
#include "tools/faxsim/faxsim_client.h"

namespace phonedesk {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr const char* kCaller = "5557654";

std::string AllLogs(const std::string& folder) {
  std::string text;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::ifstream in(entry.path(), std::ios::binary);
    text += std::string(std::istreambuf_iterator<char>(in), {});
  }
  return text;
}

std::string CText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The log-book records of calls from that number.
std::vector<TLogRecord> RecordsFrom(const std::string& data, const std::string& number) {
  kx::TLogBookImage image;
  std::vector<TLogRecord> found;
  if (!kx::ReadLogBook(kx::LogBookPath(data), image)) return found;
  for (const TLogRecord& record : image.records)
    if (CText(record.Phone, sizeof record.Phone).find(number) != std::string::npos) found.push_back(record);
  return found;
}

class CallerFromThePhoneBook : public ::testing::Test, public FormSuite {};

TEST_F(CallerFromThePhoneBook, TheEngineFindsASubscriberAddedInTheWindowAndNamesHimInTheLogBook) {
  const std::string book = Books() + "Клиенты.bkx";
  WriteBook(book, {});
  ASSERT_TRUE(Start());
  Answer({[](QDialog& d) {
    TypeInto(d, "Fild_fam", "Петров");
    TypeInto(d, "Fild_im", "Иван");
    TypeInto(d, "Fild_tel", kCaller);
    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  }});
  form->E_new->trigger();
  ASSERT_EQ(RecordsIn(book), 2);
  form->close();
  form.reset();

  const std::string line = objects_.folder().path() + "/line";
  Settings({{"Modem1", "COMPort", "9"},
            {"Modem1", "COMDevice", line},
            {"Modem1", "Protocol", "1"},
            {"MovraDrv1", "pCID", "1"},
            {"Receive1", "AutoReceive", "1"},
            {"Receive1", "Rings", "3"},
            {"Receive1", "RecPath", data_ + "In/"},
            {"Voice1", "AnswerMode", "96"},
            {"Voice1", "ShowAonPanel", "1"},
            {"History", "ShowAonInt", "120"}});
  platform::testing::ScopedEnv display("DISPLAY", ":kx-test-none");
  const std::string page = objects_.folder().path() + "/page.tif";
  ASSERT_TRUE(faxsim::WriteTestPages(page, 1, 100));
  faxsim::BenchProcess calling;
  std::string error;
  ASSERT_TRUE(calling.Start({"--mode", "call", "--tx", page, "--model", "class1-cid", "--caller-id", kCaller, "--link",
                             line, "--rings", "6", "--timeout", "120"},
                            &error))
      << error;
  platform::Process engine;
  ASSERT_EQ(engine.Start({KX_ENGINE}), 0);
  const bool received = platform::testing::WaitFor(
      [&] { return !RecordsFrom(data_, kCaller).empty() || !engine.Running(); }, 150s);
  EXPECT_EQ(SendCommandText(1, false, "/e"), CommandSendResult::kSent);
  int exitCode = -1;
  if (!engine.Wait(30000, &exitCode)) engine.End(3000);
  calling.Kill();
  const std::string logs = AllLogs(data_ + "Logs");
  ASSERT_TRUE(received) << logs;
  EXPECT_NE(logs.find("Full SearchAbonent result=10"), std::string::npos) << logs;
  const std::vector<TLogRecord> records = RecordsFrom(data_, kCaller);
  ASSERT_EQ(records.size(), 1u);
  const std::string addressee = platform::Cp1251ToUtf8(CText(records.front().Addressee, sizeof records.front().Addressee));
  EXPECT_NE(addressee.find("Петров Иван"), std::string::npos) << addressee;
}

}  // namespace
}  // namespace phonedesk

// The engine on the simulated line (the demo) receives a fax and shows it in the running
// message manager through its request to the manager's window.
#include <gtest/gtest.h>

#include <QImage>

#include "client/common/lang_unit.h"
#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "client/common/page_image.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/manager_messages.h"
#include "kxmanager/page_viewer.h"
#include "kxmanager/tests/manager_fixture.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace kxmanager {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr char kCaption[] = "MovraFax: Менеджер сообщений";

// The demo's engine receives a fax on the simulated line and asks the running manager to show it.
TEST(ManagerWithTheEngine, TheDemosReceivedFaxIsShownInTheRunningManager) {
  platform::testing::TempFolder work;
  const std::string sample = work / "sample.tif";
  ASSERT_TRUE(WriteFaxTiff(sample, 2, 400, true, TSquare{300, 100, 100}));
  Child demo({std::string(KX_PROGRAM_DIR) + "/faxdemo", sample, work.path(), "14400"});
  ASSERT_TRUE(demo.started());
  // The manager joins the demo's private runtime folder, namespace and registry.
  ScopedEnv runtime("XDG_RUNTIME_DIR", work / "run");
  ScopedEnv space("KX_NAMESPACE", "demo" + std::to_string(demo.pid()));
  ScopedEnv registry("KX_REGISTRY_FILE", work / "registry.ini");
  ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
  ScopedEnv display("DISPLAY", std::nullopt);
  const std::string settingsFile = work / "engine/movrafax.ini";
  ASSERT_TRUE(WaitFor([&] {
    return fs::exists(work / "registry.ini") &&
           !platform::IniFile(settingsFile).ReadString("Receive1", "RecPath", "").empty();
  }, 30s));
  // The line shows what it receives automatically (read again when the demo switches answering on).
  platform::IniFile(settingsFile).WriteString("Receive1", "OpenAutoRecFile", "1");
  Child manager({std::string(KX_PROGRAM_DIR) + "/kxmanager"});
  platform::WindowId window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = platform::FindWindow(kManagerWindowClass, kCaption)) != 0; }, 20s));

  EXPECT_EQ(WaitForExit(demo, 280s), 0) << "the demo did not end normally";
  kx::TLogBookImage book;
  ASSERT_TRUE(kx::ReadLogBook(kx::LogBookPath(work / "engine/"), book));
  ASSERT_EQ(book.records.size(), 2u);
  const TLogRecord& received = book.records[1];
  const std::string file = platform::Cp1251ToUtf8(kx::FieldText(received.FileName));
  ASSERT_FALSE(file.empty());
  EXPECT_FALSE(received.Flags & kLogFlagNew) << "the shown message is still marked new";
  EXPECT_TRUE(WaitFor([&] { return platform::GetWindowText(window).ends_with("[" + fs::path(file).filename().string() + "]"); }, 10s))
      << platform::GetWindowText(window);
  EXPECT_TRUE(platform::PostMessage(window, WM_MANAGER_CLOSE, 0, 0));
  EXPECT_EQ(WaitForExit(manager, 10s), 0);

  // The received fax as the viewer shows it at 50 %, against libtiff's decode of the same file.
  ASSERT_TRUE(BindManagerLibraries(KX_PROGRAM_DIR).canRun);
  const kx::TIniFile settings(settingsFile);
  kx::InitLanguage(settings, work / "engine/");
  TPageViewer viewer;
  viewer.ShowDocument(file, 1, 800);
  ASSERT_FALSE(viewer.DocInfo.LoadError) << viewer.DocInfo.LoadErrorKind;
  EXPECT_EQ(viewer.DocInfo.PageCount, 2);
  EXPECT_EQ(viewer.PageLabelText(), "Стр. 1 из 2");
  const QImage view = kx::PageBitmapImage(viewer.DocInfo.ViewBitmap).convertToFormat(QImage::Format_Grayscale8);
  const TGreyPage page = DecodeWithLibtiff(file, 1);
  const TGreyPage reference = Reduced(page, 50);
  ASSERT_EQ(view.width(), reference.width);
  const int rows = std::min(view.height(), reference.height);
  double difference = 0;
  int dark = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < view.width(); ++x) {
      difference += std::abs(qGray(view.pixel(x, y)) - reference.at(x, y));
      dark += qGray(view.pixel(x, y)) < 128;
    }
  EXPECT_GT(dark, 500) << "the received page shows blank";
  EXPECT_LT(difference / (rows * view.width()), 6.0);
  viewer.CloseDocument();
  FreeManagerLibraries();
}

}  // namespace
}  // namespace kxmanager

// The line window's face offscreen: the status panel's caption and fields for a send and a
// receive, the page face painting the display buffer, the debug window following the log, hints,
// the panel's buttons posting the line window's commands, and dropped documents.
#include "kxdrv32/core/desktop/line_face.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "client/common/tests/widgets_test_support.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/core/ring_sound.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/tests/engine_fixture.h"
#include "kxdrv32/core/tests/shell_test_support.h"
#include "kxdrv32/core/tray_window.h"
#include "platform/testing/test_env.h"

namespace {

// Gives each test one engine line with a log ring and a zeroed status record that the test fills
// by hand. No session runs, so what the face shows comes from these fields alone.
class LineFace : public kxtest::EngineTest {
 protected:
  // The application object has to exist before a test makes its first widget. The scale is stored
  // first and then applied by SetViewScale.
  void SetUp() override {
    kx::testing::App();
    EngineTest::SetUp();
    ctx_ = OneLine();
    ASSERT_EQ(AllocLogRing(ctx_), 0);
    ctx_->statusRecord = &record_;
    ctx_->viewScale = 5;
    SetViewScale(ctx_);
  }
  // Faces hold the line's context, so they are closed before the record is detached and the engine
  // taken down. Clearing gDesktop keeps an installed face hook from reaching the next test, one of
  // which expects it to be null.
  void TearDown() override {
    CloseLineFaces();
    gDesktop = DesktopViewCalls{};
    ctx_->statusRecord = nullptr;
    EngineTest::TearDown();
  }

  // At most size - 1 bytes are copied into a zeroed record, so a path that is too long is cut but
  // still ends in a null.
  void SetDocument(const char* path) { std::strncpy(record_.documentName, path, sizeof record_.documentName - 1); }

  // Display lines 1..n of a page: a dark band that moves right line by line over a light grey.
  void DrawPage(int32_t n) {
    PageViewState& v = ctx_->pageView;
    uint8_t* display = v.display.load();
    for (int32_t line = 1; line <= n; ++line) {
      uint8_t* row = display + size_t(v.capacity - line) * size_t(v.rowBytes);
      std::memset(row, 0x22, size_t(v.rowBytes));
      // The band starts at byte 0 to 98 and is 20 bytes wide, so it reaches byte 117 at most; a
      // display row must be at least 118 bytes long.
      const int start = (line * 2) % 100;
      for (int b = start; b < start + 20; ++b) row[b] = 0xFF;
    }
    // Called once the bytes are in place. At scale 5, n display lines stand for n * 5 lines of the
    // page: 150 and 750 in the send test.
    DrawReceivedLines(ctx_, n, n * 5);
  }

  LineRecord record_{};
  LineContext* ctx_ = nullptr;
};

// The record's values turn into texts here: resolution flag 1 reads Standart, the ECM flag adds an
// e to the speed, and the caption keeps just the file name of the path.
TEST_F(LineFace, ASendShowsItsDocumentSpeedAndPageAndThePageBeingSent) {
  record_.lineState = 2;
  record_.resolutionFlags = 1;
  record_.speed = 9600;
  record_.flags = kRecordFlagEcmInUse;
  record_.pageNumber = 2;
  SetDocument("/home/user/Documents/report.tif");
  SetStatusText(ctx_, "Передача страницы");
  ctx_->threadMode = 2;
  TLineFace face(ctx_);
  face.show();
  DrawPage(150);
  face.Refresh();
  EXPECT_EQ(face.windowTitle(), "MovraEngine: Передача - report.tif");
  EXPECT_EQ(face.FieldText(kCtlPhase), "Передача страницы");
  EXPECT_EQ(face.FieldText(kCtlResolution), "Standart");
  EXPECT_EQ(face.FieldText(kCtlSpeed), "9600e");
  EXPECT_EQ(face.FieldText(kCtlPage), "2");
  EXPECT_EQ(face.ButtonState(kCtlSend), kButtonDisabled);
  EXPECT_FALSE(face.findChild<QToolButton*>("control103")->isEnabled());
  EXPECT_EQ(face.ButtonState(kCtlHandset), kButtonActive);
  EXPECT_EQ(face.HintOf(kCtlHandset), "Опустить трубку");
  EXPECT_EQ(face.ButtonState(kCtlGrey), kButtonActive) << "grey is the default display";

  // The page face shows the lines drawn: the newest at the bottom once the page outgrows it.
  const QImage picture = face.PageFace()->Picture();
  ASSERT_GT(picture.height(), 100);
  const int lastRow = 150 - face.PageFace()->verticalScrollBar()->value() - 1;
  ASSERT_LT(lastRow, picture.height());
  const int band = ((150 * 2) % 100) * 2;  // the band's first pixel on line 150
  EXPECT_EQ(qGray(picture.pixel(band + 1, lastRow)), 0) << "black in the band";
  // Fill byte 0x22 gives each pixel the value 2 of 15, and each step darkens by 17: 255 - 34 =
  // 221.
  EXPECT_EQ(qGray(picture.pixel(band + 50, lastRow)), 255 - 2 * 17) << "light grey beside it";
  EXPECT_FALSE(kx::testing::SaveGrab(face, "kxdrv32_line_window_sending").empty());
}

TEST_F(LineFace, AReceiveShowsTheReceivedFileAndTheBlackAndWhiteDisplayOnRequest) {
  record_.lineState = 3;
  record_.resolutionFlags = 0;
  record_.speed = 14400;
  record_.pageNumber = 1;
  SetDocument("/home/user/.local/share/movrafax/In/f0000001.tif");
  SetStatusText(ctx_, "Прием страницы");
  ctx_->threadMode = 3;
  TLineFace face(ctx_);
  face.show();
  DrawPage(60);
  face.Refresh();
  EXPECT_EQ(face.windowTitle(), "MovraEngine: Прием - f0000001.tif");
  EXPECT_EQ(face.FieldText(kCtlResolution), "Draft");
  EXPECT_EQ(face.FieldText(kCtlSpeed), "14400");
  EXPECT_EQ(face.FieldText(kCtlPage), "1");
  EXPECT_FALSE(kx::testing::SaveGrab(face, "kxdrv32_line_window_receiving").empty());

  // Grey is on by default, so one command switches it off; the button's state is expected to
  // change without a call to Refresh.
  face.Command(kCtlGrey);
  EXPECT_EQ(ctx_->pageView.displayFormat, kDisplayBlackWhite);
  EXPECT_EQ(face.ButtonState(kCtlGrey), kButtonNormal);
  const QImage picture = face.PageFace()->Picture();
  EXPECT_EQ(qGray(picture.pixel(150, 10)), 255) << "light grey is white in black and white";
  EXPECT_FALSE(kx::testing::SaveGrab(face, "kxdrv32_line_window_black_and_white").empty());

  // The port taken by another program: the caption says so.
  ctx_->session.resultCode = 31;
  // The result code outranks the rest of the caption: the record still says receiving and still
  // names the file, yet neither is shown.
  face.Refresh();
  EXPECT_EQ(face.windowTitle(), "MovraEngine:  Порт занят");
}

TEST_F(LineFace, TheDebugWindowShowsTheLogAsItGrows) {
  TLineFace face(ctx_);
  // Logged before the window exists, so finding it later proves that opening the window reads what
  // the ring already holds.
  LogText(ctx_, "ATZ sent to the modem");
  face.ToggleDebugWindow();
  TDebugWindow* debug = face.DebugWindow();
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(ctx_->debugOpen, 1);
  EXPECT_EQ(face.ButtonState(kCtlDebug), kButtonActive);
  // Searches the window's own copy of the lines, not the ring, so a hit means the window has read
  // the entry.
  auto holds = [&](const std::string& text) {
    for (const std::string& line : debug->Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(holds("ATZ sent to the modem"));
  EXPECT_FALSE(holds("Page 1 received"));
  for (int i = 0; i < 40; ++i) LogText(ctx_, "line " + std::to_string(i) + " of the exchange");
  LogText(ctx_, "Page 1 received");
  // Nothing calls Refresh here; three periods, 330 ms, leave the face's timer time to pick up the
  // new lines.
  QTest::qWait(3 * kFaceRefreshMs);
  EXPECT_TRUE(holds("Page 1 received")) << "the window follows the log by itself";
  EXPECT_EQ(debug->verticalScrollBar()->value(), debug->verticalScrollBar()->maximum()) << "the newest line in sight";
  EXPECT_FALSE(kx::testing::SaveGrab(*debug, "kxdrv32_debug_window").empty());

  debug->close();
  QApplication::processEvents();
  EXPECT_EQ(ctx_->debugOpen, 0);
  // Closing the window clears debugOpen, and this refresh brings the button into step without
  // waiting for the timer.
  face.Refresh();
  EXPECT_EQ(face.ButtonState(kCtlDebug), kButtonNormal);
}

// The key has two effects, both checked: the request is noted in the line's context, and the
// answer command is posted to the line's window.
TEST_F(LineFace, TheDebugWindowsRKeyAsksAWaitingLineToAnswer) {
  kxtest::Recorder line{"KxTestLine"};
  ctx_->lineWindow = line.window();
  TLineFace face(ctx_);
  face.ToggleDebugWindow();
  QTest::keyClick(face.DebugWindow(), Qt::Key_R);
  EXPECT_EQ(ctx_->answerRequest, kAnswerRequested);
  EXPECT_EQ(line.Commands(), std::vector<uint64_t>{uint64_t(kCmdAnswer)});
  // The recorder is a local and ends with the test, so the context must not keep its window for
  // the teardown.
  ctx_->lineWindow = 0;
}

TEST_F(LineFace, ButtonsPostTheLineWindowsCommandsAndShowTheirHints) {
  kxtest::Recorder line{"KxTestLine"};
  ctx_->lineWindow = line.window();
  TLineFace face(ctx_);
  face.show();
  struct Case {
    int control, code;
  } cases[] = {{kCtlExit, kCmdCloseEngine}, {kCtlSend, kCmdSendChosenFile}, {kCtlReceive, kCmdReceiveFromStatus},
               {kCtlDebug, kCmdDebugWindow}, {kCtlHandset, kCmdGoOnline}, {kCtlChooseFile, kCmdChooseFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    auto* button = face.findChild<QToolButton*>(QString("control%1").arg(c.control));
    ASSERT_NE(button, nullptr);
    // Clearing before each click makes the comparison exact: one click gives one command, with
    // nothing left from the control before.
    line.Clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(line.Commands(), std::vector<uint64_t>{uint64_t(c.code)});
  }

  auto* receive = face.findChild<QToolButton*>("control104");
  QTest::mouseMove(receive);
  // The enter event is sent by hand so that the hint timer does not depend on the offscreen
  // platform delivering one.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(receive, &enter);
  // The delay is 440 ms. The first wait ends at 220 ms, before the hint is due, and the second at
  // 660 ms, well past it.
  QTest::qWait(kHintDelayMs / 2);
  EXPECT_FALSE(face.Hint()->isVisible()) << "no hint before the delay";
  QTest::qWait(kHintDelayMs);
  // Without a real pointer Qt may not count the button as under the mouse; the hint is then left
  // unchecked.
  if (receive->underMouse()) {
    EXPECT_TRUE(face.Hint()->isVisible());
    EXPECT_EQ(face.Hint()->Text(), "Принять факс");
    EXPECT_FALSE(kx::testing::SaveGrab(*face.Hint(), "kxdrv32_line_window_hint").empty());
  }
  ctx_->lineWindow = 0;
}

TEST_F(LineFace, ADroppedDocumentBecomesTheLinesCurrentDocument) {
  TLineFace face(ctx_);
  const std::string file = Path("letter.tif");
  Touch("letter.tif");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&face, &enter);
  // Qt offers a drop only to a widget that accepted the drag, so acceptance is checked before the
  // drop is sent.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&face, &drop);
  EXPECT_EQ(ctx_->currentFile, file);
  EXPECT_EQ(face.windowTitle(), "MovraEngine: letter.tif");
}

TEST_F(LineFace, ADroppedFileOfAnotherKindGoesToTheFaxPrinterThroughThePrintServer) {
  // No print server here: CUPS's own answer ends in the line's log, and nothing else changes.
  platform::testing::ScopedEnv server("CUPS_SERVER", Path("no-cupsd.sock"));
  TLineFace face(ctx_);
  // A marker value: it must survive, since a file sent to the printer does not become the line's
  // document.
  ctx_->currentFile = "/keep/this.tif";
  Touch("letter.odt");
  face.TakeDocument(Path("letter.odt"));
  EXPECT_EQ(ctx_->currentFile, "/keep/this.tif");
  bool logged = false;
  // The match stops at the colon, because the reason after it is CUPS's own text and can vary.
  for (const std::string& line : LogRingLines(ctx_))
    logged = logged || line.find("!! Cannot print " + Path("letter.odt") + " to the fax printer: ") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(LineFace, OpeningTheLinesVoiceFilePlaysItOnTheSoundDevice) {
  const std::string played = Path("played.wav"), tone = Path("tone.wav");
  ASSERT_EQ(std::system(("sox -n -r 8000 -c 1 -b 16 '" + tone + "' synth 1 sine 425").c_str()), 0);
  platform::testing::ScopedEnv device("KX_AUDIO_OUTPUT", "file:" + played);
  TLineFace face(ctx_);
  ctx_->currentFile = tone;
  face.Command(kCtlOpenFile);
  bool playing = false;
  for (int i = 0; i < 500 && !playing; ++i) {
    std::error_code error;
    // A WAV header takes 44 bytes, so a larger file holds samples. On failure file_size returns
    // the largest possible value, which would pass the comparison, hence the check of error. The
    // loop waits about five seconds at most.
    playing = std::filesystem::file_size(played, error) > 44 && !error;
    if (!playing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Stopped before the verdict, so playback does not run on into the teardown when the check
  // fails.
  StopRingSound();
  EXPECT_TRUE(playing) << "the sound device got the file's samples";
}

TEST_F(LineFace, TheFaceIsAskedForOnlyWhileTheDesktopViewHasInstalledIt) {
  // Without a desktop view the line window's requests find no face and nothing is made.
  EXPECT_EQ(gDesktop.lineFace, nullptr);
  // The same command is given before and after the installation, so the hook alone accounts for
  // the face that appears the second time.
  LineWindowCommand(ctx_, kCmdDebugWindow, 0);
  EXPECT_EQ(LineFaceOf(ctx_), nullptr);
  InstallLineFaces();
  LineWindowCommand(ctx_, kCmdDebugWindow, 0);
  ASSERT_NE(LineFaceOf(ctx_), nullptr);
  EXPECT_NE(LineFaceOf(ctx_)->DebugWindow(), nullptr);
}

}  // namespace

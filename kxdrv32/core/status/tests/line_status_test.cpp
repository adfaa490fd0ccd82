// What the status window shows for the states of a line, worked out without a window.
#include "kxdrv32/core/status/line_status.h"

#include <gtest/gtest.h>

namespace {

StatusInputs OneLine() {
  StatusInputs in;
  in.lineNumber = 1;
  return in;
}

TEST(StatusTexts, CaptionAndFieldsFollowTheLinesState) {
  struct Case {
    const char* name;
    StatusInputs in;
    std::string caption;
    const char *resolution, *speed, *page;
  };
  StatusInputs idle = OneLine();
  idle.document = "/home/u/docs/report.tif";
  StatusInputs sending = idle;
  sending.lineState = 2, sending.resolution = 1, sending.speed = 9600, sending.ecm = true, sending.page = 2;
  StatusInputs receiving = OneLine();
  receiving.lineState = 3, receiving.resolution = 0, receiving.speed = 14400, receiving.page = 1;
  receiving.document = "/var/lib/movrafax/In/f0000001.tif";
  StatusInputs colour = receiving;
  colour.resolution = 0x20;
  StatusInputs waiting = OneLine();
  waiting.waiting = true;
  StatusInputs multi = sending;
  multi.multiLine = true, multi.lineNumber = 3;
  StatusInputs port = idle;
  port.comPort = 4, port.portInCaption = true;
  StatusInputs portUnshown = idle;
  portUnshown.comPort = 4;
  StatusInputs longName = idle;
  longName.document = "/tmp/" + std::string(40, 'a') + ".tif";
  const Case cases[] = {
      {"idle", idle, "MovraEngine: report.tif", "", "", ""},
      {"sending", sending, "MovraEngine: Передача - report.tif", "Standart", "9600e", "2"},
      {"receiving", receiving, "MovraEngine: Прием - f0000001.tif", "Draft", "14400", "1"},
      {"colour", colour, "MovraEngine: Прием - f0000001.tif", "Color", "14400", "1"},
      {"waiting", waiting, "MovraEngine: Ожидание звонка - ", "", "", ""},
      {"several lines", multi, "Line 03: Передача - report.tif", "Standart", "9600e", "2"},
      {"port with /p", port, "Com04: report.tif", "", "", ""},
      {"port without /p", portUnshown, "MovraEngine: report.tif", "", "", ""},
      {"a long name", longName, "MovraEngine: " + std::string(32, 'a'), "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatusTexts t = ComposeStatusTexts(c.in);
    EXPECT_EQ(t.caption, c.caption);
    EXPECT_EQ(t.resolution, c.resolution);
    EXPECT_EQ(t.speed, c.speed);
    EXPECT_EQ(t.page, c.page);
  }
}

TEST(StatusTexts, APortHeldElsewhereIsShownWhateverTheLineDoes) {
  for (int32_t result : {30, 31, 33}) {
    StatusInputs in = OneLine();
    in.lineState = 3, in.speed = 9600, in.page = 1, in.document = "x.tif";
    in.resultCode = result;
    const StatusTexts t = ComposeStatusTexts(in);
    EXPECT_TRUE(t.portBusy);
    EXPECT_EQ(t.caption, "MovraEngine:  Порт занят");
    EXPECT_EQ(t.speed, "");
  }
}

TEST(StatusButtons, ABusyLineDisablesWhatItCannotDoAndOffersToHangUp) {
  const StatusButtons idle = IdleDialogButtons();
  EXPECT_EQ(idle.Find(kCtlHandset)->hint, "Поднять трубку");
  EXPECT_EQ(idle.Find(kCtlSend)->state, kButtonNormal);
  const StatusButtons busy = DialogButtons(0);
  EXPECT_EQ(busy.Find(kCtlSend)->state, kButtonDisabled);
  EXPECT_FALSE(busy.Find(kCtlReceive)->enabled);
  EXPECT_FALSE(busy.Find(kCtlOpenFile)->enabled);
  EXPECT_EQ(busy.Find(kCtlHandset)->state, kButtonActive);
  EXPECT_EQ(busy.Find(kCtlHandset)->hint, "Опустить трубку");
  const StatusButtons playing = DialogButtons(4);
  EXPECT_EQ(playing.Find(kCtlPlay)->state, kButtonActive);
  EXPECT_EQ(playing.Find(kCtlPlay)->hint, "Остановить воспроизведение");
  EXPECT_FALSE(playing.Find(kCtlRecord)->enabled);
  const StatusButtons recording = DialogButtons(8);
  EXPECT_EQ(recording.Find(kCtlRecord)->hint, "Остановить запись");
  const StatusButtons kept = DialogButtons(0x1000);
  EXPECT_TRUE(kept.Find(kCtlSend)->enabled);
  EXPECT_EQ(kept.Find(kCtlHandset)->state, kButtonActive);
}

TEST(DroppedFiles, TheSuitesDocumentsAreTakenAndEverythingElseIsPrinted) {
  for (const char* path : {"/a/b.kxf", "/a/B.TIF", "c.pdf", "/x/y.wav", "m.Mix"})
    EXPECT_EQ(ClassifyDroppedFile(path), DroppedFile::kCurrentDocument) << path;
  for (const char* path : {"/a/letter.odt", "/a/notes.txt", "/a.tif/readme", "noextension"})
    EXPECT_EQ(ClassifyDroppedFile(path), DroppedFile::kPrintToFaxPrinter) << path;
}

}  // namespace

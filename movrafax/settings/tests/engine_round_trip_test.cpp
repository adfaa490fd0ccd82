// What the settings dialog stores is what the engine's own settings reader takes: every key of the
// modem, line and fax pages, from the controls through movrafax.ini to the engine's line settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <functional>

#include "kxdrv32/core/line_context.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/tests/page_fixture.h"

namespace movrafax {
namespace {

// Each test passes Save a function that drives the dialog's widgets by object name, then calls
// EngineLine and compares the result with literal values. Save has to come first, because the
// expectations describe what it left behind. Part of the result sits in the returned LineContext
// and part in the global gEngine, so the tables below read from both. Numeric settings go through
// those tables, while strings are compared one by one after them.
class EngineRoundTripTest : public testing::PagesFixture {
 protected:
  // gtest builds a new fixture object for each test, so LoadModems runs again each time, before
  // SetUp and before any Save.
  EngineRoundTripTest() { LoadModems(); }
};

// One row of a comparison table. The getter hides where a setting lives and widens it to int64_t,
// so fields of different integer types fit in one array.
struct Expect {
  const char* what;
  std::function<int64_t(const LineContext&)> get;
  int64_t value;
};
// Reads a field of the line's own settings. The field must convert to int64_t, so string settings
// can't be rows.
#define S(field) [](const LineContext& c) -> int64_t { return c.settings.field; }
// Reads a field shared through gEngine. It takes the context only to have the same signature as S,
// and ignores it.
#define W(field) [](const LineContext&) -> int64_t { return gEngine.settings.field; }

// The empty edit leaves each control as the dialog set it up, so these rows pin the defaults:
// changing one in the dialog or in the engine's reader means changing its row too.
TEST_F(EngineRoundTripTest, UntouchedDialogGivesTheEngineTheDialogsDefaults) {
  Save([](TParamDialog&) {});
  LineContext* ctx = EngineLine();
  const Expect rows[] = {
      {"COMPort", S(comPort), 0},
      {"Class", S(faxClass), 1},
      {"MaxSendRate none", S(maxSendRate), 0},
      {"MinRecRate 2400", S(minRecRate), 0},
      {"WaitConnect", S(waitConnect), 30},
      {"SpeakerVolume", S(speakerVolume), 1},
      {"SpeakerOffAfterConnect", S(speakerOffAfterConnect), 1},
      {"ResetSpeed 19200", S(resetSpeed), 19200},
      {"ResetSpeedAsTAPI", S(resetSpeedAsTapi), 1},
      {"FixRate", S(fixRate), 1},
      {"TestQuality", S(testQuality), 60},
      {"RTNQuality", S(rtnQuality), 50},
      {"MaxPagesRep", S(maxPagesRep), 0},
      {"CorrectionInpFaxPage", S(correctionInpFaxPage), 1},
      {"MaxPhoneLen", S(maxPhoneLen), 35},
      {"FullProtocol", S(fullProtocol), 27},
      {"ECMMaxRepOut", S(ecmMaxRepOut), 8},
      {"G3ExEnableIn", S(g3ExEnableIn), 768},
      {"UseKXFunctions", S(useKxFunctions), 1},
      {"AutoDial", S(autoDial), 1},
      {"Options", S(options), 6},
      {"TarvoProIndepAonRings", S(tarvoProIndepAonRings), 1},
      {"TarvoProLCDlight", S(tarvoProLcdLight), 2},
      {"MCFOn", W(mcfOn), 1},
      {"ColorTiffRecompression", S(colorTiffRecompression), 6},
      {"JPEGqualityOut", S(jpegQualityOut), 40},
      {"Repeat", W(repeat), 25},
      {"Interval", W(interval), 0},
      {"NEr16", W(nEr16), 10},
      {"NErXX", W(nErXX), 3},
  };
  // All rows share this one expectation, so row.what is what tells a failing setting from the
  // others.
  for (const Expect& row : rows) EXPECT_EQ(row.get(*ctx), row.value) << row.what;
  EXPECT_EQ(ctx->settings.handSend, "ATX3D");
  EXPECT_EQ(ctx->settings.waitDialtoneChars, "W");
}

// A row shows that a value travelled when it differs from the untouched result above, as
// WaitConnect does with 60 against 30. Keep that difference when choosing new values.
TEST_F(EngineRoundTripTest, EveryChangedValueReachesTheEngine) {
  Save([](TParamDialog& d) {
    C<QRadioButton>(d, "rbCOM")->setChecked(true);
    auto* port = C<QComboBox>(d, "cbCOM");
    // Adding the entry first makes the choice independent of the ports already listed: findText
    // would return -1 for a missing text and clear the selection. If the text is already there,
    // the first match is taken.
    port->addItem("COM 3");
    port->setCurrentIndex(port->findText("COM 3"));
    C<QComboBox>(d, "cbCOMDevice")->setCurrentText("/dev/ttyUSB0");
    // Manual rate turns ResetSpeedAsTAPI from 1 to 0, and index 3 of the rate list arrives as
    // 57600, the speed itself and not the index.
    C<QRadioButton>(d, "rbManualRate")->setChecked(true);
    C<QComboBox>(d, "cbResetRate")->setCurrentIndex(3);
    C<QCheckBox>(d, "cbFixRate")->setChecked(false);
    C<QSlider>(d, "tbMdmVolume")->setValue(1);  // shown upside down: volume 2
    C<QCheckBox>(d, "cbOffAfterConnect")->setChecked(false);
    // The longest command the field takes reaches the engine whole.
    C<QLineEdit>(d, "edDopStrInit")->setText(QString("ATM1L2") + QString(80, 'S'));
    C<QCheckBox>(d, "cbReinit")->setChecked(true);
    C<QCheckBox>(d, "cbProtocol")->setChecked(true);
    // Takes FullProtocol from 27 to 26, so this box accounts for the lowest bit and the other bits
    // must stay.
    C<QCheckBox>(d, "cbPR_ADD")->setChecked(false);
    auto* classes = C<QComboBox>(d, "cbModClass");
    // Selected by item data, since 3 is the stored class value and need not be the row's position.
    classes->setCurrentIndex(classes->findData(3));
    // Setting the index from code does not emit QComboBox's activated signal, so the handler is
    // called directly, as it is for the chip below.
    d.cbModClassClick();
    C<QComboBox>(d, "cbFlowControl")->setCurrentIndex(2);
    C<QLineEdit>(d, "edManSend")->setText("AT+FDT");
    // Row 1 is expected in the engine as chip 48: the list position is not the stored value.
    C<QComboBox>(d, "cbModemChip")->setCurrentIndex(1);
    d.cbModemChipChange();
    C<QSpinBox>(d, "sedConnect")->setValue(60);
    C<QSpinBox>(d, "seMaxNPages")->setValue(3);
    C<QCheckBox>(d, "cbRotate")->setChecked(true);
    C<QCheckBox>(d, "cbAllowColorFax")->setChecked(false);
    C<QSpinBox>(d, "seTest")->setValue(70);
    C<QSpinBox>(d, "seRTNQuality")->setValue(35);
    // The engine holds this in units a hundred times larger: 2000 here is expected as 20.
    C<QSpinBox>(d, "seLossCarier")->setValue(2000);
    C<QRadioButton>(d, "rgFTT_1")->setChecked(true);
    C<QRadioButton>(d, "rgRTP_0")->setChecked(true);
    C<QComboBox>(d, "cbDirection")->setCurrentIndex(1);
    // The maximum and minimum lists are offset by one row: 2400 is index 4 among the maximums but
    // 3 among the minimums. Their codes differ as well, 2400 being 0x30 as a maximum and 0 as a
    // minimum.
    C<QComboBox>(d, "cbMaxRecRate")->setCurrentIndex(2);   // 7200
    C<QComboBox>(d, "cbMinRecRate")->setCurrentIndex(2);   // 4800
    C<QComboBox>(d, "cbMaxSendRate")->setCurrentIndex(4);  // 2400
    C<QComboBox>(d, "cbMinSendRate")->setCurrentIndex(3);  // 2400
    // Clears only the receiving part of Options, 6 becoming 4; sending keeps its bit.
    C<QCheckBox>(d, "cbRecECM")->setChecked(false);
    C<QSpinBox>(d, "seECMMaxRep")->setValue(12);
    C<QSpinBox>(d, "seECMMaxRepR")->setValue(7);
    C<QSpinBox>(d, "seECMCont")->setValue(3);
    C<QSpinBox>(d, "seECMContR")->setValue(4);
    C<QRadioButton>(d, "rgBlockSize_1")->setChecked(true);
    C<QRadioButton>(d, "rbScreenOnlyCorrection")->setChecked(true);
    auto* compression = C<QComboBox>(d, "cbCompressionIn");
    compression->setCurrentIndex(compression->findData(2));
    C<QSpinBox>(d, "seJpegQuality")->setValue(75);
    C<QCheckBox>(d, "cbAutoDial")->setChecked(false);
    C<QCheckBox>(d, "cbWaitDialTone")->setChecked(false);
    C<QCheckBox>(d, "cbBusyOff")->setChecked(true);
    C<QCheckBox>(d, "cbDataModeDialing")->setChecked(true);
    C<QCheckBox>(d, "cb2CommandDialing")->setChecked(true);
    C<QSpinBox>(d, "seMaxCommandLen")->setValue(20);
    C<QLineEdit>(d, "edWaitDialtone")->setText("W,");
    C<QRadioButton>(d, "rbKeltoMan")->setChecked(true);
    C<QRadioButton>(d, "rgKeltoLight_1")->setChecked(true);
    // The repeat, interval and error counts from here on are read from gEngine, but sePause ends
    // up in the line's own settings.
    C<QSpinBox>(d, "seNRep")->setValue(9);
    C<QSpinBox>(d, "seIntRep")->setValue(120);
    C<QSpinBox>(d, "seNEr15")->setValue(5);
    C<QSpinBox>(d, "seNEr66")->setValue(2);
    C<QSpinBox>(d, "sePause")->setValue(15);
  });
  LineContext* ctx = EngineLine();
  const Expect rows[] = {
      {"COMPort", S(comPort), 3},
      {"ResetSpeed 57600", S(resetSpeed), 57600},
      {"ResetSpeedAsTAPI", S(resetSpeedAsTapi), 0},
      {"FixRate", S(fixRate), 0},
      {"SpeakerVolume", S(speakerVolume), 2},
      {"SpeakerOffAfterConnect", S(speakerOffAfterConnect), 0},
      {"AfterVoiceReInit", S(afterVoiceReInit), 1},
      {"Protocol", S(protocol), 1},
      {"FullProtocol", S(fullProtocol), 26},
      {"Class 2.0", S(faxClass), 3},
      {"FaxFlowControl", S(faxFlowControl), 2},
      {"ModemChip", S(modemChip), 48},
      {"UseKXFunctions", S(useKxFunctions), 1},
      {"WaitConnect", S(waitConnect), 60},
      {"MaxPagesRep", S(maxPagesRep), 3},
      {"RTNRotatePage", S(rtnRotatePage), 1},
      {"G3ExEnableIn", S(g3ExEnableIn), 0},
      {"TestQuality", S(testQuality), 70},
      {"RTNQuality", S(rtnQuality), 35},
      {"FaxCarrierLossTimeout", S(faxCarrierLossTimeout), 20},
      {"FTTOn", W(fttOn), 1},
      {"MCFOn", W(mcfOn), 0},
      {"Direction", S(direction), 1},
      {"MaxRecRate 7200", S(maxRecRate), 0x32},
      {"MinRecRate 4800", S(minRecRate), 1},
      {"MaxSendRate 2400", S(maxSendRate), 0x30},
      {"MinSendRate 2400", S(minSendRate), 0},
      {"V34FaxEnabled without V.34", S(v34FaxEnabled), 0},
      {"Options: ECM on sending only", S(options), 4},
      {"ECMMaxRepOut", S(ecmMaxRepOut), 12},
      {"ECMMaxRepInp", S(ecmMaxRepInp), 7},
      {"ECMMaxErrFrameOut", S(ecmMaxErrFrameOut), 3},
      {"ECMMaxErrFrameInp", S(ecmMaxErrFrameInp), 4},
      {"ECM64", S(ecm64), 1},
      {"CorrectionInpFaxPage", S(correctionInpFaxPage), 0},
      {"ColorTiffRecompression", S(colorTiffRecompression), 2},
      {"JPEGqualityOut", S(jpegQualityOut), 75},
      {"Convert2PDF", S(convert2Pdf), 0},
      {"AutoDial", S(autoDial), 0},
      {"DialTone", S(dialTone), 0},
      {"BusyOff", S(busyOff), 1},
      {"DataModeDialing", S(dataModeDialing), 1},
      {"AfterOnlineDialing", S(afterOnLineDialing), 1},
      {"MaxPhoneLen", S(maxPhoneLen), 20},
      {"TarvoProIndepAonRings", S(tarvoProIndepAonRings), 0},
      {"TarvoProLCDlight", S(tarvoProLcdLight), 1},
      {"Repeat", W(repeat), 9},
      {"Interval", W(interval), 120},
      {"NEr15", W(nEr15), 5},
      {"NEr66", W(nEr66), 2},
      {"Pause", S(pause), 15},
  };
  for (const Expect& row : rows) EXPECT_EQ(row.get(*ctx), row.value) << row.what;
  EXPECT_EQ(ctx->settings.comDevice, "/dev/ttyUSB0");
  // The edit typed 6 + 80 = 86 characters and 6 + 73 = 79 are expected, so the cut at the field's
  // limit is part of what is checked.
  EXPECT_EQ(ctx->settings.initString, "ATM1L2" + std::string(73, 'S'));
  EXPECT_EQ(ctx->settings.handSend, "AT+FDT");
  EXPECT_EQ(ctx->settings.waitDialtoneChars, "W,");
}

// Needs a save of its own, because the test above expects Convert2PDF to be 0 with its choice of
// reception settings.
TEST_F(EngineRoundTripTest, PdfReceptionReachesTheEngine) {
  Save([](TParamDialog& d) { C<QRadioButton>(d, "rbPDF")->setChecked(true); });
  LineContext* ctx = EngineLine();
  EXPECT_EQ(ctx->settings.convert2Pdf, 1);
}

}  // namespace
}  // namespace movrafax

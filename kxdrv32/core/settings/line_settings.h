// The values of movrafax.ini as the engine holds them: a per-line part inside every line context
// and an engine-wide part. Texts are UTF-8 in memory; their capacities (in characters) are those of
// the key table in engine_settings.cpp. Times marked "ticks" are 55 ms engine ticks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Index of the distinctive ring types in the arrays below: 0 is the plain ring, 1..4 are A..D.
constexpr int kRingTypes = 5;
template <class T>
using PerRingType = std::array<T, kRingTypes>;

// Engine-wide keys of User, Receive, Send, MovraDrv, History, Voice and EMail.
struct EngineSettings {
  // start-up keys
  int32_t ntService = 0;
  int32_t fastIniRead = 0;
  int32_t linesMask = 0;
  int32_t anotherShow = 0;
  int32_t autoRun = 0;
  int32_t lineSlots = 1;  // the engine's line slots, fixed at start-up (1..32)

  // User
  std::string country, region;
  int32_t engineLogMaxSize = 0;  // KB
  int32_t smtpLogMaxSize = 0;    // KB

  // Receive
  int32_t inpFileNameFormat = 0;
  std::string dateFormat;

  // Send
  int32_t interval = 0, repeat = 0;
  int32_t nEr15 = 0, nEr16 = 0, nEr18 = 0, nEr20 = 0, nEr66 = 0, nEr76 = 0, nErXX = 0;
  char headerDateOrder = 'E';  // 'E' day first, 'A' month first

  // MovraDrv
  std::array<int32_t, 3> keyMovraFax{}, keyReception{}, keyAnswer{};
  int32_t alwaysInMemory = 0;
  int32_t fttOn = 0, mcfOn = 0, rtnSpeedReduction = 0, endPageDetect = 0;
  int32_t noInintRestart = 0;
  int32_t blinkIcon = 0;
  int32_t memoryRestart = 0;  // MB
  // Ring-on/ring-off cadence bounds, 8 per ring type A..D; all 0 when the key is empty.
  std::array<uint8_t, 32> minDronDrof{}, maxDronDrof{};
  int32_t drRingsPause = 0, drIgnoreRingsMsg = 0;
  int32_t preloading = 0;

  // History
  int32_t displayColor = 0, displayPen = 0;
  std::string title, url;

  // Voice
  int32_t speakTone = 0, recTone = 0;
  std::string speakToneText, recToneText;  // "-%d"

  // EMail
  std::string eMailProfileName, smtpHostName, smtpLogin, smtpPassword, smtpLogName;
  std::string rasEntryName, rasUserName, rasPassword;
  int32_t inetPresent = 0, eMailOption = 0, eMailRepInterval = 0, eMailMaxAtt = 0;
  int32_t smtpPort = 0, smtpSsl = 0;
  int32_t smtpOption = 0;
  int32_t smtpPlainAuth = 0;  // 1: the login may go over a connection the server does not encrypt
};

// The per-line part, one copy in each line context.
struct LineSettings {
  // User, User<n>
  std::string company;
  int32_t headerLanguage = 0, headerOff = 0;
  int32_t shortHeader = 0;                     // as read
  int32_t headerLayout1 = 0, headerLayout2 = 0;  // bits 0-1 and 2-3 of ShortHeader
  bool headerShortFlag = false;                // bit 4 of ShortHeader
  std::array<std::string, 8> coverHeaderFile;  // CoverHeaderFile, 1, 2, 3, E, 1E, 2E, 3E
  std::string phone;

  // Receive
  std::string recFile, wavFile;
  int32_t recordNumberRead = 0, wavRecordNumberRead = 0;  // the counters as the file has them

  // Receive<n>
  PerRingType<std::string> ringsText;
  PerRingType<int32_t> rings{};  // rings to answer of each ring type; 99 = never
  int32_t acceptRingMode = 0, directAcceptRingMode = 0;
  int32_t autoReceive = 0;
  int32_t autoCorrection = 0;  // 2048 or 0
  std::string recPath;         // ends with '/', or with '*' when it names a whole file
  PerRingType<std::string> scriptId;
  PerRingType<int32_t> scriptOn{};
  PerRingType<int32_t> directToScript{};
  int32_t toOutLook = 0, toOutLookOption = 0, noManualRecToOutLook = 0;
  int32_t openManRecFile = 0, openAutoRecFile = 0;
  int32_t handoffParam = 0;
  int32_t waitRingResetTime = 0;  // ticks
  int32_t tollSaver = 0;
  PerRingType<int32_t> recTime{};  // ticks

  // Send, Send<n>
  int32_t sendRecTime = 0;  // ticks
  int32_t showFullNumber = 0;
  int32_t translateNumber = 0, waitAnswer = 0, autoDial = 0, pollingOn = 0;  // ScheduleOn: context
  int32_t pause = 0;  // seconds
  std::string pollingFile, waitDialtoneChars;
  int32_t lineLocationId = 0;
  int32_t options = 0;
  bool answerSetupFlag = false, callSetupFlag = false;  // bits 1 and 2 of Options
  int32_t beepAfterSend = 0;

  // Modem<n>
  int32_t protocol = 0;
  int32_t maxSendRate = 0, maxRecRate = 0, minSendRate = 0, minRecRate = 0;  // speed codes
  int32_t comPort = 0;
  std::string comDevice;  // the device behind COMPort (/dev/ttyACM0); empty: the built-in port
  int32_t faxClass = 0;
  bool class10Marker = false, class21Marker = false;
  int32_t v34FaxEnabled = 0;
  std::string modemName;
  int32_t direction = 0, waitConnect = 0, speakerVolume = 0, speakerOffAfterConnect = 0;
  std::string initString;
  int32_t modemControl = 0, g3ExEnableIn = 0, g3ExEnableOut = 0;

  // MovraDrv (copied into every line)
  int32_t jpegQualityOut = 0, colorTiffRecompression = 0, convert2Pdf = 0;

  // MovraDrv<n>
  int32_t demo = 0;  // as read; -1 leaves the line's demo flag alone
  int32_t x = 0, y = 0, dX = 0, dY = 0, tX = 0, tY = 0, tdX = 0, tdY = 0;
  int32_t schedAddSkipError = 0;
  int32_t fullProtocol = 0, flushProtocol = 0;
  int32_t maxPagesRep = 0, rtnQuality = 0, rtnRotatePage = 0, rotateFaxPage = 0;
  int32_t ecmMaxErrFrameInp = 0, ecmMaxErrFrameOut = 0, ecmMaxRepInp = 0, ecmMaxRepOut = 0;
  int32_t ecm64 = 0, dialTone = 0, busyOff = 0;
  int32_t protocolSize = 0;
  int32_t resetSpeed = 0;  // bit/s
  int32_t resetSpeedAsTapi = 0, fixRate = 0, modemCmdPause = 0;
  int32_t faxFlowControl = 0;
  int32_t effectiveFlowControl = 0;
  int32_t fullInit = 0;
  int32_t faxProtocolOption = 0;  // handed to the fax protocol by the line thread
  std::string handSend;
  std::string adaptiveAnswerEnable, adaptiveAnswer1Enable, adaptiveAnswer2Enable;
  std::string postSessionCmd;
  int32_t firstLine = 0, testQuality = 0, dataModeDialing = 0, afterOnLineDialing = 0;
  int32_t maxPhoneLen = 0, addDialAtd = 0, recordAfterDial = 0, faxCarrierLossTimeout = 0;
  int32_t correctionInpFaxPage = 0, introductoryHooters = 0, aonCalls = 0;
  int32_t pCid = 0, ignoreCidMessages = 0, emulCid = 0;
  int32_t emulCidTime = 0;  // ticks
  int32_t aonOneStartCmd = 0, aonQuality = 0;
  int32_t aonTime1 = 0, aonTime2 = 0, aonTime3 = 0, aonTime4 = 0;  // ms
  int32_t aonFreq = 0, aonPause = 0, aonMeandr = 0;
  std::string aonMask;
  int32_t aonType = 0, toneType = 0, aonGain = 0, aonUseModemSetting = 0, aonModemFormat = 0;
  int32_t aonNumberLength = 0;  // the length plus 1
  int32_t aonManual = 0, aonLevel = 0, aonLevel2 = 0;
  int32_t withoutAonPause = 0;  // ticks
  int32_t spPhoneDetect = 0, improvedVoiceDetect = 0, minRecTime = 0;
  int32_t silenceVol = 0, silenceLen = 0, inputLevel = 0, analisGain = 0;
  int32_t dleAnalisDelay = 0, recLineAnalis = 0, toneDigitLen = 0, hookFlashLen = 0;
  int32_t syncReplOff = 0;
  std::string aondGroup, aondGroup2;

  // History (copied into every line)
  int32_t categoryOn = 0, activateMainWindow = 0;

  // Voice (copied into every line), Voice<n>
  int32_t voiceTimeLimit = 0;  // ticks: Hours and Minutes
  int32_t speakToneLen = 0, recToneLen = 0, filterMode = 0;
  int32_t speakAon = 0, speakAonTimes = 0, speakOnlyAllowed = 0, speakOnlyNoWav = 0;
  int32_t useKxFunctions = 0;
  int32_t modemChip = 0;
  int32_t wLevelM = 0, rLevelM = 0, qualityM = 0, qualityM2 = 0;
  int32_t wLevel = 0, wQuality = 0, rLevel = 0, rQuality = 0;
  int32_t voiceRecDirect = 0, voicePlayDirect = 0;
  int32_t lineDirectOut = 0, lineDirectIn = 0, lineDirectRec = 0, conference = 0;
  int32_t spVolumeH = 0, spVolumeM = 0;
  int32_t atdBeforeLineUse = 0, afterVoiceReInit = 0, useAbortPlay = 0, wavFormat = 0;
  int32_t showAonPanel = 0, timeMen = 0, nhBell = 0, downerAnalisTime = 0;
  PerRingType<std::string> answRepl;
  std::string concludingRepl, introFaxRepl, introWavRepl;
  int32_t voiceSend = 0;
  PerRingType<int32_t> answerMode{};
  PerRingType<int32_t> useDistRingPar{};  // index 0 unused
  bool voiceFunctions = false;

  // Snoop<n>
  int32_t snoopMode = 0;
  int32_t snoopAonTime1 = 0, snoopAonTime2 = 0, snoopAonRetries = 0;
  int32_t snoopRecTime = 0;  // ticks
  int32_t blockingT1 = 0, blockingT2 = 0, blockingT3 = 0, outPause = 0, maxRingPause = 0;
  std::string warning;
  int32_t snoopSilenceVol = 0, snoopSilenceLen = 0, maxSilenceVar = 0, dialSoftDetect = 0;
  int32_t pulseVol = 0, ringFreq = 0, cutNumber = 0;
  int32_t snoopShowAonPanel = 0, snoopSpeakAon = 0;

  // Print, Sounds
  int32_t quickPrint = 0, manRecPrint = 0, autoRecPrint = 0;
  int32_t soundMask = 0;  // bits 23..25 keep Sound24..26
  std::array<std::string, 3> sound;  // Sound24, Sound25, Sound26

  // TTS<n>
  std::string ttsAonForm, ttsNumber, ttsNoNumber, ttsAllFaxIn, ttsAllWavIn, ttsNewFaxIn,
      ttsNewWavIn, ttsRefrain, ttsName;
  int32_t ttsVersion = 0, ttsVolume = 0, ttsPitch = 0, ttsRate = 0, ttsOptions = 0;

  // ModemFeatures<n>
  int32_t tarvoProIndepAonRings = 0, tarvoProLcdLight = 0;
  int32_t usResetTime = 0;  // full time, seconds
  int32_t usrOption = 0, usrMaxRing = 0, usrRingVolume = 0;
  std::string usrOutgoing, usrFullMessage, usrPassword;
};

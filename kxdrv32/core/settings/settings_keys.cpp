#include "kxdrv32/core/settings/settings_keys.h"

#include <climits>

namespace {

#define LINE(field) [](ReadValues& v) { return &v.line.field; }
#define WIDE(field) [](ReadValues& v) { return &v.wide.field; }

constexpr SettingKey Int(Sec s, const char* name, int32_t def, IntField field,
                         Conv conv = Conv::Store, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0) {
  return SettingKey{s, name, field, nullptr, def, "", 0, conv, p1, p2, p3, TextConv::Store, false,
                    false};
}
constexpr SettingKey Text(Sec s, const char* name, int capacity, const char* def, TextField field,
                          TextConv conv = TextConv::Store) {
  return SettingKey{s, name, nullptr, field, 0, def, capacity, Conv::Store, 0, 0, 0, conv, false,
                    false};
}
constexpr SettingKey Lettered(SettingKey key) {
  key.lettered = true;
  return key;
}
constexpr SettingKey FastOnly(SettingKey key) {
  key.fastOnly = true;
  return key;
}

using enum Sec;

const SettingKey kKeys[] = {
    // User
    Text(User, "Company", 79, "", LINE(company)),
    Text(User, "Country", 31, "", WIDE(country)),
    Text(User, "Region", 31, "", WIDE(region)),
    Int(User, "EngineLogMaxSize", 1024, WIDE(engineLogMaxSize), Conv::Clamp, 128, 32768),
    Int(User, "SMTPLogMaxSize", 512, WIDE(smtpLogMaxSize), Conv::Clamp, 32, 32768),
    Int(User, "HeaderLanguage", 0, LINE(headerLanguage)),
    Int(User, "HeaderOff", 0, LINE(headerOff)),
    Int(User, "ShortHeader", 0, LINE(shortHeader)),
    Text(User, "CoverHeaderFile", 255, "", LINE(coverHeaderFile[0])),
    Text(User, "CoverHeaderFile1", 255, "", LINE(coverHeaderFile[1])),
    Text(User, "CoverHeaderFile2", 255, "", LINE(coverHeaderFile[2])),
    Text(User, "CoverHeaderFile3", 255, "", LINE(coverHeaderFile[3])),
    Text(User, "CoverHeaderFileE", 255, "", LINE(coverHeaderFile[4])),
    Text(User, "CoverHeaderFile1E", 255, "", LINE(coverHeaderFile[5])),
    Text(User, "CoverHeaderFile2E", 255, "", LINE(coverHeaderFile[6])),
    Text(User, "CoverHeaderFile3E", 255, "", LINE(coverHeaderFile[7])),
    // User<n>
    Text(UserN, "phone", 21, "", LINE(phone)),
    // Receive
    Int(Receive, "RecordNumber", 0, LINE(recordNumberRead)),
    Int(Receive, "WavRecordNumber", 0, LINE(wavRecordNumberRead)),
    Text(Receive, "RecFile", 23, "f0000001.kxf", LINE(recFile), TextConv::MessageName),
    Text(Receive, "WavFile", 23, "v0000001.wav", LINE(wavFile), TextConv::MessageName),
    Int(Receive, "InpFileNameFormat", 0, WIDE(inpFileNameFormat)),
    Text(Receive, "DateFormat", 31, "dd-MM-yyyy", WIDE(dateFormat)),
    // Receive<n>
    Lettered(Text(ReceiveN, "Rings", 255, "", LINE(ringsText[0]))),
    Int(ReceiveN, "AcceptRingMode", 0, LINE(acceptRingMode)),
    Int(ReceiveN, "DirectAcceptRingMode", 0, LINE(directAcceptRingMode)),
    Int(ReceiveN, "AutoReceive", 0, LINE(autoReceive)),
    Int(ReceiveN, "AutoCorrection", 0, LINE(autoCorrection), Conv::NonzeroAs, 2048),
    Text(ReceiveN, "RecPath", 255, "", LINE(recPath), TextConv::ReceiveFolder),
    Lettered(Text(ReceiveN, "ScriptID", 255, "", LINE(scriptId[0]))),
    Int(ReceiveN, "ScriptOn", 0, LINE(scriptOn[0])),
    Int(ReceiveN, "ScriptOnA", 0, LINE(scriptOn[1])),
    Int(ReceiveN, "ScriptOnB", 0, LINE(scriptOn[2])),
    Int(ReceiveN, "ScriptOnC", 0, LINE(scriptOn[3])),
    Int(ReceiveN, "ScriptOnD", 0, LINE(scriptOn[4])),
    Lettered(Int(ReceiveN, "DirectToScript", 0, LINE(directToScript[0]))),
    Int(ReceiveN, "ToOutLook", 0, LINE(toOutLook)),
    Int(ReceiveN, "ToOutLookOption", 0, LINE(toOutLookOption)),
    Int(ReceiveN, "NoManualRecToOutLook", 1, LINE(noManualRecToOutLook)),
    Int(ReceiveN, "OpenManRecFile", 0, LINE(openManRecFile)),
    Int(ReceiveN, "OpenAutoRecFile", 0, LINE(openAutoRecFile)),
    Int(ReceiveN, "HandoffParam", 0, LINE(handoffParam), Conv::HandoffParam),
    Int(ReceiveN, "WaitRingResetTime", 30, LINE(waitRingResetTime), Conv::Minutes),
    Int(ReceiveN, "TollSaver", 0, LINE(tollSaver)),
    Lettered(Int(ReceiveN, "RecTime", 1, LINE(recTime[0]), Conv::Seconds)),
    // Send
    Int(Send, "RecTime", 1, LINE(sendRecTime), Conv::Seconds),
    Int(Send, "ShowFullNumber", 1, LINE(showFullNumber)),
    Int(Send, "Interval", 1, WIDE(interval)),
    Int(Send, "Repeat", 1, WIDE(repeat)),
    Int(Send, "NEr15", 1, WIDE(nEr15)),
    Int(Send, "NEr16", 1, WIDE(nEr16)),
    Int(Send, "NEr18", 1, WIDE(nEr18)),
    Int(Send, "NEr20", 1, WIDE(nEr20)),
    Int(Send, "NEr66", 1, WIDE(nEr66)),
    Int(Send, "NEr76", 1, WIDE(nEr76)),
    Int(Send, "NErXX", 1, WIDE(nErXX)),
    // HeaderDateFormat and the Send<n> ScheduleOn switch are read by the rules after the table.
    // Send<n>
    Int(SendN, "TranslateNumber", 1, LINE(translateNumber)),
    Int(SendN, "WaitAnswer", 30, LINE(waitAnswer)),
    Int(SendN, "AutoDial", 0, LINE(autoDial)),
    Int(SendN, "PollingOn", 0, LINE(pollingOn)),
    Int(SendN, "Pause", 0, LINE(pause)),
    Text(SendN, "PollingFile", 255, "", LINE(pollingFile)),
    Text(SendN, "WaitDialtoneChars", 31, "W", LINE(waitDialtoneChars)),
    Int(SendN, "LineLocationID", -1, LINE(lineLocationId)),
    Int(SendN, "Options", 0, LINE(options)),
    Int(SendN, "BeepAfterSend", 0, LINE(beepAfterSend)),
    // Modem<n>
    Int(ModemN, "Protocol", 0, LINE(protocol)),
    Int(ModemN, "MaxSendRate", 0, LINE(maxSendRate), Conv::MaxRate),
    Int(ModemN, "MaxRecRate", 0, LINE(maxRecRate), Conv::MaxRate),
    Int(ModemN, "MinSendRate", 4, LINE(minSendRate), Conv::MinRate),
    Int(ModemN, "MinRecRate", 4, LINE(minRecRate), Conv::MinRate),
    Int(ModemN, "COMPort", 0, LINE(comPort)),
    Text(ModemN, "COMDevice", 255, "", LINE(comDevice)),
    Int(ModemN, "Class", -1, LINE(faxClass)),
    Int(ModemN, "V34FaxEnabled", 0, LINE(v34FaxEnabled)),
    // The engine behaves as on the newest system it knows: the device name key has "_2k".
    Text(ModemN, "ModemName_2k", 255, "", LINE(modemName)),
    Int(ModemN, "Direction", 0, LINE(direction)),
    Int(ModemN, "WaitConnect", 30, LINE(waitConnect)),
    Int(ModemN, "SpeakerVolume", 3, LINE(speakerVolume)),
    Int(ModemN, "SpeakerOffAfterConnect", 1, LINE(speakerOffAfterConnect)),
    Text(ModemN, "InitString", 79, "", LINE(initString)),
    Int(ModemN, "ModemControl", 0, LINE(modemControl)),
    Int(ModemN, "G3ExEnableIn", 0, LINE(g3ExEnableIn)),
    Int(ModemN, "G3ExEnableOut", 768, LINE(g3ExEnableOut)),
    // MovraDrv
    Int(MovraDrv, "KeyMovraFax1", 0, WIDE(keyMovraFax[0])),
    Int(MovraDrv, "KeyMovraFax2", 0, WIDE(keyMovraFax[1])),
    Int(MovraDrv, "KeyMovraFax3", 0, WIDE(keyMovraFax[2])),
    Int(MovraDrv, "KeyReception1", 0, WIDE(keyReception[0])),
    Int(MovraDrv, "KeyReception2", 0, WIDE(keyReception[1])),
    Int(MovraDrv, "KeyReception3", 0, WIDE(keyReception[2])),
    Int(MovraDrv, "KeyAnswer1", 0, WIDE(keyAnswer[0])),
    Int(MovraDrv, "KeyAnswer2", 0, WIDE(keyAnswer[1])),
    Int(MovraDrv, "KeyAnswer3", 0, WIDE(keyAnswer[2])),
    Int(MovraDrv, "AlwaysInMemory", 0, WIDE(alwaysInMemory)),
    Int(MovraDrv, "FTTOn", 0, WIDE(fttOn)),
    Int(MovraDrv, "MCFOn", 0, WIDE(mcfOn)),
    Int(MovraDrv, "RTNSpeedReduction", 1, WIDE(rtnSpeedReduction)),
    Int(MovraDrv, "EndPageDetect", 0, WIDE(endPageDetect)),
    Int(MovraDrv, "NoInintRestart", 0, WIDE(noInintRestart)),
    Int(MovraDrv, "BlinkIcon", 1, WIDE(blinkIcon)),
    Int(MovraDrv, "MemoryRestart", 15, WIDE(memoryRestart)),
    // MinDronDrof and MaxDronDrof are parsed by the rules after the table.
    Int(MovraDrv, "DRRingsPause", 13, WIDE(drRingsPause)),
    Int(MovraDrv, "DRIgnoreRingsMsg", 1, WIDE(drIgnoreRingsMsg)),
    FastOnly(Int(MovraDrv, "Preloading", 0, WIDE(preloading))),
    Int(MovraDrv, "JPEGqualityOut", 40, LINE(jpegQualityOut)),
    Int(MovraDrv, "ColorTiffRecompression", 6, LINE(colorTiffRecompression)),
    Int(MovraDrv, "Convert2PDF", 0, LINE(convert2Pdf)),
    // MovraDrv<n>
    Int(MovraDrvN, "Demo", -1, LINE(demo)),
    Int(MovraDrvN, "X", 20, LINE(x)),
    Int(MovraDrvN, "Y", 40, LINE(y)),
    Int(MovraDrvN, "dX", 320, LINE(dX)),
    Int(MovraDrvN, "dY", 380, LINE(dY)),
    Int(MovraDrvN, "tX", -50, LINE(tX)),
    Int(MovraDrvN, "tY", -5, LINE(tY)),
    Int(MovraDrvN, "tdX", 240, LINE(tdX)),
    Int(MovraDrvN, "tdY", 380, LINE(tdY)),
    Int(MovraDrvN, "SchedAddSkipError", 0, LINE(schedAddSkipError)),
    Int(MovraDrvN, "FullProtocol", 0, LINE(fullProtocol)),
    Int(MovraDrvN, "FlushProtocol", 0, LINE(flushProtocol)),
    Int(MovraDrvN, "MaxPagesRep", 1, LINE(maxPagesRep)),
    Int(MovraDrvN, "RTNQuality", 50, LINE(rtnQuality)),
    Int(MovraDrvN, "RTNRotatePage", 0, LINE(rtnRotatePage)),
    Int(MovraDrvN, "RotateFaxPage", 0, LINE(rotateFaxPage)),
    Int(MovraDrvN, "ECMMaxErrFrameInp", 1, LINE(ecmMaxErrFrameInp)),
    Int(MovraDrvN, "ECMMaxErrFrameOut", 1, LINE(ecmMaxErrFrameOut)),
    Int(MovraDrvN, "ECMMaxRepInp", 5, LINE(ecmMaxRepInp)),
    Int(MovraDrvN, "ECMMaxRepOut", 8, LINE(ecmMaxRepOut), Conv::EcmMaxRepOut),
    Int(MovraDrvN, "ECM64", 0, LINE(ecm64)),
    Int(MovraDrvN, "DialTone", 1, LINE(dialTone)),
    Int(MovraDrvN, "BusyOff", 0, LINE(busyOff)),
    Int(MovraDrvN, "ProtocolSize", 700, LINE(protocolSize), Conv::Clamp, 100, 3000),
    Int(MovraDrvN, "ResetSpeed", 0, LINE(resetSpeed), Conv::ResetSpeed),
    Int(MovraDrvN, "ResetSpeedAsTAPI", 1, LINE(resetSpeedAsTapi)),
    Int(MovraDrvN, "FixRate", 0, LINE(fixRate)),
    Int(MovraDrvN, "ModemCmdPause", 20, LINE(modemCmdPause), Conv::ReplaceOutside, 0, 500, 20),
    Int(MovraDrvN, "FaxFlowControl", 0, LINE(faxFlowControl)),
    Int(MovraDrvN, "FullInit", 0, LINE(fullInit)),
    Int(MovraDrvN, "FaxProtocolOption", 0, LINE(faxProtocolOption)),
    Text(MovraDrvN, "HandSend", 31, "ATX3D", LINE(handSend), TextConv::DefaultWhenEmpty),
    Text(MovraDrvN, "AdaptiveAnswerEnable", 31, "AT+FAA=1", LINE(adaptiveAnswerEnable)),
    Text(MovraDrvN, "AdaptiveAnswer1Enable", 31, "AT+FAE=1", LINE(adaptiveAnswer1Enable)),
    Text(MovraDrvN, "AdaptiveAnswer2Enable", 31, "AT+FAA=1", LINE(adaptiveAnswer2Enable)),
    Text(MovraDrvN, "PostSessionCmd", 79, "", LINE(postSessionCmd)),
    Int(MovraDrvN, "FirstLine", 1, LINE(firstLine)),
    Int(MovraDrvN, "TestQuality", 25, LINE(testQuality)),
    Int(MovraDrvN, "DataModeDialing", 0, LINE(dataModeDialing)),
    Int(MovraDrvN, "AfterOnLineDialing", 0, LINE(afterOnLineDialing)),
    Int(MovraDrvN, "MaxPhoneLen", 39, LINE(maxPhoneLen)),
    Int(MovraDrvN, "AddDialATD", 0, LINE(addDialAtd)),
    Int(MovraDrvN, "RecordAfterDial", 0, LINE(recordAfterDial)),
    Int(MovraDrvN, "FaxCarrierLossTimeout", 10, LINE(faxCarrierLossTimeout)),
    Int(MovraDrvN, "CorrectionInpFaxPage", 0, LINE(correctionInpFaxPage)),
    Int(MovraDrvN, "IntroductoryHooters", 0, LINE(introductoryHooters)),
    Int(MovraDrvN, "AonCalls", 7, LINE(aonCalls)),
    Int(MovraDrvN, "pCID", 0, LINE(pCid)),
    Int(MovraDrvN, "IgnoreCIDMessages", 1, LINE(ignoreCidMessages)),
    Int(MovraDrvN, "EmulCID", 1, LINE(emulCid)),
    Int(MovraDrvN, "EmulCIDTime", 265, LINE(emulCidTime), Conv::EmulCidTime),
    Int(MovraDrvN, "AonOneStartCmd", 0, LINE(aonOneStartCmd)),
    Int(MovraDrvN, "AonQuality", -1, LINE(aonQuality)),
    Int(MovraDrvN, "AonTime1", 200, LINE(aonTime1), Conv::Clamp, 0, INT32_MAX),
    Int(MovraDrvN, "AonTime2", 100, LINE(aonTime2), Conv::Clamp, 0, INT32_MAX),
    Int(MovraDrvN, "AonTime3", 700, LINE(aonTime3)),
    Int(MovraDrvN, "AonTime4", 2000, LINE(aonTime4)),
    Int(MovraDrvN, "AonFreq", 425, LINE(aonFreq)),
    Int(MovraDrvN, "AonPause", 3000, LINE(aonPause)),
    Int(MovraDrvN, "AonMeandr", 0, LINE(aonMeandr)),
    Text(MovraDrvN, "AonMask", 7, "", LINE(aonMask)),
    Int(MovraDrvN, "AonType", 0, LINE(aonType)),
    Int(MovraDrvN, "ToneType", 15, LINE(toneType)),
    Int(MovraDrvN, "AonGain", 192, LINE(aonGain), Conv::AonGain),
    Int(MovraDrvN, "AonUseModemSetting", 0, LINE(aonUseModemSetting)),
    Int(MovraDrvN, "AonModemFormat", -1, LINE(aonModemFormat)),
    Int(MovraDrvN, "AonNumberLength", 7, LINE(aonNumberLength), Conv::AonNumberLength),
    Int(MovraDrvN, "AonManual", 0, LINE(aonManual)),
    Int(MovraDrvN, "AonLevel", 60, LINE(aonLevel)),
    Int(MovraDrvN, "AonLevel2", 60, LINE(aonLevel2)),
    Int(MovraDrvN, "WithoutAonPause", 2, LINE(withoutAonPause), Conv::Seconds),
    Int(MovraDrvN, "SpPhoneDetect", 0, LINE(spPhoneDetect)),
    Int(MovraDrvN, "ImprovedVoiceDetect", 0, LINE(improvedVoiceDetect)),
    Int(MovraDrvN, "MinRecTime", 4, LINE(minRecTime)),
    Int(MovraDrvN, "SilenceVol", 50, LINE(silenceVol), Conv::Clamp, 1, INT32_MAX),
    Int(MovraDrvN, "SilenceLen", 200, LINE(silenceLen)),
    Int(MovraDrvN, "InputLevel", 0, LINE(inputLevel), Conv::InputLevel),
    Int(MovraDrvN, "AnalisGain", 3, LINE(analisGain), Conv::Clamp, INT32_MIN, 7),
    Int(MovraDrvN, "DleAnalisDelay", 0, LINE(dleAnalisDelay)),
    Int(MovraDrvN, "RecLineAnalis", 0, LINE(recLineAnalis)),
    Int(MovraDrvN, "ToneDigitLen", 100, LINE(toneDigitLen)),
    Int(MovraDrvN, "HookFlashLen", 100, LINE(hookFlashLen)),
    Int(MovraDrvN, "SyncReplOff", 0, LINE(syncReplOff)),
    Text(MovraDrvN, "AONDGroup", 31, "322", LINE(aondGroup)),
    Text(MovraDrvN, "AONDGroup2", 31, "322", LINE(aondGroup2)),
    // History
    Int(History, "DisplayColor", 10398090, WIDE(displayColor)),
    Int(History, "DisplayPen", 4210752, WIDE(displayPen)),
    Int(History, "CategoryOn", 0, LINE(categoryOn)),
    Int(History, "ActivateMainWindow", 0, LINE(activateMainWindow)),
    Text(History, "Title", 127, "MovraFax & Voice", WIDE(title)),
    Text(History, "URL", 255, "https://www.movrafax.ru/", WIDE(url)),
    Int(History, "SoundMask", 0, LINE(soundMask)),
    // Voice; Minutes and Hours are read by the rules after the table.
    Int(Voice, "SpeakTone", 1900, WIDE(speakTone)),
    Int(Voice, "RecTone", 950, WIDE(recTone)),
    Int(Voice, "SpeakToneLen", 165, LINE(speakToneLen)),
    Int(Voice, "RecToneLen", 220, LINE(recToneLen)),
    Int(Voice, "FilterMode", 0, LINE(filterMode)),
    // Voice<n>
    Int(VoiceN, "SpeakAon", 0, LINE(speakAon), Conv::NonzeroIsOne),
    Int(VoiceN, "SpeakAonTimes", 0, LINE(speakAonTimes), Conv::ZeroIsOne),
    Int(VoiceN, "SpeakOnlyAllowed", 1, LINE(speakOnlyAllowed)),
    Int(VoiceN, "SpeakOnlyNoWav", 0, LINE(speakOnlyNoWav)),
    Int(VoiceN, "UseKXFunctions", 0, LINE(useKxFunctions)),
    Int(VoiceN, "ModemChip", -1, LINE(modemChip)),
    Int(VoiceN, "WLevelM", 50, LINE(wLevelM)),
    Int(VoiceN, "RLevelM", 50, LINE(rLevelM)),
    Int(VoiceN, "QualityM", 0, LINE(qualityM)),
    Int(VoiceN, "WLevel", 50, LINE(wLevel)),
    Int(VoiceN, "WQuality", 1, LINE(wQuality)),
    Int(VoiceN, "RLevel", 50, LINE(rLevel)),
    Int(VoiceN, "RQuality", 1, LINE(rQuality)),
    Int(VoiceN, "VoiceRecDirect", 0, LINE(voiceRecDirect)),
    Int(VoiceN, "VoicePlayDirect", 0, LINE(voicePlayDirect)),
    Int(VoiceN, "LineDirectOut", 0, LINE(lineDirectOut)),
    Int(VoiceN, "LineDirectIn", 0, LINE(lineDirectIn)),
    Int(VoiceN, "LineDirectRec", 0, LINE(lineDirectRec)),
    Int(VoiceN, "Conference", 0, LINE(conference)),
    Int(VoiceN, "SpVolumeH", 50, LINE(spVolumeH)),
    Int(VoiceN, "SpVolumeM", 50, LINE(spVolumeM)),
    Int(VoiceN, "ATDBeforeLineUse", 0, LINE(atdBeforeLineUse)),
    Int(VoiceN, "AfterVoiceReInit", 0, LINE(afterVoiceReInit)),
    Int(VoiceN, "UseAbortPlay", 0, LINE(useAbortPlay)),
    Int(VoiceN, "WavFormat", 2, LINE(wavFormat)),
    Int(VoiceN, "ShowAonPanel", 0, LINE(showAonPanel)),
    Int(VoiceN, "Time_men", 52, LINE(timeMen)),
    Int(VoiceN, "NHBELL", 5, LINE(nhBell)),
    Int(VoiceN, "DownerAnalisTime", 25, LINE(downerAnalisTime), Conv::DownerAnalis),
    Lettered(Text(VoiceN, "AnswRepl", 255, "", LINE(answRepl[0]))),
    Text(VoiceN, "ConcludingRepl", 255, "", LINE(concludingRepl)),
    Text(VoiceN, "IntroFaxRepl", 255, "", LINE(introFaxRepl)),
    Text(VoiceN, "IntroWavRepl", 255, "", LINE(introWavRepl)),
    Int(VoiceN, "VoiceSend", 0, LINE(voiceSend)),
    Lettered(Int(VoiceN, "AnswerMode", 0, LINE(answerMode[0]))),
    Int(VoiceN, "UseDistRingParA", 0, LINE(useDistRingPar[1])),
    Int(VoiceN, "UseDistRingParB", 0, LINE(useDistRingPar[2])),
    Int(VoiceN, "UseDistRingParC", 0, LINE(useDistRingPar[3])),
    Int(VoiceN, "UseDistRingParD", 0, LINE(useDistRingPar[4])),
    // Snoop<n>
    Int(SnoopN, "SnoopMode", 0, LINE(snoopMode)),
    Int(SnoopN, "AonTime1", 60, LINE(snoopAonTime1)),
    Int(SnoopN, "AonTime2", 100, LINE(snoopAonTime2)),
    Int(SnoopN, "AonRetries", 4, LINE(snoopAonRetries)),
    Int(SnoopN, "RecTime", 3600, LINE(snoopRecTime), Conv::Seconds),
    Int(SnoopN, "BlockingT1", 0, LINE(blockingT1)),
    Int(SnoopN, "BlockingT2", 0, LINE(blockingT2)),
    Int(SnoopN, "BlockingT3", 0, LINE(blockingT3)),
    Int(SnoopN, "OutPause", 7, LINE(outPause)),
    Int(SnoopN, "MaxRingPause", 9, LINE(maxRingPause)),
    Text(SnoopN, "Warning", 255, "", LINE(warning)),
    Int(SnoopN, "SilenceVol", 30, LINE(snoopSilenceVol), Conv::Clamp, 1, INT32_MAX),
    Int(SnoopN, "SilenceLen", 9, LINE(snoopSilenceLen)),
    Int(SnoopN, "MaxSilenceVar", 0, LINE(maxSilenceVar)),
    Int(SnoopN, "DialSoftDetect", 0, LINE(dialSoftDetect)),
    Int(SnoopN, "PulseVol", 1200, LINE(pulseVol)),
    Int(SnoopN, "RingFreq", 120, LINE(ringFreq)),
    Int(SnoopN, "CutNumber", 0, LINE(cutNumber)),
    Int(SnoopN, "ShowAonPanel", -1, LINE(snoopShowAonPanel)),
    Int(SnoopN, "SpeakAon", -1, LINE(snoopSpeakAon)),
    // EMail
    Text(EMail, "EMailProfileName", 255, "", WIDE(eMailProfileName)),
    Int(EMail, "InetPresent", 0, WIDE(inetPresent)),
    Int(EMail, "EMailOption", 0, WIDE(eMailOption)),
    Int(EMail, "EMailRepInterval", 30, WIDE(eMailRepInterval)),
    Int(EMail, "EMailMaxAtt", 2, WIDE(eMailMaxAtt)),
    Text(EMail, "SMTPHostName", 255, "", WIDE(smtpHostName)),
    Text(EMail, "SMTPLogin", 255, "", WIDE(smtpLogin)),
    Text(EMail, "SMTPPassword", 255, "", WIDE(smtpPassword)),
    Text(EMail, "SMTPLogName", 255, "", WIDE(smtpLogName)),
    Int(EMail, "SMTPPort", 25, WIDE(smtpPort)),
    FastOnly(Int(EMail, "SMTPSSL", 0, WIDE(smtpSsl))),
    Int(EMail, "SMTPOption", 0, WIDE(smtpOption)),
    Int(EMail, "SMTPPlainAuth", 0, WIDE(smtpPlainAuth)),
    Text(EMail, "RASEntryName", 255, "", WIDE(rasEntryName)),
    Text(EMail, "RASUserName", 255, "", WIDE(rasUserName)),
    Text(EMail, "RASPassword", 255, "", WIDE(rasPassword)),
    // Print
    Int(Print, "QuickPrint", 0, LINE(quickPrint)),
    Int(Print, "ManRecPrint", 0, LINE(manRecPrint)),
    Int(Print, "AutoRecPrint", 0, LINE(autoRecPrint)),
    // Sounds
    Text(Sounds, "Sound24", 259, "", LINE(sound[0])),
    Text(Sounds, "Sound25", 259, "", LINE(sound[1])),
    Text(Sounds, "Sound26", 259, "", LINE(sound[2])),
    // TTS<n>
    Text(TtsN, "aonform", 127, "%NP", LINE(ttsAonForm)),
    Text(TtsN, "number", 127, "номер", LINE(ttsNumber)),
    Text(TtsN, "nonumber", 127, "не определён", LINE(ttsNoNumber)),
    Text(TtsN, "allfaxin", 127, "всего принятых факсов %d", LINE(ttsAllFaxIn)),
    Text(TtsN, "allwavin", 127, "всего принятых голосовых сообщений %d", LINE(ttsAllWavIn)),
    Text(TtsN, "newfaxin", 127, "новых факсов %d", LINE(ttsNewFaxIn)),
    Text(TtsN, "newwavin", 127, "новых голосовых сообщений %d", LINE(ttsNewWavIn)),
    Text(TtsN, "refrain", 127, "%DWeek, %Time, %NP", LINE(ttsRefrain)),
    Text(TtsN, "Name", 255, "", LINE(ttsName)),
    Int(TtsN, "Version", 5, LINE(ttsVersion)),
    Int(TtsN, "Volume", 0, LINE(ttsVolume)),
    Int(TtsN, "Pitch", 0, LINE(ttsPitch)),
    Int(TtsN, "Rate", 0, LINE(ttsRate)),
    Int(TtsN, "Options", 0, LINE(ttsOptions)),
    // ModemFeatures<n>
    Int(ModemFeaturesN, "TarvoProIndepAonRings", 3, LINE(tarvoProIndepAonRings)),
    Int(ModemFeaturesN, "TarvoProLCDlight", 2, LINE(tarvoProLcdLight)),
    Int(ModemFeaturesN, "USResetTime", 0, LINE(usResetTime)),
    Int(ModemFeaturesN, "USRMaxRing", 3, LINE(usrMaxRing)),
    Text(ModemFeaturesN, "USROutgoing", 255, "", LINE(usrOutgoing)),
    Text(ModemFeaturesN, "USRFullMessage", 255, "", LINE(usrFullMessage)),
    Text(ModemFeaturesN, "USRPassword", 15, "", LINE(usrPassword)),
    Int(ModemFeaturesN, "USRRingVolume", 0, LINE(usrRingVolume)),
};

#undef LINE
#undef WIDE

int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

std::span<const SettingKey> LineSettingKeys() { return kKeys; }

std::string SectionName(Sec section, int line) {
  static constexpr const char* kNames[] = {
      "User", "User", "Receive", "Receive", "Send", "Send", "Modem", "MovraDrv", "MovraDrv",
      "History", "Voice", "Voice", "Snoop", "EMail", "Print", "Sounds", "TTS", "ModemFeatures"};
  std::string name = kNames[static_cast<int>(section)];
  switch (section) {
    case UserN: case ReceiveN: case SendN: case ModemN: case MovraDrvN: case VoiceN: case SnoopN:
    case TtsN: case ModemFeaturesN:
      name += std::to_string(line);
      break;
    default:
      break;
  }
  return name;
}

int32_t ConvertValue(Conv conv, int32_t v, int32_t p1, int32_t p2, int32_t p3) {
  static constexpr int32_t kResetSpeeds[] = {19200, 38400, 57600, 115200, 128000, 256000, 230400,
                                             460800};
  switch (conv) {
    case Conv::Store: return v;
    case Conv::Clamp: return v < p1 ? p1 : (v > p2 ? p2 : v);
    case Conv::Seconds:
      // A product beyond 32 bits is held as the longest time the voice code knows.
      if (int64_t t = int64_t{v} * 18; t > INT32_MAX || t < INT32_MIN) return 0x7fff0000;
      return v * 18;
    case Conv::Minutes: return Saturate(int64_t{v} * 1080);
    case Conv::NonzeroAs: return v != 0 ? p1 : 0;
    case Conv::ReplaceOutside: return (v < p1 || v > p2) ? p3 : v;
    case Conv::EcmMaxRepOut: return v < 1 ? 4 : (v > 20 ? 20 : v);
    case Conv::MaxRate:
      if (v >= 1 && v <= 100) return (4 - v) | 0x30;
      if (v >= 101) return (v - 101) | 0x30;
      return 0;
    case Conv::MinRate: return v < 101 ? 4 - v : v - 101;
    case Conv::ResetSpeed:
      // Values past the speed table are not accepted: the line keeps the default speed.
      return (v >= 1 && v <= 8) ? kResetSpeeds[v - 1] : 2400;
    case Conv::EmulCidTime: return ((v < 110 || v > 5000) ? 110 : v) / 55;
    case Conv::AonGain: {
      int64_t g = 256 - int64_t{v};
      return static_cast<int32_t>(g < 1 ? 1 : (g > 256 ? 256 : g));
    }
    case Conv::AonNumberLength: return ((v < 5 || v > 8) ? 7 : v) + 1;
    case Conv::InputLevel: return v > 1 ? v / 5 : v;
    case Conv::DownerAnalis: return Saturate(int64_t{v} * 9 / 5);
    case Conv::NonzeroIsOne: return v != 0 ? 1 : 0;
    case Conv::ZeroIsOne: return v == 0 ? 1 : v;
    case Conv::HandoffParam: return (v & 1) ? v : (v & 4);
  }
  return v;
}

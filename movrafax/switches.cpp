/*
 * Runs texts of slash switches, from the command line or a switch file, against the current line.
 * ParseStartupParams judges the start parameters and JoinSwitchItems makes one text of them;
 * TSwitchLineQueue holds texts and RunNext runs the front one. For each text a TSwitchRun cuts out
 * the switches, and Dispatch changes CurrentLineBlock, saves settings, notifies the engine or
 * raises a flag in SwitchRequests, which is left for other code to act on. What depends on several
 * switches together is gathered in TTextState and settled by Finish after the last one. Lines of a
 * switch file join the end of the same queue.
 */
#include "movrafax/switches.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "client/common/event_sounds.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_files.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "shared_records/line_record.h"
#include "movrafax/handover.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

using kx::lsMovraFax;
namespace fs = std::filesystem;

TSwitchRequests SwitchRequests;

void ResetSwitchRequests() { SwitchRequests = TSwitchRequests{}; }

namespace {

constexpr int kKeySound = 5;
// The bits belong to two words: these three and kConcludingBit to AnswerMode, the two greeting
// bits below to VoiceSend, and kReplyBit to both. So 0x04 means one thing in AnswerMode and
// another in VoiceSend, and a bit must not be used with the wrong word.
constexpr uint16_t kCallerIdBit = 0x40, kGreetingBit = 0x04, kRecordBit = 0x10;
constexpr uint16_t kConcludingBit = 0x2000, kReplyBit = 0x0400;
constexpr uint16_t kFaxGreetingBit = 0x04, kVoiceGreetingBit = 0x08;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// True only when the whole text is a number that fits. On false, `value` may still have changed:
// "12a" leaves 12 in it, so a caller that goes on after a failure has to reset it.
bool ParseWholeNumber(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  const char* begin = text.data();
  // std::from_chars takes a minus but no plus, so a leading plus is stepped over here.
  if (*begin == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// A folder does not count as a file, and the error_code form makes an unreadable path a plain "no"
// instead of an exception.
bool FileExists(const std::string& file) {
  std::error_code error;
  return !file.empty() && fs::is_regular_file(file, error);
}

std::string Receive() { return WT_ReceiveSection(); }
std::string Voice() { return WT_VoiceSection(); }
std::string Send() { return WT_SendSection(); }
void EngineNotice() { SendLineCommand(" /c", CurrentLine); }

// Both ends are included; without an attached line record the answer is false, whatever the range.
bool LineModeBetween(int32_t low, int32_t high) {
  return CurrentLineRecord && CurrentLineRecord->lineState >= low && CurrentLineRecord->lineState <= high;
}

// The ring count a switch asks for, kept in the time-table form of Rings so its graph survives.
void SetRings(int32_t rings) {
  // With TollSaver 2, a switch asking for 4 rings puts 6 into the block, and it is this sum that
  // is also saved.
  CurrentLineBlock.Rings = WT_AddTollSaver(rings);
  SaveString(Receive(), "Rings", WT_MakeRings(CurrentLineBlock.Rings, CurrentLineBlock.AltRings, RingGraph));
  SwitchRequests.RingsChanged = true;
}

void SetAutoReceiveSwitch(bool on, bool write) {
  CurrentLineBlock.AutoReceive = on;
  if (write) SaveBool(Receive(), "AutoReceive", on);
  SwitchRequests.AnswerDisplayChanged = true;
}

void SetVoiceBit(uint16_t& value, const char* key, uint16_t bit, bool on) {
  // The new word goes to the file first. If SaveInt raises TSettingsWriteError, the block keeps
  // its old value and the engine gets no notice, so memory and file still agree.
  const uint16_t changed = on ? static_cast<uint16_t>(value | bit) : static_cast<uint16_t>(value & ~bit);
  SaveInt(Voice(), key, changed);
  value = changed;
  EngineNotice();
}

// What one text gave, read after its loop (steps 5 and 6).
struct TTextState {
  // Keyed by the digit of /N1: to /N4:, so the order of the switches in the text does not matter
  // and a repeated part replaces the earlier one.
  std::map<int, std::string> nameParts;
  bool namePartGiven = false;
  bool sendManual = false, sendAuto = false, numberGiven = false, fileGiven = false, companyGiven = false;
  std::string switchFile;
};

// The argument keeps its case; a quoted one loses its quotes.
std::string Argument(std::string_view switchText, size_t prefix) {
  std::string_view argument = switchText.substr(std::min(prefix, switchText.size()));
  if (!argument.empty() && (argument.front() == '"' || argument.front() == '\''))
    return kx::DequoteString(argument, argument.front());
  return std::string(argument);
}

// Plus, minus or another character after a stem: on unless "-".
bool OnForm(const std::string& name, size_t stem) { return name.size() <= stem || name[stem] != '-'; }

// The characters are refused at any place in the text, not just after "AT": "AT&D2" is turned down
// as well as "ATDT5".
bool RefuseInitString(const std::string& text) {
  // A dial command in the initialisation string would dial on every modem start.
  return text.find_first_of("Dd;") != std::string::npos;
}

// A profile named by a switch: from the data folder's Service/ only.
bool ProfileInServiceFolder(std::string& file) {
  fs::path path(file);
  // A bare name is completed in two steps: "home" becomes "home.pfl" and then Service/home.pfl. A
  // name that brings its own folder is not moved; it has to pass the comparison below.
  if (!path.has_extension()) path += ".pfl";
  const fs::path service = platform::SubfolderPath(kx::DataPath, platform::kServiceFolderName);
  if (!path.has_parent_path()) path = service / path;
  // Compared without a trailing separator, which canonical forms keep.
  auto canonical = [](const fs::path& folder) {
    std::error_code error;
    fs::path p = fs::weakly_canonical(folder, error);
    return (p.has_filename() ? p : p.parent_path()).string();
  };
  // The file must lie directly in Service/; one in a subfolder fails too. Since both sides are
  // canonical, ".." and linked folders are resolved before the comparison. `file` is changed only
  // on success, so a refused name can be shown as it was given.
  if (canonical(path.parent_path()) != canonical(service)) return false;
  file = path.string();
  return true;
}

// Runs one text. A new object is made for each, so a file, number or company given in one text
// does not count for the next. It keeps references to the item and the host, which must outlive
// it; the lines of a switch file are collected in linesToQueue and picked up by RunSwitches.
class TSwitchRun {
 public:
  TSwitchRun(const TPendingSwitchText& item, const TSwitchHost& host) : item_(item), host_(host) {}

  void Run(std::string_view text) {
    bool internal = false;
    if (text.starts_with("/* ")) {
      text.remove_prefix(3);
      internal = true;
    }
    while (true) {
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      // A switch reaches up to the next " /", so this ends the loop at the end of the text, at a
      // lone slash, or at once when the text does not begin with a switch.
      if (text.size() <= 1 || text.front() != '/') break;
      const size_t end = SwitchEnd(text);
      const std::string_view one = text.substr(0, end);
      text.remove_prefix(end);
      // Only the first colon divides: "/f:C:/a.tif" gives the name "F" and the argument
      // "C:/a.tif". hasColon is kept apart from the argument because "/F:" with nothing after it
      // has a meaning of its own.
      const size_t colon = one.find(':');
      const std::string name = Upper(one.substr(1, colon == std::string_view::npos ? std::string_view::npos : colon - 1));
      const std::string argument = colon == std::string_view::npos ? std::string() : Argument(one, colon + 1);
      const bool hasColon = colon != std::string_view::npos;
      if (internal && name.starts_with("U")) continue;
      // A text from outside may only minimize the window (/H) and restore the remembered answering
      // state (/A0). Its other switches are passed over without a message, /E: among them, so it
      // cannot bring in a switch file.
      if (item_.source == TSwitchSource::Outside && !(name == "H" && !hasColon) && !(name == "A0" && !hasColon))
        continue;
      // Caught per switch: a setting that cannot be written is reported with its section and key,
      // and the rest of the text still runs.
      try {
        Dispatch(name, hasColon, argument);
      } catch (const TSettingsWriteError& error) {
        Fail(kx::ReplacePercentS(
            kx::GetLangConst("Ключ %s не выполнен: не удалось записать %s", "mesSwitchWriteFailed", lsMovraFax),
            {std::string(one), error.section + " " + error.key}));
      }
    }
    Finish();
  }

  std::vector<TPendingSwitchText> linesToQueue;

 private:
  // A switch runs to the next " /"; an argument in quotes may hold " /" itself.
  static size_t SwitchEnd(std::string_view text) {
    // In /F:"a /b.tif" /SA the first " /" is inside the quotes; the search restarts from the
    // closing quote and finds the one before /SA. The test colon < next makes sure the colon
    // belongs to this switch and not to a later one. A quote that is never closed is ignored, and
    // the switch ends at the first " /".
    size_t from = 1;
    const size_t colon = text.find(':');
    const size_t next = text.find(" /", 1);
    if (colon != std::string_view::npos && colon < next && colon + 1 < text.size() &&
        (text[colon + 1] == '"' || text[colon + 1] == '\'')) {
      const size_t close = text.find(text[colon + 1], colon + 2);
      if (close != std::string_view::npos) from = close;
    }
    const size_t end = text.find(" /", from);
    return end == std::string_view::npos ? text.size() : end;
  }

  void Fail(const std::string& text) {
    if (host_.ShowError) host_.ShowError(text);
  }

  // The name arrives in upper case without slash and colon. The first letter picks the branch,
  // which then compares the full form; a name that fits none does nothing and gives no message.
  void Dispatch(const std::string& name, bool hasColon, const std::string& argument) {
    TCurrentLineBlock& b = CurrentLineBlock;
    TSwitchRequests& r = SwitchRequests;
    const std::string rest = name.size() > 1 ? name.substr(1) : std::string();
    switch (name.empty() ? 0 : name[0]) {
      case 'A': {
        if (hasColon) {
          if (name == "A1" || name == "AUTO") RingsSwitch(argument, true);
          return;
        }
        if (name == "A") return void(r.LineRecordRequest = true);
        if (name == "A0") {
          // Unlike /A1, this only takes the remembered state into the block and the display:
          // nothing is saved and the engine is not told.
          b.AutoReceive = kx::ReadIniBool("History", "LastAutoRecieve", false);
          r.AnswerDisplayChanged = true;
          return;
        }
        // The names are compared in full, so "A1X" is not taken for A1 and falls through to the
        // tests below.
        for (const char* stem : {"A1", "AUTO"}) {
          const std::string s = stem;
          if (name == s || name == s + "+" || name == s + "-") {
            SetAutoReceiveSwitch(name != s + "-", true);
            EngineNotice();
            return;
          }
        }
        if (name.starts_with("AON")) return WT_SetAnswerBit(OnForm(name, 3), kCallerIdBit);
        if (name.size() == 3 && name.starts_with("AA")) {
          // A third character missing from this table leaves the setting alone and sends no
          // notice. Lower-case letters match as well, because the name was raised beforehand.
          static const std::map<char, int> kHandoff = {{'-', 0}, {'1', 17}, {'2', 33}, {'D', 3}, {'F', 1}};
          if (const auto it = kHandoff.find(name[2]); it != kHandoff.end()) {
            SaveInt(Receive(), "handoffparam", it->second);
            EngineNotice();
          }
          return;
        }
        if (name.starts_with("AS") && name.size() <= 3) {
          if (name == "AS") r.AutoScheduleMode = true;
          if (name == "AS-") r.AutoScheduleMode = false;
          r.AutoScheduleShown = false;
        }
        return;
      }
      case 'B':
        // Passed on only while the line's state is 2 to 8; otherwise the switch has no effect.
        if (name == "B" && LineModeBetween(2, 8)) SendLineCommand(" /b", CurrentLine);
        return;
      case 'C':
        if (name == "C" && hasColon) {
          // companyGiven keeps Finish from clearing this name when the text also starts a send.
          MainWorkBlock.LastCompany = CutText(argument, kPathChars);
          state_.companyGiven = true;
        } else if (name == "CONCL" && hasColon) {
          SaveString(Voice(), "ConcludingRepl", argument);
          ConcludingRepl = argument;
          EngineNotice();
        } else if (!hasColon && (name == "CONCL" || name == "CONCL+" || name == "CONCL-")) {
          SetVoiceBit(b.AnswerMode, "AnswerMode", kConcludingBit, name != "CONCL-");
        } else if (name == "CLOSE" && !hasColon) {
          r.CloseMode = 3;
          r.CloseRequest = true;
        } else if (!hasColon && (name == "CID" || name == "CID+" || name == "CID-")) {
          WT_SetAnswerBit(name != "CID-", kCallerIdBit);
        }
        return;
      case 'E':
        if (name == "E" && hasColon) state_.switchFile = argument;
        return;
      case 'F':
        if (name == "F" && hasColon) FileSwitch(argument);
        return;
      case 'G':
        return GreetingSwitch(name, hasColon, argument);
      case 'H':
        if (name == "H") r.MinimizeRequest = true;
        return;
      case 'I':
        // The text is cut before it is saved, so the block and the file hold the same 127
        // characters.
        if (name == "INIT" && hasColon) {
          if (RefuseInitString(argument))
            return Fail(kx::ReplacePercentS(
                kx::GetLangConst("Строка инициализации \"%s\" не принята", "mesInitRefused", lsMovraFax), {argument}));
          b.InitString = CutText(argument, kShortTextChars);
          SaveString(WT_ModemSection(), "InitString", b.InitString);
          EngineNotice();
        }
        return;
      case 'M':
        if (name == "MS" || name == "MS-") {
          r.ManualSendMode = name == "MS";
          r.ManualSendShown = false;
        }
        return;
      case 'N':
        if (hasColon && name.size() == 2 && name[1] >= '1' && name[1] <= '4') {
          state_.nameParts[name[1] - '0'] = argument;
          state_.namePartGiven = true;
        }
        return;
      case 'P':
        if (name == "PFL" && hasColon) {
          std::string file = argument;
          if (!ProfileInServiceFolder(file))
            return Fail(kx::ReplacePercentS(
                kx::GetLangConst("Профиль настроек %s не в папке Service", "mesProfileOutside", lsMovraFax), {argument}));
          // A missing profile still raises the request; ProfileFileExists lets the receiver tell
          // the two cases apart.
          r.ProfileFile = file;
          r.ProfileFileExists = FileExists(file);
          r.ProfileRequest = true;
        } else if (name == "POLL" && hasColon) {
          SaveString(Send(), "PollingFile", argument);
          b.PollingFile = CutText(argument, kPathChars);
          EngineNotice();
        } else if (!hasColon && (name == "POLL" || name == "POLL+" || name == "POLL-")) {
          SaveBool(Send(), "PollingOn", name != "POLL-");
          b.PollingOn = name != "POLL-";
          EngineNotice();
        }
        return;
      case 'R':
        return ReceiveSwitch(name, hasColon, argument);
      case 'S':
        return SendSwitch(name, hasColon, argument);
      case 'T':
        if ((name == "T" || name == "TD") && hasColon) {
          // An empty argument clears the number but counts neither as a number for /SA nor as a
          // request to dial.
          b.LastPhoneNumber = CutText(argument, kShortTextChars);
          if (name == "T" && !argument.empty()) state_.numberGiven = true;
          if (name == "TD" && !argument.empty()) r.DialRequest = true;
        }
        return;
      case 'U':
        if (hasColon) return;
        if (name == "U") {
          r.CloseMode = 3;
        } else if (rest == "+" || rest == "1" || rest == "D" || rest == "D+") {
          r.CloseMode = 1;
        } else if (rest == "-" || rest == "0" || rest == "D-") {
          // /U2 asks for receiving instead of closing and returns before CloseRequest is set. /U3
          // does the same while the line's state is 2 or 3; in another state it closes like /U1.
          r.CloseMode = 2;
        } else if (rest == "2" || (rest == "3" && LineModeBetween(2, 3))) {
          r.ReceiveWhenReady = true;
          return;
        } else if (rest == "3") {
          r.CloseMode = 1;
        }
        r.CloseRequest = true;
        return;
      default:
        return;
    }
  }

  // /A1:<k> (`answerOn`) and /RINGS:<k>; /RINGS is held to the range of /A1: too, and a count
  // outside it changes nothing.
  void RingsSwitch(const std::string& argument, bool answerOn) {
    int32_t rings = 0;
    const bool number = ParseWholeNumber(argument, rings);
    if (answerOn) {
      // Answering goes on in the file as well: the engine answers by the file, not by the lamp.
      if (number && rings > 0 && rings <= 100 && rings != CurrentLineBlock.Rings) {
        SetRings(rings);
        SetAutoReceiveSwitch(true, true);
      }
      return EngineNotice();
    }
    if (number && rings >= 0 && rings <= 100) {
      SetRings(rings);
      EngineNotice();
    }
  }

  void FileSwitch(const std::string& file) {
    // "/F:" without a name means the document already in LastFileName, so "/F: /SM" can send it
    // again.
    if (file.empty()) {
      state_.fileGiven = true;
      return;
    }
    // A named file that does not exist leaves fileGiven unset, and Finish then starts no send for
    // this text.
    if (!FileExists(file)) return;
    state_.fileGiven = true;
    CurrentLineBlock.LastFileName = CutText(file, kPathChars);
    MainWorkBlock.DocumentDescription = kx::GetFileDescription(file);
    CurrentLineBlock.FirstPage = 1;
    CurrentLineBlock.LastPage = 0;
    // The field is one byte: 300 pages are held at 255, where the cast alone would leave 44.
    CurrentLineBlock.DocumentPages = static_cast<uint8_t>(std::clamp(kx::GetFaxPageCount(file), 0, 255));
  }

  void GreetingSwitch(const std::string& name, bool hasColon, const std::string& argument) {
    TCurrentLineBlock& b = CurrentLineBlock;
    // Both greetings follow one pattern: with a colon the argument names the greeting, without one
    // the switch turns its VoiceSend bit on or off. The tuple ties each stem to its bit, its key
    // and the variable to update.
    for (const auto& [stem, bit, key, value] :
         {std::tuple{"GRFX", kFaxGreetingBit, "IntroFaxRepl", &IntroFaxRepl},
          std::tuple{"GRVM", kVoiceGreetingBit, "IntroWavRepl", &b.IntroWavRepl}}) {
      const std::string s = stem;
      if (hasColon && name == s) {
        SaveString(Voice(), key, argument);
        *value = argument;
        return EngineNotice();
      }
      if (!hasColon && (name == s || name == s + "+" || name == s + "-"))
        return SetVoiceBit(b.VoiceSend, "VoiceSend", bit, name != s + "-");
    }
    if (hasColon && name == "GR") {
      SaveString(Voice(), "AnswRepl", argument);
      PerLineGui(CurrentLine)->AnswRepl = argument;
      return EngineNotice();
    }
    // The length limit leaves only GR and one more character, so a misspelt /GRFX or /GRVM does
    // not switch the answering greeting.
    if (!hasColon && name.starts_with("GR") && name.size() <= 3) WT_SetAnswerBit(OnForm(name, 2), kGreetingBit);
  }

  void ReceiveSwitch(const std::string& name, bool hasColon, const std::string& argument) {
    TSwitchRequests& r = SwitchRequests;
    if (hasColon) {
      if (name == "RINGS") RingsSwitch(argument, false);
      return;
    }
    if (name == "R" || name == "R-") {
      r.ReceiveRequest = true;
      // Both forms start receiving; only the plain /R asks for closing afterwards.
      r.CloseAfterReceive = name == "R";
    } else if (name == "RECON") {
      r.RecordOnRequest = true;
    } else if (name == "RECOFF") {
      r.RecordOffRequest = true;
    } else if (name.starts_with("REC") && name.size() <= 4) {
      WT_SetAnswerBit(OnForm(name, 3), kRecordBit);
    }
  }

  void SendSwitch(const std::string& name, bool hasColon, const std::string& argument) {
    TCurrentLineBlock& b = CurrentLineBlock;
    if (hasColon) {
      if (name == "SCRPT") {
        SaveString(Receive(), "ScriptID", argument);
        EngineNotice();
      }
      return;
    }
    // These are only noted here. Finish decides once the whole text is read, so /SA may stand
    // before the /F: and /T: it needs.
    if (name == "SM") state_.sendManual = true;
    if (name == "SA") state_.sendAuto = true;
    if (name == "SOUND" || name == "SOUND+" || name == "SOUND-") {
      b.BeepAfterSend = name != "SOUND-";
      SaveBool(Send(), "BeepAfterSend", b.BeepAfterSend);
    }
    // Two names for one setting: both write SpeakAon.
    for (const char* stem : {"SPEAKAON", "SPEAKCID"}) {
      const std::string s = stem;
      if (name == s || name == s + "+" || name == s + "-") {
        SaveBool(Voice(), "SpeakAon", name != s + "-");
        return EngineNotice();
      }
    }
  }

  void Finish() {
    // The title is cleared even when the text has no /N part, so an earlier text's title is not
    // carried into this one.
    CurrentLineBlock.Title.clear();
    if (state_.namePartGiven) {
      // The parts are joined by number and empty ones are skipped: "/N3:C /N1:A" gives "A C".
      std::string title = state_.nameParts[1];
      for (int part = 2; part <= 4; ++part)
        if (!state_.nameParts[part].empty()) title += " " + state_.nameParts[part];
      CurrentLineBlock.Title = CutText(title, kPathChars);
    }
    // /SA needs a file and a number from this same text; /SM needs only the file. When both are
    // given, the manual send wins.
    if (((state_.sendAuto && state_.numberGiven) || state_.sendManual) && state_.fileGiven) {
      if (!state_.companyGiven) MainWorkBlock.LastCompany.clear();
      const bool manual = state_.sendManual;
      if (kx::IsSendableFile(CurrentLineBlock.LastFileName, kx::MainIni.get())) {
        (manual ? SwitchRequests.SendRequestManual : SwitchRequests.SendRequestAuto) = true;
      } else {
        (manual ? SwitchRequests.PrintThenSendManual : SwitchRequests.PrintThenSendAuto) = true;
        if (!host_.PrintFile || !host_.PrintFile(CurrentLineBlock.LastFileName)) {
          SwitchRequests.PrintThenSendManual = SwitchRequests.PrintThenSendAuto = false;
          return;
        }
      }
    }
    if (!state_.switchFile.empty()) QueueSwitchFile(state_.switchFile);
  }

  void QueueSwitchFile(const std::string& file) {
    if (!FileExists(file)) return;
    std::error_code error;
    // The canonical path makes one file reached by different spellings or links count as the same
    // in filesRead.
    const std::string canonical = fs::weakly_canonical(file, error).string();
    // The set is shared by all lines that descend from one text, so a file runs once for that text
    // even if two of its lines name it. The depth limit ends a long chain of different files.
    auto filesRead = item_.filesRead ? item_.filesRead : std::make_shared<std::set<std::string>>();
    if (item_.depth >= kMaxSwitchFileDepth || filesRead->count(canonical))
      return Fail(kx::ReplacePercentS(
          kx::GetLangConst("Файл ключей %s уже выполняется", "mesSwitchFileLoop", lsMovraFax), {file}));
    if (!IsUsersPrivateFile(canonical))
      return Fail(kx::ReplacePercentS(
          kx::GetLangConst("Файл ключей %s доступен для записи другим пользователям", "mesSwitchFileShared", lsMovraFax),
          {file}));
    filesRead->insert(canonical);
    std::ifstream in(canonical, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The lines inherit the source and go one level deeper: a file named by a typed text, depth
      // 0, gives lines of depth 1.
      linesToQueue.push_back({line, item_.source, item_.depth + 1, filesRead});
    }
  }

  const TPendingSwitchText& item_;
  const TSwitchHost& host_;
  TTextState state_;
};

}  // namespace

// An absolute path also begins with a slash, so an existing file is taken for a document. A path
// to a missing file counts as a switch.
bool IsSwitchItem(const std::string& parameter) { return parameter.starts_with("/") && !FileExists(parameter); }

// The first parameter decides: a switch, a number for StartMode, or else a document. Most switches
// end the parse early and are left for RunSwitches; only /D, a lone /S and "/>" go on to look for
// a document in the second parameter.
TStartupParams ParseStartupParams(const std::vector<std::string>& parameters) {
  TStartupParams p;
  if (parameters.empty()) return p;
  p.HasSwitches = std::any_of(parameters.begin(), parameters.end(), IsSwitchItem);
  const std::string& first = parameters[0];
  const bool second = parameters.size() > 1;
  auto takeDocument = [&p](const std::string& file) {
    p.StartMode = 1;
    p.CommandLineDocument = file;
    p.DocumentNeedsPrinting = !kx::IsMessageFile(file);
  };
  if (IsSwitchItem(first)) {
    const std::string form = Upper(first);
    p.DemoMode = form == "/D";
    p.StartWithSendDialog = form == "/S" && !second;
    p.StartSendToLastAbonent = form == "/S1";
    p.StartSendLastDocument = form == "/S2";
    // "/> 3" sets ForwardPage to 3. The reset is needed because a failed parse of "3x" has already
    // stored the 3; with 0 the second parameter is tried as a document below.
    if (form == "/>" && second && !ParseWholeNumber(parameters[1], p.ForwardPage)) p.ForwardPage = 0;
    p.ForwardRequest = form == "/>" || p.StartWithSendDialog;
    if (!p.DemoMode && !p.ForwardRequest && p.HasSwitches) return p;
  } else if (int32_t number = 0; !ParseWholeNumber(first, number)) {
    takeDocument(first);
  } else {
    p.StartMode = number;
    if (second && p.ForwardPage == 0) p.CommandLineDocument = parameters[1];
  }
  // With ForwardPage 0, "2 a.tif" keeps StartMode 2 and just the name set above, while another
  // number before a document is replaced by mode 1 in takeDocument.
  if (second && p.ForwardPage == 0 && !IsSwitchItem(parameters[1]) && p.StartMode != 2) takeDocument(parameters[1]);
  return p;
}

std::string JoinSwitchItems(const std::vector<std::string>& parameters) {
  std::string text;
  for (const std::string& item : parameters) {
    if (!text.empty()) text += ' ';
    const size_t colon = item.find(':');
    // Quotes typed on the command line are gone by now. An item /F:a /b.tif gets them back as
    // /F:"a /b.tif", or SwitchEnd would cut it at the inner " /".
    if (IsSwitchItem(item) && colon != std::string::npos && item.find(" /", colon) != std::string::npos &&
        item.find('"') == std::string::npos)
      text += item.substr(0, colon + 1) + '"' + item.substr(colon + 1) + '"';
    else
      text += item;
  }
  return text;
}

void RunSwitches(const TPendingSwitchText& item, const TSwitchHost& host, std::vector<TPendingSwitchText>& pending) {
  TSwitchRun run(item, host);
  run.Run(item.text);
  for (TPendingSwitchText& line : run.linesToQueue) pending.push_back(std::move(line));
}

void TSwitchLineQueue::QueueSwitchLine(std::string text, TSwitchSource source) {
  pending_.push_back({std::move(text), source, 0, nullptr});
}

// Runs one text per call and returns false only on an empty queue. The item is moved out first
// because the run appends to the same vector; lines from a switch file therefore wait behind texts
// already queued.
bool TSwitchLineQueue::RunNext(const TSwitchHost& host) {
  if (pending_.empty()) return false;
  TPendingSwitchText item = std::move(pending_.front());
  pending_.erase(pending_.begin());
  RunSwitches(item, host, pending_);
  return true;
}

void WT_SetAnswerBit(bool on, uint16_t mask) {
  TCurrentLineBlock& b = CurrentLineBlock;
  const uint16_t value = on ? static_cast<uint16_t>(b.AnswerMode | mask) : static_cast<uint16_t>(b.AnswerMode & ~mask);
  // Saved before the block is changed, as in SetVoiceBit: a failed write leaves AnswerMode as it
  // was.
  SaveInt(Voice(), "AnswerMode", value);
  EngineNotice();
  b.AnswerMode = value;
  SwitchRequests.AnswerDisplayChanged = true;
}

void WT_SetAutoReceive(int code) {
  // Bit 0x08 asks for silence and is removed before the comparison: 9 turns answering on without
  // the key sound, 1 does so with it, and other values turn it off. Nothing is saved here.
  if (code & 0x08)
    code &= ~0x08;
  else
    kx::PlayEventSound(kKeySound);
  CurrentLineBlock.AutoReceive = code == 1;
  SwitchRequests.AnswerDisplayChanged = true;
}

int32_t WT_AddTollSaver(int32_t rings) { return rings + kx::ReadIniInteger(Receive(), "TollSaver", 0); }

// Flips the bit in the block only, without saving or telling the engine. False means either that
// the bit is now off or that the part has no bit.
bool WT_ToggleAnswerBit(int part) {
  uint16_t bit = 0;
  if (part == 2 || part == 100) bit = kGreetingBit;
  if (part == 4 || part == 102) bit = kRecordBit;
  if (part == 5 || part == 103) bit = kCallerIdBit;
  if (!bit) return false;
  CurrentLineBlock.AnswerMode ^= bit;
  return (CurrentLineBlock.AnswerMode & bit) != 0;
}

void WT_ToggleReply() {
  if (WT_IsDataOnlyModem()) return;
  if (CurrentLineRecord && CurrentLineRecord->lineState == 0) kx::PlayEventSound(kKeySound);
  TCurrentLineBlock& b = CurrentLineBlock;
  // The bit is flipped in each word separately, so the two agree afterwards only if they agreed
  // before.
  b.AnswerMode ^= kReplyBit;
  b.VoiceSend ^= kReplyBit;
  SaveInt(Voice(), "AnswerMode", b.AnswerMode);
  SaveInt(Voice(), "VoiceSend", b.VoiceSend);
  EngineNotice();
}

}  // namespace movrafax

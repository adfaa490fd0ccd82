#include "scripted/operations.h"

#include <stdexcept>

#include "client/common/text_utils.h"
#include "scripted/editor_texts.h"

namespace scripted {

std::string Text(const TTextRef& text) { return text.key ? Text(text.def, text.key, text.header) : std::string(); }

namespace {

using O = TOperation;
constexpr TTextRef kNone{"", nullptr, nullptr};

constexpr TTextRef kGroupCaptions[kOperationGroups] = {
    {"Прием/Передача", "MenuGroup1Caption", "[scripted]"},
    {"Воспроизведение сообщений", "MenuGroup2Caption", "[scripted]"},
    {"Отчеты", "MenuGroup3Caption", "[scripted]"},
    {"Прочие операции", "MenuGroup4Caption", "[scripted]"},
    {"Работа с модемом", "MenuGroup5Caption", "[scripted]"},
    {"Работа с файлами", "MenuGroup6Caption", "[scripted]"},
};

// Groups in menu order.
constexpr int kSendReceive = 0, kMessages = 1, kReports = 2, kOther = 3, kModem = 4, kFiles = 5;

const std::array<TOperationInfo, kOperationCount> kOperations = {{
    {O::SendVoice, "AcAddSendVoice", kSendReceive,
     {"Воспроизведение сообщения", "AcAddSendVoiceCaption", "[scripted]"},
     {"Добавить операцию воспроизведения сообщения", "AcAddSendVoiceHint", "[scripted]"},
     {"воспроизвести сообщение", "ccSendVoice", "[scripted]"}, kNone, nullptr},
    {O::RecVoice, "AcAddRecVoice", kSendReceive,
     {"Запись сообщения", "AcAddRecVoiceCaption", "[scripted]"},
     {"Добавить операцию записи сообщения", "AcAddRecVoiceHint", "[scripted]"},
     {"записать сообщения с указанным именем", "ccRecVoice", "[scripted]"}, kNone, "RecVoi.wav"},
    {O::RecFax, "AcAddRecFax", kSendReceive,
     {"Прием факса", "AcAddRecFaxCaption", "[scripted]"},
     {"Добавить операцию приема факса", "AcAddRecFaxHint", "[scripted]"},
     {"принять факс", "ccRecFax", "[scripted]"}, kNone, nullptr},
    {O::SendFax, "AcAddSendFax", kSendReceive,
     {"Отправка факса", "AcAddSendFaxCaption", "[scripted]"},
     {"Добавить операцию отправки факса", "AcAddSendFaxHint", "[scripted]"},
     {"отправить факс", "ccSendFax", "[scripted]"}, kNone, "SendFax.wav"},
    {O::Say, "AcAddSay", kSendReceive,
     {"Проговаривание текста", "AcAddSayCaption", "[scripted]"},
     {"Добавить операцию проговаривания текста", "AcAddSayHint", "[scripted]"},
     {"Проговорить текст", "ccSayText", "[scripted]"}, kNone, nullptr},
    {O::SayFile, "AcAddSayFile", kSendReceive,
     {"Проговаривание файла", "AcAddSayFileCaption", "[scripted]"},
     {"Добавить операцию проговаривания файла", "AcAddSayFileHint", "[scripted]"},
     {"Проговорить файл", "ccSayFile", "[scripted]"}, kNone, nullptr},

    {O::SendLastRecVoice, "AcAddSendLastRecVoice", kMessages,
     {"Прослушивание N последних сообщений", "AcAddSendLastRecVoiceCaption", "[scripted]"},
     {"Добавить операцию прослушивания N последних сообщений", "AcAddSendLastRecVoiceHint", "[scripted]"},
     {"воспроизвести %s последних сообщений", "ccSendLastRecVoice", "[scripted]"},
     {"воспроизвести все сообщения в порядке обратном их поступлению", "ccSendPlayBackAll", "[scripted]"}, "LastVoi.wav"},
    {O::SendPrevRecVoice, "AcAddSendPrevRecVoice", kMessages,
     {"Прослушивание предыдущего сообщения", "AcAddSendPrevRecVoiceCaption", "[scripted]"},
     {"Добавить операцию прослушивания предыдущего сообщения", "AcAddSendPrevRecVoiceHint", "[scripted]"},
     {"воспроизвести предыдущее сообщение", "ccSendPrevRecVoice", "[scripted]"}, kNone, "PrevVoi.wav"},
    {O::SendRepPrevVoice, "AcAddSendRepPrevVoice", kMessages,
     {"Прослушивание текущего сообщения", "AcAddSendRepPrevVoiceCaption", "[scripted]"},
     {"Добавить операцию прослушивания текущего сообщения", "AcAddSendRepPrevVoiceHint", "[scripted]"},
     {"повтор прослушанного сообщения", "ccSendRepPrevVoice", "[scripted]"}, kNone, "RepVoi.wav"},
    {O::SendNextRecVoice, "AcAddSendNextRecVoice", kMessages,
     {"Прослушивание следующего сообщения", "AcAddSendNextRecVoiceCaption", "[scripted]"},
     {"Добавить операцию прослушивания следующего сообщения", "AcAddSendNextRecVoiceHint", "[scripted]"},
     {"воспроизвести следующее сообщение", "ccSendNextRecVoice", "[scripted]"}, kNone, "NextVoi.wav"},
    {O::SendNewRecVoice, "AcAddSendNewRecVoice", kMessages,
     {"Прослушивание N новых сообщений", "AcAddSendNewRecVoiceCaption", "[scripted]"},
     {"Добавить операцию прослушивания N новых сообщений", "AcAddSendNewRecVoiceHint", "[scripted]"},
     {"воспроизвести %s новых сообщений", "ccSendNewRecVoice", "[scripted]"},
     {"воспроизвести все сообщения в порядке поступления", "ccSendPlayNewAll", "[scripted]"}, "NewVoi.wav"},

    {O::SendRepIn, "AcAddSendRepIn", kReports,
     {"Передача отчета о входящих сессиях по факсу", "AcAddSendRepInCaption", "[scripted]"},
     {"Добавить операцию передачи отчета о входящих сессиях по факсу", "AcAddSendRepInHint", "[scripted]"},
     {"передать отчет о %s последних входящих сессиях по факсу", "ccSendRepIn", "[scripted]"},
     {"передать отчет о входящих сессиях по факсу", "ccSendRepInAll", "[scripted]"}, nullptr},
    {O::SendRepOut, "AcAddSendRepOut", kReports,
     {"Передача отчета о исходящих сессиях по факсу", "AcAddSendRepOutCaption", "[scripted]"},
     {"Добавить операцию передачи отчета об исходящих сессиях по факсу", "AcAddSendRepOutHint", "[scripted]"},
     {"передать отчет о %s последних исходящих сессиях по факсу", "ccSendRepOut", "[scripted]"},
     {"передать отчет об исходящих сессиях по факсу", "ccSendRepOutAll", "[scripted]"}, nullptr},
    {O::SendRepInfo, "AcAddSendRepInfo", kReports,
     {"Воспроизведение информации о состоянии автоответчика", "AcAddSendRepInfoCaption", "[scripted]"},
     {"Добавить операцию воспроизведения информации о состоянии автоответчика", "AcAddSendRepInfoHint", "[scripted]"},
     {"воспроизвести информации о состоянии автоответчика", "ccSendRepInfo", "[scripted]"}, kNone, nullptr},
    {O::SendSched, "AcAddSendSched", kReports,
     {"Передача отчета о расписании по факсу", "AcAddSendSchedCaption", "[scripted]"},
     {"Добавить операцию передачи отчета о расписании по факсу", "AcAddSendSchedHint", "[scripted]"},
     {"передать отчет о расписании по факсу", "ccSendSched", "[scripted]"}, kNone, nullptr},

    {O::WaitCmd, "AcAddWaitCmd", kOther,
     {"Ожидание", "AcAddWaitCmdCaption", "[scripted]"},
     {"Добавить операцию ожидания", "AcAddWaitCmdHint", "[scripted]"},
     {"ожидать новых команд %s с", "ccWaitCmd", "[scripted]"}, kNone, nullptr},
    {O::IfElse, "AcAddIfElse", kOther,
     {"Проверка условия", "AcAddIfElseCaption", "[scripted]"},
     {"Добавить операцию проверки условия", "AcAddIfElseHint", "[scripted]"},
     {"Проверить условие", "cIf", "[scripted]"}, kNone, nullptr},
    {O::SetOptions, "AcAddSetOptions", kOther,
     {"Установка опций дистанционного управления", "AcAddSetOptionsCaption", "[scripted]"},
     {"Добавить операцию установки опций дистанционного управления", "AcAddSetOptionsHint", "[scripted]"},
     {"установить опции дистанционного управления", "ccSetOption", "[scripted]"}, kNone, nullptr},
    {O::Password, "AcAddPassword", kOther,
     {"Переход в другую секцию", "AcAddPasswordCaption", "[scripted]"},
     {"Добавить команду перехода", "AcAddPasswordHint", "[scripted]"},
     {"перейти в секцию", "ccGoto", "[scripted]"}, kNone, "NewMenu.wav"},
    {O::SetVar, "AcAddSetVar", kOther,
     {"Установка значения переменной", "AcAddSetVarCaption", "[scripted]"},
     {"Добавить операцию установки значения переменной", "AcAddSetVarHint", "[scripted]"},
     {"установить значение переменной", "ccInputVar", "[scripted]"}, kNone, nullptr},
    {O::SetGreeting, "AcAddSetGreeting", kOther,
     {"Установка вступительной реплики автоответчика", "AcAddSetGreetingCaption", "[scripted]"},
     {"Добавить операцию установки вступительной реплики автоответчика", "AcAddSetGreetingHint", "[scripted]"},
     {"установить вступительную реплику автоответчика", "ccSetGreeting", "[scripted]"}, kNone, nullptr},
    {O::SetProtected, "AcAddSetProtected", kOther,
     {"Получение доступа к защищенным сообщениям", "AcAddSetProtectedCaption", "[scripted]"},
     {"Добавить операцию получения доступа к защищенным сообщениям", "AcAddSetPretectedHint", "[scripted]"},
     {"получить доступ к защищенным сообщениям", "ccSetPretected", "[scripted]"}, kNone, nullptr},

    {O::Speakerphone, "AcAddSpeakerphone", kModem,
     {"Перевод модема в режим спикерфона", "AcAddSpeakerphoneCaption", "[scripted]"},
     {"Добавить операцию перевода модема в режим спикерфона", "AcAddSpeakerphoneHint", "[scripted]"},
     {"включить спикерфон", "ccSpeakerphone", "[scripted]"}, kNone, nullptr},
    {O::PlayDTMF, "AcAddPlayDTMF", kModem,
     {"Воспроизведение тональных сигналов (DTMF кодов)", "AcAddPlayDTMFCaption", "[scripted]"},
     {"Добавить операцию воспроизведения тональных сигналов (DTMF кодов)", "AcAddPlayDTMFHint", "[scripted]"},
     {"воспроизведение тональных сигналов (DTMF кодов)", "ccPlayDTMF", "[scripted]"}, kNone, nullptr},
    {O::RunModemCMD, "AcAddRunModemCMD", kModem,
     {"Выполнение команды модема", "AcAddRunModemCMDCaption", "[scripted]"},
     {"Добавить операцию выполнения команды модема", "AcAddRunModemCMDHint", "[scripted]"},
     {"передать команду модему", "ccRunModemCMD", "[scripted]"}, kNone, nullptr},
    {O::HandOff, "AcAddHandOff", kModem,
     {"Передача вызова", "AcAddHandOffCaption", "[scripted]"},
     {"Добавить операцию передачи вызова", "AcAddHandOffHint", "[scripted]"},
     {"передать вызов", "ccHandoff", "[scripted]"}, kNone, nullptr},

    {O::Exec, "AcAddExec", kFiles,
     {"Запуск программы", "AcAddExecCaption", "[scripted]"},
     {"Добавить операцию запуска программы", "AcAddExecHint", "[scripted]"},
     {"запустить программу", "ccExec", "[scripted]"}, kNone, "Exec.wav"},
    {O::ExecAndWait, "AcAddExecAndWait", kFiles,
     {"Запуск программы и ожидание завершения её работы", "AcAddExecAndWaitCaption", "[scripted]"},
     {"Добавить операцию запуска программы и ожидания завершения её работы", "AcAddExecAndWaitHint", "[scripted]"},
     {"запустить программу и ждать завершения её работы", "ccExecAndWait", "[scripted]"}, kNone, "Exec.wav"},
    {O::SendMail, "AcAddSendMail", kFiles,
     {"Отправка по электронной почте", "AcAddSendMailCaption", "[scripted]"},
     {"Добавить операцию отправки файла по электронной почте", "AcAddSendMailHint", "[scripted]"},
     {"отправить по электронной почте", "ccMail", "[scripted]"}, kNone, nullptr},
    {O::Append, "AcAddAppend", kFiles,
     {"Добавление звукового файла к существующему файлу", "AcAppendCaption", "[scripted]"},
     {"Добавить операцию добавления звукового файла к существующему файлу", "AcAppendHint", "[scripted]"},
     {"добавить звуковой файл", "ccAppend", "[scripted]"}, kNone, nullptr},
    {O::Delete, "AcAddDelete", kFiles,
     {"Удаление файла", "AcAddDeleteCaption", "[scripted]"},
     {"Добавить операцию удаления файла", "AcAddDeleteHint", "[scripted]"},
     {"удалить файл", "ccDelete", "[scripted]"}, kNone, nullptr},
}};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The parts joined by single blanks, each written as it is.
std::string Join(std::initializer_list<std::string> parts) {
  std::string line;
  for (const std::string& part : parts) {
    if (!line.empty()) line += ' ';
    line += part;
  }
  return line;
}

std::string Comment(const TOperationInfo& info, const std::string& value) {
  const TTextRef& text = info.commentAll.key && value == "0" ? info.commentAll : info.comment;
  return kx::ReplacePercentS(Text(text), {value});
}

}  // namespace

TTextRef GroupCaption(int group) { return kGroupCaptions[group]; }

const std::array<TOperationInfo, kOperationCount>& Operations() { return kOperations; }

const TOperationInfo& OperationInfo(TOperation operation) {
  for (const TOperationInfo& info : kOperations)
    if (info.operation == operation) return info;
  throw std::logic_error("operation without an entry");
}

std::string ActionCaption(const TOperationInfo& info) {
  const std::string caption = Text(info.caption);
  return info.operation == O::SendSched || info.operation == O::HandOff ? caption : caption + "...";
}

TOperationLines BuildOperationLines(TOperation operation, const TOperationInput& in) {
  const TOperationInfo& info = OperationInfo(operation);
  TOperationLines out;
  out.comment = Comment(info, operation == O::WaitCmd ? in.time : in.number);
  if (info.announcement) out.announcement = Join({"play", Quoted(info.announcement)});
  const std::string additional = in.flag ? " 1" : "";
  std::string line;
  switch (operation) {
    case O::SendVoice: line = Join({"play", Quoted(in.file), in.time}); break;
    case O::RecVoice: line = Join({"record", Quoted(in.file), in.time}); break;
    case O::RecFax: line = Join({"receive", in.file}); break;
    case O::SendFax: line = Join({"send", in.file}); break;
    case O::Say: line = Join({"say", Quoted(in.file), in.time}); break;
    case O::SayFile: line = Join({"say_file", Quoted(in.file), in.time}); break;
    case O::SendLastRecVoice: line = Join({"play_back", in.number}) + additional; break;
    case O::SendPrevRecVoice: line = "play_prev 1" + additional; break;
    case O::SendRepPrevVoice: line = "play_agn 1" + additional; break;
    case O::SendNextRecVoice: line = "play_next 1" + additional; break;
    case O::SendNewRecVoice: line = Join({"play_new", in.number}) + additional; break;
    case O::SendRepIn: line = Join({"send_rep_in", in.number}); break;
    case O::SendRepOut: line = Join({"send_rep_out", in.number}); break;
    case O::SendRepInfo: line = Join({"play_rep_info", std::to_string(in.infoKinds)}); break;
    case O::SendSched: line = "send_sched"; break;
    case O::Exec: line = Join({"exec", in.file}); break;
    case O::ExecAndWait: line = Join({"exec_and_wait", in.time, Quoted(in.file)}); break;
    case O::SendMail: line = Join({"send_email", Quoted(in.file), in.time}); break;
    case O::Append: line = Join({"append", Quoted(in.file), Quoted(in.file2)}); break;
    case O::Delete: line = Join({"delete", in.file}); break;
    case O::Speakerphone:
      line = Join({"speakerphone", in.time, std::to_string(in.volume), std::to_string(in.microphone)});
      break;
    case O::PlayDTMF: line = Join({"play_dtmf", Quoted(in.file)}) + additional; break;
    case O::RunModemCMD: line = Join({"run_modem_cmd", Quoted(in.file), in.time}); break;
    case O::HandOff: line = "handoff"; break;
    case O::WaitCmd: line = Join({"wait_cmd", in.time, in.number}); break;
    case O::Password: line = Join({"goto", Quoted(in.file), in.time}); break;
    case O::SetVar: line = Join({"set_var", in.file, in.file2}); break;
    case O::IfElse:
      out.operation = {Join({"if", in.file}), ""};
      if (in.flag) out.operation.insert(out.operation.end(), {"else", ""});
      out.operation.push_back("endif");
      return out;
    case O::SetOptions: {
      static const char* const kWords[6] = {"SendFax", "RecFax", "BreakIfFaxError", "Forwarding",
                                            "SilenceRecognition", "AbortPlay"};
      line = "set_option ";
      for (int i = 0; i < 6; ++i) line += std::string(kWords[i]) + (in.options[i] ? "_On " : "_Off ");
      break;
    }
    case O::SetGreeting: line = Join({"set_greeting", in.file}); break;
    case O::SetProtected: line = Join({"set_protected", in.time}); break;
  }
  out.operation = {line};
  return out;
}

std::vector<std::string> InsertedLines(const TOperationLines& lines, bool addComment, bool addPlayCommand) {
  std::vector<std::string> out;
  if (addComment) out.push_back("; " + lines.comment);
  if (addPlayCommand && !lines.announcement.empty()) out.push_back(lines.announcement);
  out.insert(out.end(), lines.operation.begin(), lines.operation.end());
  return out;
}

}  // namespace scripted

#include "kxdrv32/core/status/line_status.h"

#include <cstdio>
#include <cstring>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/line_window.h"
#include "platform/codepage/codepage.h"

namespace {

struct HintEntry {
  int control;
  std::string_view hint;
};

constexpr HintEntry kHints[] = {
    {kCtlExit, "Закрыть MovraEngine"},
    {kCtlChooseFile, "Выбрать файл для передачи"},
    {kCtlSend, "Передать факс в ручном режиме"},
    {kCtlReceive, "Принять факс"},
    {kCtlHandset, "Поднять трубку"},
    {kCtlOpenFile, "Открыть файл"},
    {kCtlPhase, "Фазы обмена"},
    {kCtlGrey, "Градации серого"},
    {kCtlScale, "Масштаб изображения"},
    {kCtlDebug, "Отладочное окно"},
    {kCtlResolution, "Дополнительная информация об обмене"},
    {kCtlSpeed, "Дополнительная информация об обмене"},
    {kCtlPage, "Дополнительная информация об обмене"},
    {kCtlPlay, "Воспроизвести звуковой файл через модем"},
    {kCtlRecord, "Записать звук через модем"},
};

constexpr int32_t kLineSending = 2, kLineReceiving = 3;
constexpr size_t kCaptionTailMax = 32;
constexpr int32_t kColourResolutionBits = 0x30;

// At most `max` characters (UTF-8 characters, not bytes).
std::string Shortened(std::string_view text, size_t max) {
  size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count++ == max) break;
  }
  return std::string(text.substr(0, i));
}

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string_view StatusControlHint(int control) {
  for (const HintEntry& e : kHints) {
    if (e.control == control) return e.hint;
  }
  return {};
}

StatusTexts ComposeStatusTexts(const StatusInputs& in) {
  StatusTexts out;
  char prefix[48];
  if (in.multiLine) {
    std::snprintf(prefix, sizeof prefix, "Line %02d: ", in.lineNumber);
  } else if (in.comPort > 0 && in.portInCaption) {
    std::snprintf(prefix, sizeof prefix, "Com%02d: ", in.comPort);
  } else {
    std::snprintf(prefix, sizeof prefix, "%s: ", std::string(kEngineCaption).c_str());
  }
  out.caption = prefix;
  if (in.waiting) out.caption += "Ожидание звонка - ";
  out.phase = in.phase;
  // A port another program holds: the panel says so whatever else the line shows.
  if (in.resultCode >= 30 && in.resultCode <= 33) {
    out.portBusy = true;
    out.caption += Shortened(" Порт занят", kCaptionTailMax);
    return out;
  }
  const bool sending = in.lineState == kLineSending, receiving = in.lineState == kLineReceiving;
  if (sending || receiving) {
    if (in.resolution == 0) {
      out.resolution = "Draft";
    } else if (in.resolution & kColourResolutionBits) {
      out.resolution = "Color";
    } else {
      out.resolution = "Standart";
    }
    if (in.speed > 0) out.speed = std::to_string(in.speed) + (in.ecm ? "e" : "");
    out.caption += receiving ? "Прием - " : "Передача - ";
    if (in.page > 0) out.page = std::to_string(in.page);
  }
  out.caption += Shortened(FileNameOf(in.document), kCaptionTailMax);
  return out;
}

StatusInputs ReadStatusInputs(LineContext* ctx) {
  StatusInputs in;
  in.multiLine = IsMultiLine();
  in.lineNumber = ctx->lineNumber;
  in.comPort = ctx->comPortInUse;
  in.portInCaption = gEngine.privateTestNumber != 0;
  in.waiting = ctx->waitingFlag == 1;
  in.resultCode = ctx->session.resultCode;
  in.phase = StatusText(ctx);
  if (const LineRecord* record = ctx->statusRecord) {
    in.lineState = record->lineState;
    in.resolution = record->resolutionFlags;
    in.speed = record->speed;
    in.ecm = (record->flags & kRecordFlagEcmInUse) != 0;
    in.page = record->pageNumber;
    in.document = platform::Cp1251ToUtf8(
        std::string_view(record->documentName, strnlen(record->documentName, sizeof record->documentName)));
  }
  if (in.document.empty()) in.document = ctx->currentFile;
  return in;
}

const StatusButtons::Button* StatusButtons::Find(int control) const {
  for (const Button& b : buttons) {
    if (b.control == control) return &b;
  }
  return nullptr;
}

StatusButtons IdleDialogButtons() {
  StatusButtons s;
  s.buttons = {{
      {kCtlSend, kButtonNormal, true, std::string(StatusControlHint(kCtlSend))},
      {kCtlReceive, kButtonNormal, true, std::string(StatusControlHint(kCtlReceive))},
      {kCtlOpenFile, kButtonNormal, true, std::string(StatusControlHint(kCtlOpenFile))},
      {kCtlHandset, kButtonNormal, true, "Поднять трубку"},
      {kCtlPlay, kButtonNormal, true, "Воспроизвести звуковой файл через модем"},
      {kCtlRecord, kButtonNormal, true, "Записать звук через модем"},
      {kCtlChooseFile, kButtonNormal, true, std::string(StatusControlHint(kCtlChooseFile))},
  }};
  return s;
}

StatusButtons DialogButtons(int32_t flags) {
  StatusButtons s = IdleDialogButtons();
  s.flags = flags;
  auto set = [&](int control, int state, bool enabled, std::string_view hint) {
    for (StatusButtons::Button& b : s.buttons) {
      if (b.control != control) continue;
      b.state = state;
      b.enabled = enabled;
      if (!hint.empty()) b.hint = std::string(hint);
    }
  };
  if (!(flags & 0x1000)) {
    set(kCtlSend, kButtonDisabled, false, {});
    set(kCtlReceive, kButtonDisabled, false, {});
    if (flags & 4) {
      set(kCtlPlay, kButtonActive, true, "Остановить воспроизведение");
    } else {
      set(kCtlPlay, kButtonDisabled, false, {});
    }
    if (flags & 8) {
      set(kCtlRecord, kButtonActive, true, "Остановить запись");
    } else {
      set(kCtlRecord, kButtonDisabled, false, {});
    }
    set(kCtlOpenFile, kButtonDisabled, false, {});
  }
  set(kCtlHandset, kButtonActive, true, "Опустить трубку");
  return s;
}

DroppedFile ClassifyDroppedFile(std::string_view path) {
  std::string_view name = FileNameOf(path);
  const size_t dot = name.find_last_of('.');
  std::string extension;
  if (dot != std::string_view::npos) {
    for (char c : name.substr(dot)) extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  for (std::string_view own : {".kxf", ".tif", ".pdf", ".wav", ".mix"}) {
    if (extension == own) return DroppedFile::kCurrentDocument;
  }
  return DroppedFile::kPrintToFaxPrinter;
}

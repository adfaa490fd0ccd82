#include "movrafax/settings/param_texts.h"

#include "client/common/lang_sections.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// Object name, built-in text, language key, section.
const TControlText kTexts[] = {
    {"rbTAPI", "через TAPI", "cpdTAPI", lsMovraFax},
    {"rbCOM", "через порт", "cpdCOM", lsMovraFax},
    {"gbResetRate", "Инициализировать модем на скорости", "cpdRate", lsMovraFax},
    {"rbAsTapi", "устанавливаемой TAPI", "cpdAsTapi", lsMovraFax},
    {"rbManualRate", "установленной вручную", "cpdResetRate", lsMovraFax},
    {"cbFixRate", "Фиксировать скорость", "cpdFixRate", lsMovraFax},
    {"cbOffAfterConnect", "Выключать звук после yстановки факсимильной связи", "cpdOffAfterConnect", lsMovraFax},
    {"lbInitStr", "Дополнительная строка инициализации", "cpdInitStr", lsMovraFax},
    {"cbReinit", "Сбрасывать модем при переходе из голосового режима в режим факса или данных", "cpdReInit", lsMovraFax},
    {"gbProtocolDetail", "Подробности", "cpdDetail", lsMovraFax},
    {"cbPR_ADD", "Прочая информация", "cpdPR_ADD", lsMovraFax},
    {"cbPR_PORT", "Работа с портом", "cpdPR_PORT", lsMovraFax},
    {"cbPR_ECM", "Коррекция ошибок (ECM)", "cpdPR_ECM", lsMovraFax},
    {"cbPR_DLE", "DLE-коды модема", "cpdPR_DLE", lsMovraFax},
    {"cbPR_TAPI", "Информация TAPI", "cpdPR_TAPI", lsMovraFax},
    {"bbDelLog", "Удалить", "cDelete", lsCommon},
    {"bbDetectModem", "Опросить модем", "cpdDetectModem", lsMovraFax},
    {"lbVoiceClass", "Система голосовых команд", "cpdCommands", lsMovraFax},
    {"bbAutoDef", "Определить", "cpdDefine", lsMovraFax},
    {"cbDisableVoice", "Не использовать голосовые фyнкции модема", "cpdDisableVoice", lsMovraFax},
    {"lbManSend", "Команда передачи факса при установленном соединении", "csdManSend", lsMovraFax},
    {"rbKeltoMan", "Ручной режим", "cpdKeltoProMan", lsMovraFax},
    {"rbKeltoAuto", "Автономный режим, ответ на звонок", "cpdKeltoProAuto", lsMovraFax},
    {"cbRotate", "Переворачивать страницу при запросе ее повторной передачи", "cpdRotate", lsMovraFax},
    {"cbSoftDetectOff", "Отключать голосовой режим при передаче факса", "cpdSoftDetectOff", lsMovraFax},
    {"cbAllowColorFax", "Разрешить прием цветных факсов", "cEnColorRec", lsMovraFax},
    {"gbRateRec", "Прием", "cReceive", lsMovraFax},
    {"gbRateSend", "Передача", "cTransm", lsMovraFax},
    {"gbEnableV34", "Разрешить использование протокола V.34 fax (Super G3)", "cpdEnableV34", lsMovraFax},
    {"cbEnableV34Rec", "при приеме", "cpdEnableV34R", lsMovraFax},
    {"cbEnableV34Send", "при передаче", "cpdEnableV34T", lsMovraFax},
    {"cbRecECM", "Использовать при приеме", "cpdRecECM", lsMovraFax},
    {"gbRecECM", "Прием", "cReceive", lsMovraFax},
    {"cbSendECM", "Использовать при передаче", "cpdSendECM", lsMovraFax},
    {"gbTrECM", "Передача", "cTransm", lsMovraFax},
    {"lbInFaxFormat", "Формат принятых факсов", "cpdInFaxFormat", lsMovraFax},
    {"gbCorInpFax", "Коррекция принятых страниц", "cpdCorInpFax", lsMovraFax},
    {"rbFileAndScreenCorrection", "на экране и в файле", "cpdScreenAndFile", lsMovraFax},
    {"rbScreenOnlyCorrection", "только на экране", "cpdScreenOnly", lsMovraFax},
    {"lb_cbCOMDevice", "Устройство порта", "cpdComDevice", lsMovraFax},
    {"lb_cbModClass", "Класс факса", "cpdModemDetect", lsMovraFax},
    {"lb_cbFlowControl", "Управление потоком", "cpdFlowControl", lsMovraFax},
    {"lb_seKeltoPro", "Номер звонка", "cpdNRings", lsMovraFax},
    {"lb_sedConnect", "Ожидание факсимильной связи, с", "cpdConnect", lsMovraFax},
    {"lb_seMaxNPages", "Повторять передачу страницы не более", "cpdlbMaxNPages", lsMovraFax},
    {"lb_seTest", "Снижать скорость при качестве тестового сигнала ниже, %", "cpdlbTest", lsMovraFax},
    {"lb_seRTNQuality", "Запрашивать страницу повторно при качестве ниже, %", "cpdlbRTNQuality", lsMovraFax},
    {"lb_seLossCarier", "Допустимая потеря несущей при приеме, мс", "cpdLossCarier", lsMovraFax},
    {"lb_cbDirection", "Порядок бит", "cpdDirection", lsMovraFax},
    {"lb_cbMaxRecRate", "Максимальная", "cpdMax", lsMovraFax},
    {"lb_cbMinRecRate", "Минимальная", "cpdMin", lsMovraFax},
    {"lb_cbMaxSendRate", "Максимальная", "cpdMax", lsMovraFax},
    {"lb_cbMinSendRate", "Минимальная", "cpdMin", lsMovraFax},
    {"lb_seECMMaxRepR", "Запросов повторной передачи", "cpdlbECMMaxRepR", lsMovraFax},
    {"lb_seECMContR", "Предел ошибочных кадров", "cpdECMContR", lsMovraFax},
    {"lb_seECMMaxRep", "Повторных передач", "cpdlbECMMaxRep", lsMovraFax},
    {"lb_seECMCont", "Предел ошибочных кадров", "cpdECMCont", lsMovraFax},
    {"lb_cbCompressionIn", "Сжатие цветных страниц", "cpdComprF", lsMovraFax},
    {"lb_seJpegQuality", "Качество JPEG", "cpdJpegQ", lsMovraFax},
    {"OKBtn", "OK", "cOK", lsCommon},
    {"CancelBtn", "Отмена", "cCancel", lsCommon},
    {"ApplyBtn", "Применить", "cApply", lsCommon},
    {"lbMdmVolume", "Громкость динамика модема", "cpdMdmVol", lsMovraFax},
    {"TabSheet4", "Голос", "cPageVoice", lsMovraFax},
    {"TabSheet5", "Факс", "cFax", lsCommon},
    {"TabSheet6", "Различение звонков", "cpdRingMode", lsMovraFax},
    {"rgKeltoLight", "Подсветка дисплея", "cpdKeltoProLight", lsMovraFax},
    {"rgKeltoLight_0", "всегда выключена", "cpdKeltoProLight0", lsMovraFax},
    {"rgKeltoLight_1", "всегда включена", "cpdKeltoProLight1", lsMovraFax},
    {"rgKeltoLight_2", "включается на 15 с после опpеделения номеpа", "cpdKeltoProLight2", lsMovraFax},
    {"rgFTT", "Ответ на плохой тестовый сигнал", "cpdFTT", lsMovraFax},
    {"rgFTT_0", "Адаптивный", "cpdFTT0", lsMovraFax},
    {"rgFTT_1", "Обычный", "cpdFTT1", lsMovraFax},
    {"rgRTP", "Подтверждение последней страницы", "cpdRTP", lsMovraFax},
    {"rgBlockSize", "Размер кадра при передаче", "crgBlockSize", lsMovraFax},
    {"rgBlockSize_0", "256 байтов", "crgBlockSize0", lsMovraFax},
    {"rgBlockSize_1", "64 байта", "crgBlockSize1", lsMovraFax},
    {"TabSheet9", "Черно-белые факсы", "cpdBWFax", lsMovraFax},
    {"TabSheet10", "Цветные факсы", "cpdColorFax", lsMovraFax},
    {"TabSheet7", "Caller ID", "cpdCID", lsMovraFax},
};

}  // namespace

std::span<const TControlText> ControlTexts() { return kTexts; }

}  // namespace movrafax

/*
 * Checks the texts shown for the phase and state codes of a line, including codes that have no
 * text of their own. No language file is loaded, so the expected strings are the built-in Russian
 * ones.
 */
#include "client/common/line_status_texts.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(LineStatusTexts, PhaseCodesShowTheirTexts) {
  struct Case {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, ""},
      {15, ""},
      {130, ""},
      {16, "Набор номера"},
      {20, "Ожидание ответа"},
      {22, "Определение скорости обмена"},
      {148, "Определение скорости обмена"},
      {32, "Передача страницы"},
      {64, "Завершение сеанса связи"},
      {79, "Завершение сеанса связи"},
      {191, "Завершение сеанса связи"},
      {146, "Ответ"},
      {160, "Прием страницы"},
      {256, "Инициализация модема "},
      {259, "Инициализация модема >>>"},
      {384, "Обнаружено звонков: 0"},
      {386, "Обнаружено звонков: 2"},
      {499, "Обнаружено звонков: 115"},
      {600, "\"Трубка\" поднята"},
      {-1, "???"},
      {80, "X-параметр 80"},
      {500, "Готов к старту"},
      {-7, "X-параметр -7"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPhaseText(c.code), c.text) << c.code;
}

TEST(LineStatusTexts, LineStatesShowTheirTexts) {
  struct Case {
    int32_t state;
    const char* text;
  } cases[] = {
      {0, ""},
      {1, "Ожидание звонка"},
      {2, "Передача"},
      {3, "Прием"},
      {4, "Исполнительный модуль не загружен"},
      {5, "Инициализация модема"},
      {9, "Загрузка сообщений"},
      {-2, "Модем не обнаружен"},
      {-1, "---"},
      {10, "X-параметр 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetLineStateText(c.state), c.text) << c.state;
}

// The flag hides state 4 alone; state 1 reads the same with it.
TEST(LineStatusTexts, APanelShowsNoEngineStateOnlyWhenTheProgramHasAnEngineOfItsOwn) {
  EXPECT_EQ(GetLinePanelStateText(4, true), "");
  EXPECT_EQ(GetLinePanelStateText(4, false), "Исполнительный модуль не загружен");
  EXPECT_EQ(GetLinePanelStateText(1, true), "Ожидание звонка");
}

}  // namespace
}  // namespace kx

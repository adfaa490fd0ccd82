// What the engine writes back into movrafax.ini, one key at a time, and the notices that tell the
// main program a value changed.
#pragma once

#include <cstdint>
#include <string_view>

#include "kxdrv32/core/line_context.h"

constexpr uint32_t kWmUser = 0x400;
constexpr uint32_t WM_ENGINE_SETTING_CHANGED = kWmUser + 11;
constexpr int kSettingChangedGreeting = 1;
constexpr int kSettingChangedAutoReceive = 2;

void SaveEnableFaxClass(LineContext* ctx);
void SaveModemLimitations(LineContext* ctx, uint32_t callerIdCount, std::string_view callerIdText,
                          uint32_t distinctiveRingCount, std::string_view distinctiveRingText);
void SaveWindowPlacement(LineContext* ctx);
void SaveNextMessageNames(LineContext* ctx);
void SaveAnswerReply(LineContext* ctx);
void SaveAutoReceive(LineContext* ctx);
void SaveModemResetTime(LineContext* ctx);
void SaveUsrOption(LineContext* ctx, uint32_t value);

// What the writers need of the window layer; set by the engine shell. While unset no window
// message is posted (the change is still written, and read by the main program at its start).
struct WindowCalls {
  bool (*captionStartsWith)(WindowId window, std::string_view prefix) = nullptr;
  bool (*post)(WindowId window, uint32_t message, intptr_t wParam, intptr_t lParam) = nullptr;
};
extern WindowCalls gWindowCalls;

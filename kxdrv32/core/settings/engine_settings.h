// Reading movrafax.ini: the start-up keys, every key of a line with its default and conversion, the
// two readers (a scan of the file held in memory, and the INI layer key by key), the rings-to-answer
// parser and the line's schedule switch. The path builders every engine file name goes through are in
// engine_paths.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kxdrv32/core/settings/engine_paths.h"

struct LineContext;

// The in-memory scanner. iniText is the file's bytes (Windows-1251); a zero byte ends it. Section
// and key are matched without regard to case; only the first section of a name counts.
std::optional<std::string_view> FindIniValue(std::string_view section, std::string_view key,
                                             std::string_view iniText);
// Copies the value (or defaultText when the key is absent), cut to n characters, into out as
// UTF-8; returns the number of characters copied.
int FindIniText(std::string_view section, std::string_view key, std::string_view defaultText,
                std::string& out, int n, std::string_view iniText);
// The signed decimal number at the start of the value; defaultNumber when absent or empty.
int32_t FindIniInt(std::string_view section, std::string_view key, int32_t defaultNumber,
                   std::string_view iniText);
// The decimal number at the start of text (sign allowed, saturating), as the readers take it.
int32_t LeadingNumber(std::string_view text);
// A word of 32 bits written as a decimal number, unsigned (as the engine writes one) or signed:
// its low 32 bits, never saturated.
uint32_t LeadingBits(std::string_view text);

// Start-up keys: NTService, FastIniRead, LinesMask, AnotherShow, AutoRun.
void ReadStartSettings();
// Every key of the context's line into the context and the engine-wide values, with the reader
// FastIniRead chooses. Called by CreateLineContexts for each context.
void ReloadLineSettings(LineContext* ctx);
// The two readers; 0 when the line's settings were read.
int ReadLineSettingsFast(LineContext* ctx);
int ReadLineSettingsProfile(LineContext* ctx);

// Rings to answer of a Rings text: "count" or "count:table" entries separated by ';'. 99 = never.
int ParseRingsText(std::string_view text);
int ParseRingsText(std::string_view text, bool (*isTimeTableOpen)(int table));
// Whether a time table of the schedule is open now; set by the schedule code. While unset, every
// numbered table counts as closed.
extern bool (*gIsTimeTableOpen)(int table);
// Recomputes the rings counts from the held texts, so that time-dependent counts follow the clock.
void RecountRings(LineContext* ctx);

// The line's schedule switch; a change is logged and switching on forgets the next job time.
void SetScheduleOn(LineContext* ctx, int on);
// Reads ScheduleOn of Send<n> and applies it.
void ReadScheduleOn(LineContext* ctx);

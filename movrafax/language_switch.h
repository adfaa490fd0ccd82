// The user's choice of language: the languages the data folder offers, the note made at start-up
// of whether it offered any, and the language file opened again after the choice changed. The
// main window then sets its own texts and tells the other programs of the suite.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

class QObject;

namespace movrafax {

// Posted to the other programs' windows after the language changed: they read it again.
inline constexpr uint32_t WM_LANGUAGE_CHANGED = 0x463;

// Set by the settings dialog when it stored another language; the main window's apply step
// takes it.
extern bool LanguageSwitched;

// Notes whether the data folder holds a language file (the settings offer the choice only then).
void NoteLanguageFiles();
// What the note found; without a note, what the data folder holds now.
bool LanguageFilesAtStart();

// "Russian", then each "<folder>*.lng" by its name before the first dot, lower-case with the
// first letter upper-case, in name order, each name once.
std::vector<std::string> LanguageChoices(const std::string& dataFolder);

// Opens the language that [User] Language names again: flags, name order and file (Russian when
// its file is gone).
void ReopenLanguageFile();

// Runs `setTexts` now and again whenever RetextAll reaches `owner`: the captions of a window's
// actions and menus follow a change of language.
void OnLanguageTexts(QObject* owner, std::function<void()> setTexts);
// Every text set through OnLanguageTexts below `root` (and of `root` itself), in the language
// open now.
void RetextAll(QObject* root);

}  // namespace movrafax

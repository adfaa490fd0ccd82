// The captions of the controller's menu and its close question: built-in Russian texts, replaced
// from the language file of [User] Language in the data folder, key by key.
#pragma once

#include <string>

namespace kxaview {

struct ControllerTexts {
    std::string logBook, phoneBook, manager, schedule, scriptEditor;
    std::string closeEngine, offHook, autoAnswer, receive, answer, stop, exitWarning;
};

// The built-in texts.
const ControllerTexts& BuiltInControllerTexts();

// The texts of `language` (a file name in the data folder without its extension): empty or
// "Russian" keeps the built-in texts, and so does a file that is missing; a key the file lacks
// keeps its built-in text.
ControllerTexts ReadControllerTexts(const std::string& dataFolder, const std::string& language);

}  // namespace kxaview

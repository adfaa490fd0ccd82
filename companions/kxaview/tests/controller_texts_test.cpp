// The controller's captions: built-in Russian, the English of the shipped language file, and a
// language file that lacks keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "companions/kxaview/controller_texts.h"
#include "platform/testing/test_env.h"

namespace kxaview {
namespace {

TEST(ControllerTexts, ComeFromTheLanguageFileKeyByKey) {
    platform::testing::TempFolder data;
    const std::string folder = data.path() + "/";
    std::filesystem::copy_file(std::string(KX_SOURCE_DIR) + "/client/common/English.lng", folder + "English.lng");

    for (const char* russian : {"", "Russian", "RUSSIAN"}) {
        const ControllerTexts texts = ReadControllerTexts(folder, russian);
        EXPECT_EQ(texts.closeEngine, "Закрыть MovraEngine") << russian;
        EXPECT_EQ(texts.logBook, "Жypнал") << russian;
    }
    const ControllerTexts english = ReadControllerTexts(folder, "English");
    EXPECT_EQ(english.logBook, "Log book");
    EXPECT_EQ(english.phoneBook, "Phone book");
    EXPECT_EQ(english.manager, "Message manager");
    EXPECT_EQ(english.schedule, "Schedule");
    EXPECT_EQ(english.scriptEditor, "Script editor");
    EXPECT_EQ(english.closeEngine, "Close MovraEngine");
    EXPECT_EQ(english.offHook, "Lift the handset");
    EXPECT_EQ(english.autoAnswer, "Automatic answer mode");
    EXPECT_EQ(english.receive, "Start (receive a fax)");
    EXPECT_EQ(english.answer, "Answer the call");
    EXPECT_EQ(english.stop, "Stop");
    EXPECT_EQ(english.exitWarning, "Messages will not be sent and received automatically");

    // A file of the original platform's name and code page, with keys missing: those keep their
    // built-in text; a long text is cut to its field.
    {
        std::ofstream file(folder + "Deutsch.LNG", std::ios::binary);
        file << "[Common]\r\ncApplication1=Journal \xe8\r\n[MovraDrv]\r\nMSG_Stop=" << std::string(100, 'x') << "\r\n";
    }
    const ControllerTexts partial = ReadControllerTexts(folder, "Deutsch");
    EXPECT_EQ(partial.logBook, "Journal и");
    EXPECT_EQ(partial.stop, std::string(79, 'x'));
    EXPECT_EQ(partial.phoneBook, "Телефонный спpавочник");
    EXPECT_EQ(partial.answer, "Ответить на звонок");

    // A missing file, or a language that would name a path: the built-in texts.
    EXPECT_EQ(ReadControllerTexts(folder, "Francais").stop, "Stop");
    EXPECT_EQ(ReadControllerTexts(folder, "Francais").closeEngine, "Закрыть MovraEngine");
    EXPECT_EQ(ReadControllerTexts(folder, "../" + std::filesystem::path(data.path()).filename().string() + "/English")
                  .closeEngine,
              "Закрыть MovraEngine");
}

}  // namespace
}  // namespace kxaview

// The texts of session result codes: built-in Russian, from a language file, and the
// length-prefixed form the programs receive.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/kxlib/error_texts.h"
#include "platform/codepage/codepage.h"

namespace kx {
namespace {

TLangFile BuiltIn() {
  TLangFile lang(TLangFile::Build::Programs);
  lang.LoadLangFile("");
  return lang;
}

TEST(ErrorTexts, BuiltInTextsOfTheTable) {
  TLangFile lang = BuiltIn();
  // Codes outside the table get the general word with their number, read as signed 32 bits:
  // 0xFFFFD8F1 shows as -9999.
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "Нормальное завершение"},
      {8, "Прервано пользователем"},
      {15, "Абонент не отвечает"},
      {25, "Модем не обнаpyжил гyдок в линии"},  // Latin p and y, as stored
      {42, "Не открыть файл расписания movrfax3.kxs"},
      {53, "Ошибка доступа файла Графиков"},
      {34, "Недопустимое значение параметра \"Команда начала передачи факса при установленном соединении\""},
      {114, "Нет адресата для передачи запроса \"Данные\""},
      {180, "Ошибка при работе с TTS"},
      {17, "Ошибка 17"},
      {181, "Ошибка 181"},
      {0xFFFFFFFFu, "Ошибка -1"},
      {0xFFFFD8F1u, "Ошибка -9999"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorMessageText(lang, c.code), c.text) << c.code;
}

TEST(ErrorTexts, SharedRowsGiveOneText) {
  TLangFile lang = BuiltIn();
  for (auto [a, b] : {std::pair {9u, 19u}, {11u, 12u}, {59u, 99u}}) {
    EXPECT_EQ(ErrorMessageText(lang, a), ErrorMessageText(lang, b)) << a << " " << b;
    EXPECT_NE(ErrorMessageText(lang, a), "Ошибка " + std::to_string(a)) << "a code of the table";
  }
}

class ErrorTextsFromFile : public ::testing::Test {
 protected:
  ErrorTextsFromFile() {
    // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/kxlib-lang-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  ~ErrorTextsFromFile() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& utf8) {
    std::string path = folder_ + "/english.lng";
    // The file is stored in CP1251. The temporary stream closes at the end of this statement, so
    // the file is complete when the path is returned.
    std::ofstream(path, std::ios::binary) << platform::Utf8ToCp1251(utf8);
    return path;
  }

  std::string folder_;
};

TEST_F(ErrorTextsFromFile, TranslatedTextsAndMissingKeys) {
  TLangFile lang(TLangFile::Build::Programs);
  ASSERT_EQ(lang.LoadLangFile(Write("[movrafax]\r\nErDrv16=Busy\r\nErOpen=Cannot open\r\nERScn1=schedule\r\n"
                                    "ErDrv34=Bad value \"%s\" (%d)\r\ncsdManSend=send\r\ncError=Error\r\n")),
            1);
  EXPECT_EQ(ErrorMessageText(lang, 16), "Busy");
  // No ErDrv42 is given: the text is ErOpen and ERScn1 joined by a space.
  EXPECT_EQ(ErrorMessageText(lang, 42), "Cannot open schedule");
  // Only "%s" is replaced: a stray conversion of a translation stays as it is.
  EXPECT_EQ(ErrorMessageText(lang, 34), "Bad value \"send\" (%d)");
  EXPECT_EQ(ErrorMessageText(lang, 200), "Error 200");
  // Code 15 is in the table but its key is not in the file, so the key name shows behind a
  // question mark; code 200 is outside the table and takes cError with the number.
  EXPECT_EQ(ErrorMessageText(lang, 15), "?ErDrv15");
  TIniFile missing(folder_ + "/english.new");
  EXPECT_EQ(missing.ReadString("movrafax", "ErDrv15", ""), "Абонент не отвечает");
}

TEST_F(ErrorTextsFromFile, LanguageFileThatCannotBeReadGivesEmptyTexts) {
  TLangFile lang(TLangFile::Build::Programs);
  EXPECT_EQ(lang.LoadLangFile(folder_ + "/none.lng"), 0);
  // A failed load does not fall back on Russian, and it gives no key name either.
  EXPECT_EQ(ErrorMessageText(lang, 15), "");
}

TEST(ErrorTexts, StoredAsLengthPrefixedTextCutToTheMaximum) {
  const struct {
    int32_t maximum;
    size_t length;
  } cases[] = {{255, 21}, {10, 10}, {0x10A, 10}, {256, 0}, {0, 0}};
  // Only the low byte of the maximum counts: 0x10A is cut to 0x0A, ten characters, and 256 to
  // none. The uncut text is 21 bytes because the length is taken after the conversion to CP1251.
  for (const auto& c : cases) {
    uint8_t buffer[256];
    // The filler differs from zero, so a terminator written after the text would show at buffer[1
    // + length].
    std::memset(buffer, 0xEE, sizeof buffer);
    StoreErrorMessage("Нормальное завершение", buffer, c.maximum);
    EXPECT_EQ(buffer[0], c.length) << c.maximum;
    std::string stored(reinterpret_cast<char*>(buffer + 1), buffer[0]);
    EXPECT_EQ(stored, platform::Utf8ToCp1251("Нормальное завершение").substr(0, c.length)) << c.maximum;
    EXPECT_EQ(buffer[1 + c.length], 0xEE) << "nothing written past the text";
  }
  uint8_t buffer[256];
  // The largest case fills the buffer exactly: one length byte and 255 of the 300 characters.
  StoreErrorMessage(std::string(300, 'x'), buffer, 255);
  EXPECT_EQ(buffer[0], 255);
}

}  // namespace
}  // namespace kx

/*
 * Holds the table of file types and decides which of its rows an installation may offer.
 * FileTypeOffered first drops a row without a MIME type or without a known menu entry, then lets
 * the version flags decide by the row's bit.
 */
#include "install/common/file_types.h"

#include "install/common/prefix_files.h"
#include "install/common/setup_script.h"

namespace kxinstall {

// Rows do not follow bit order, so a row's index cannot stand for its bit. The seven bits are
// distinct and together make kAllFileTypes.
const TFileType kFileTypes[kFileTypeCount] = {
    {0x01, ".kxf", "application/x-movrafax-fax", "movrafax-kxmanager.desktop", "Факсимильное сообщение", "cFaxFile", "[setup]"},
    {0x40, ".kxc", "application/x-movrafax-coverpage", "movrafax-kxmanager.desktop", "Шаблон титульного листа", "cCPFile", "[setup]"},
    {0x04, ".mlg", "application/x-movrafax-logbook", "movrafax-logbook.desktop", "Журнал", "cLogBookFile", "[setup]"},
    {0x08, ".bkx", "application/x-movrafax-phonebook", "movrafax-phonedesk.desktop", "Телефонный справочник", "cPhoneBookFile", "[setup]"},
    {0x10, ".kxs", "", "", "Расписание", "cScheduleFile", "[setup]"},
    {0x02, ".mix", "application/x-movrafax-mix", "movrafax-kxmanager.desktop", "Пакет голосовых сообщений", "cMixFile", "[setup]"},
    {0x20, ".kxa", "application/x-movrafax-script", "movrafax-scripted.desktop", "Сценарий дистанционного управления", "cScriptFile", "[setup]"},
};

bool FileTypeOffered(const TFileType& type, uint32_t versionCode, bool client) {
    if (!*type.mimeType || !FindPrefixFile(type.entry)) return false;
    const bool voice = versionCode & kPackageVoice;
    if (type.bit == 0x02) return voice;
    // With the voice flag set, 0x20 is offered when `client` is false and dropped when it is true,
    // while 0x02 is offered in both cases.
    if (type.bit == 0x20) return voice && !client;
    if (type.bit == 0x40) return !(versionCode & kPackageNoSchedule);
    return true;
}

}  // namespace kxinstall

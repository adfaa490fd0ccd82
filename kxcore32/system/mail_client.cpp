// The mail-client helpers: a message handed to the desktop's mail composer (xdg-email, started
// from an argument vector, so no text of the message can become a command), and the mail
// profiles of the settings, each a Maildir folder.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/movra_paths.h"
#include "platform/ini/ini.h"
#include "platform/process/process.h"

namespace kxcore32 {
namespace {

// The capacities of the system's mail request, less the terminating zero.
constexpr size_t kAddressChars = 259;
constexpr size_t kSubjectChars = 259;
constexpr size_t kTextChars = 65535;
constexpr size_t kPathChars = 259;
constexpr size_t kProfileSlot = 256;

// Cut to at most `limit` bytes without splitting a UTF-8 character.
std::string Cut(const char* text, size_t limit) {
    if (!text) return {};
    std::string out(text, strnlen(text, limit + 1));
    if (out.size() <= limit) return out;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
    out.resize(end);
    return out;
}

// An address as a mailto: URI, every character but the plain ones escaped, so that an address can
// neither add header fields to the message nor read as an option.
std::string MailtoUri(const std::string& address) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "mailto:";
    for (unsigned char c : address) {
        if (std::isalnum(c) || c == '@' || c == '.' || c == '-' || c == '_' || c == '~' || c == '+') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

bool IsMaildir(const std::string& folder) {
    for (const char* part : {"/cur", "/new", "/tmp"}) {
        struct stat st {};
        if (stat((folder + part).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

std::vector<std::string> ComposeCommand(const char* address, const char* subject, const char* text,
                                        const char* attachment) {
    std::vector<std::string> argv = {"xdg-email", "--utf8"};
    const std::string subjectText = Cut(subject, kSubjectChars);
    const std::string body = Cut(text, kTextChars);
    const std::string file = attachment ? std::string(attachment) : std::string();
    const std::string to = Cut(address, kAddressChars);
    if (!subjectText.empty()) argv.insert(argv.end(), {"--subject", subjectText});
    if (!body.empty()) argv.insert(argv.end(), {"--body", body});
    // A path too long for the request is left out rather than cut into another file's name.
    if (!file.empty() && file.size() <= kPathChars) argv.insert(argv.end(), {"--attach", file});
    if (!to.empty()) argv.push_back(MailtoUri(to));
    return argv;
}

std::vector<std::string> MailProfiles() {
    std::vector<std::string> profiles;
    auto add = [&](const std::string& folder) {
        std::string path = folder;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (path.empty() || path[0] != '/' || !IsMaildir(path)) return;
        if (std::find(profiles.begin(), profiles.end(), path) == profiles.end()) profiles.push_back(path);
    };
    const auto settings = platform::IniFile(MakeDataFilePath("", "movrafax.ini")).Snapshot();
    add(settings->ReadString("EMail", "EMailProfileName", ""));
    for (const auto& [key, folder] : settings->ReadSection("MailProfiles")) add(folder);
    if (const char* home = std::getenv("HOME"); home && *home) add(std::string(home) + "/Maildir");
    return profiles;
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t SendMailOutlookDialog(uint32_t /*parentWindow*/, const char* address, const char* name,
                                        const char* subject, const char* text, const char* attachment) {
    return Guarded<int32_t>(-1, -1, [&]() -> int32_t {
        // The composer takes the address alone; the recipient's name has no place in it.
        (void)name;
        platform::Process composer;
        if (composer.Start(ComposeCommand(address, subject, text, attachment)) != 0) return -1;
        const int32_t handle = composer.pid();
        // The composer runs on while the user writes; the caller does not wait.
        composer.Detach();
        return handle;
    });
}

KX_EXPORT int32_t GetMapiProfiles(int32_t maxCount, char* names) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        if (!names || maxCount <= 0) return 0;
        int32_t count = 0;
        for (const std::string& profile : MailProfiles()) {
            if (count == maxCount) break;
            // A folder that does not fit its slot is not offered: cut, it would name another.
            if (profile.size() >= kProfileSlot) continue;
            std::memcpy(names + size_t(count) * kProfileSlot, profile.c_str(), profile.size() + 1);
            ++count;
        }
        return count;
    });
}

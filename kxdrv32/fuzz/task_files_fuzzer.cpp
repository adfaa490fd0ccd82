// The task files the engine leaves in the data folder's Spool: its e-mail tasks (.kxj, read back
// by the engine's delivery) and the messages it hands to the mail client (.mso, read by
// mailspool). The first byte picks the reader and the results the stand-in mailer gives; the rest
// is the file. The data folder is the process's own, with a received fax a task may attach.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/common/mime_text.h"
#include "companions/mailspool/mail_spool_run.h"
#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/codepage/codepage.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    std::string data, maildir;
    LineContext* line = nullptr;
};

const Folder& TheFolder() {
    static const Folder folder = [] {
        Folder f;
        const std::string top = kxcore32::fuzzing::FuzzFolderPath(".data");
        f.data = top + "/";
        f.maildir = top + "/Maildir";
        fs::create_directories(f.data + "Spool");
        fs::create_directories(f.data + "In");
        fs::create_directories(f.data + "Service");
        gEngine.dataFolder = f.data;
        gEngine.lineSlots = 1;
        gEngine.lineMask = 1;
        if (AllocLineContexts() != 0) __builtin_trap();
        f.line = gEngine.contexts[1];
        if (AllocLogRing(f.line) != 0) __builtin_trap();
        // Relative paths of a job are read against the data folder.
        if (chdir(f.data.c_str()) != 0) __builtin_trap();
        return f;
    }();
    return folder;
}

// Removes what a pass left: jobs that stayed, stored messages.
void Empty(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Folder& folder = TheFolder();
    const uint8_t options = data[0];
    const bool mailClient = options & 1;
    const std::string job = folder.data + (mailClient ? "Spool/0000ABCD.mso" : "Spool/0000ABCD.kxj");
    if (!kxcore32::fuzzing::WriteFuzzFile(job, data + 1, size - 1)) return 0;
    // A job may have the message it hands over removed once stored.
    kxcore32::fuzzing::WriteFuzzFile(folder.data + "In/f0000001.tif", reinterpret_cast<const uint8_t*>("II*\0"), 4);
    if (mailClient) {
        mailspool::RunMailSpool(folder.data, folder.maildir);
        Empty(folder.maildir);
    } else {
        // The mailer's part that reads the task: its addresses and texts as the letter takes them.
        SendEmailTasks(folder.line, [options](const MailerSettings&, std::vector<EmailTaskRecord*>& tasks) {
            int32_t n = 0;
            for (EmailTaskRecord* task : tasks) {
                kx::QuotedName(platform::Cp1251ToUtf8(std::string(task->fromName, strnlen(task->fromName, 256))));
                kx::HeaderText(platform::Cp1251ToUtf8(std::string(task->subject, strnlen(task->subject, 256))));
                const int32_t results[] = {0, 421, 550, kMailNotEncrypted};
                task->result = results[((options >> 1) + n++) & 3];
            }
        });
    }
    Empty(folder.data + "Spool");
    return 0;
}

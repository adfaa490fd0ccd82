#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "platform/signals/signals.h"

namespace platform {
namespace {

// Everything the handler needs is made before a fault can happen: it may not allocate.
struct CrashLogState {
    CrashLogSettings settings;
    long utcOffsetSeconds = 0;
};
CrashLogState* gCrashLog = nullptr;

// A line being built in a fixed buffer, in one byte a character; widened for UTF-16 logs.
struct LineBuffer {
    char text[1024];
    size_t size = 0;
    void Put(char c) {
        if (size < sizeof text) text[size++] = c;
    }
    void Put(const char* s) {
        while (*s) Put(*s++);
    }
    void Decimal2(int value) {
        Put(static_cast<char>('0' + value / 10 % 10));
        Put(static_cast<char>('0' + value % 10));
    }
    // At least eight hex digits, as "%08X" gives them; more when the value needs them.
    void Hex(uint64_t value) {
        int digits = 8;
        while (digits < 16 && (value >> (4 * digits)) != 0) ++digits;
        for (int i = digits - 1; i >= 0; --i) Put("0123456789ABCDEF"[(value >> (4 * i)) & 0xF]);
    }
};

void WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

// Day, month, hour, minute and second of a count of local seconds since 1970 (the civil-from-days
// conversion; localtime is not async-signal-safe).
void LocalFields(long long local, int& day, int& month, int& hour, int& minute, int& second) {
    long long days = local / 86400;
    long long rest = local % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    hour = static_cast<int>(rest / 3600);
    minute = static_cast<int>(rest / 60 % 60);
    second = static_cast<int>(rest % 60);
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
}

uint64_t ParseHex(const char*& p) {
    uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return value;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
}

// The file of the mapping of /proc/self/maps that holds `address`, into `path`; empty when none.
void ModuleOf(uint64_t address, char* path, size_t room) {
    path[0] = 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buffer[4096];
    char line[1024];
    size_t lineSize = 0;
    bool found = false;
    ssize_t n;
    while (!found && (n = read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n && !found; ++i) {
            if (buffer[i] != '\n') {
                if (lineSize + 1 < sizeof line) line[lineSize++] = buffer[i];
                continue;
            }
            line[lineSize] = 0;
            lineSize = 0;
            const char* p = line;
            const uint64_t start = ParseHex(p);
            if (*p++ != '-') continue;
            const uint64_t end = ParseHex(p);
            if (address < start || address >= end) continue;
            found = true;
            const char* file = std::strchr(p, '/');
            if (!file) continue;
            size_t k = 0;
            for (; file[k] && k + 1 < room; ++k) path[k] = file[k];
            path[k] = 0;
        }
    }
    close(fd);
}

void AppendEntry(const CrashLogState& state, const LineBuffer& line) {
    const CrashLogSettings& s = state.settings;
    struct stat st {};
    if (stat(s.path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) >= s.rotateAtBytes) {
        unlink(s.oldPath.c_str());
        rename(s.path.c_str(), s.oldPath.c_str());
    }
    const int fd = open(s.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (s.utf16 && fstat(fd, &st) == 0 && st.st_size == 0) WriteAll(fd, "\xFF\xFE", 2);
    WriteAll(fd, s.entryHead.data(), s.entryHead.size());
    if (!s.utf16) {
        WriteAll(fd, line.text, line.size);
    } else {
        // The line is ASCII but for the module's path, whose UTF-8 is widened here.
        char wide[2 * sizeof line.text];
        size_t w = 0;
        for (size_t i = 0; i < line.size;) {
            const unsigned char lead = static_cast<unsigned char>(line.text[i]);
            const size_t n = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 1;
            uint32_t c = n == 1 ? (lead < 0x80 ? lead : 0xFFFD) : lead & (n == 2 ? 0x1F : 0x0F);
            for (size_t k = 1; k < n && i + k < line.size; ++k) c = c << 6 | (line.text[i + k] & 0x3F);
            i += n;
            wide[w++] = static_cast<char>(c & 0xFF);
            wide[w++] = static_cast<char>(c >> 8);
        }
        WriteAll(fd, wide, w);
    }
    close(fd);
}

void OnFault(int signal, siginfo_t* info, void* context) {
    const CrashLogState* state = gCrashLog;
    if (state) {
        uint64_t address = reinterpret_cast<uintptr_t>(info->si_addr);
#if defined(__x86_64__)
        address = static_cast<uint64_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
        address = static_cast<ucontext_t*>(context)->uc_mcontext.pc;
#else
        (void)context;
#endif
        int day, month, hour, minute, second;
        LocalFields(static_cast<long long>(time(nullptr)) + state->utcOffsetSeconds, day, month, hour, minute, second);
        char module[512];
        ModuleOf(address, module, sizeof module);
        LineBuffer line;
        line.Decimal2(day);
        line.Put('/');
        line.Decimal2(month);
        line.Put(' ');
        line.Decimal2(hour);
        line.Put(':');
        line.Decimal2(minute);
        line.Put(':');
        line.Decimal2(second);
        line.Put("  Exception=");
        line.Hex(ExceptionCodeOfSignal(signal, info->si_code));
        line.Put("  Addr=");
        line.Hex(address);
        line.Put("  Module ");
        line.Put(module);
        line.Put("\r\n");
        AppendEntry(*state, line);
    }
    _exit(state ? state->settings.exitCode : 128 + signal);
}

}  // namespace

uint32_t ExceptionCodeOfSignal(int signal, int code) {
    switch (signal) {
        case SIGSEGV:
        case SIGBUS: return 0xC0000005;
        case SIGILL: return 0xC000001D;
        case SIGFPE:
            switch (code) {
                case FPE_INTDIV: return 0xC0000094;
                case FPE_INTOVF: return 0xC0000095;
                case FPE_FLTDIV: return 0xC000008E;
                default: return 0xC0000090;
            }
        case SIGABRT: return 0x40000015;
        default: return 0xC0000005;
    }
}

void InstallCrashLog(CrashLogSettings settings) {
    auto* state = new CrashLogState{std::move(settings), 0};
    const time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local)) state->utcOffsetSeconds = local.tm_gmtoff;
    gCrashLog = state;

    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(signal, &action, nullptr);
}

}  // namespace platform

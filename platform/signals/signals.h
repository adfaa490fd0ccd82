// What a windowless program of the suite does when the processor faults under it (the crash log
// that stands in for a structured exception handler) and when it is asked to end (a stop word it
// polls, so it ends on its own terms with its own result).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct CrashLogSettings {
    std::string path;                // the crash log
    std::string oldPath;             // where a full log is moved before a new one starts
    uint64_t rotateAtBytes = 32769;  // a log of this size or more is moved to oldPath first
    bool utf16 = false;              // UTF-16 entries, and the mark FF FE at the start of a new log
    std::string entryHead;           // the first line(s) of every entry, in the log's encoding
    int exitCode = -11;              // the program ends with it after the entry
};

// Installs handlers of the processor faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE) and of abort
// (SIGABRT), on a stack of their own so that a stack overflow is caught too. On a fault the
// handler appends entryHead and the line
//   "DD/MM hh:mm:ss  Exception=XXXXXXXX  Addr=XXXXXXXX  Module path\r\n"
// (the local time, the Windows exception code of the fault, the faulting instruction and the
// file of the loaded module holding it, empty when none) and ends the program with exitCode. A
// log that cannot be written is skipped; the exit code is the same. Only async-signal-safe calls
// run in the handler.
void InstallCrashLog(CrashLogSettings settings);

// The Windows exception code a fault is reported with: 0xC0000005 for SIGSEGV and SIGBUS,
// 0xC000001D for SIGILL, 0xC0000094 integer division by zero and 0xC0000095 overflow, 0xC000008E
// and 0xC0000090 for floating-point faults, 0x40000015 (a fatal application exit) for SIGABRT.
uint32_t ExceptionCodeOfSignal(int signal, int code);

// SIGTERM, SIGINT and SIGHUP set *word to 1 (an atomic store) instead of ending the program.
// The word must outlive the process's handling of those signals.
void StopOnTerminate(int32_t* word);

}  // namespace platform

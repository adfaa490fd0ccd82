// One run of the print-job converter: the job stream of a spool file checked, coded into a fax
// document in the send folder and handed to the main program.
#pragma once

#include <string>
#include <vector>

namespace prnbridge32 {

inline constexpr char kJobMagic[] = "MovraFaxBegin";
inline constexpr size_t kJobMagicBytes = 13;
inline constexpr size_t kMinJobBytes = 42;

// Exit codes.
enum : int { kExitDone = 0, kExitFailed = -1, kExitNoCoreLibrary = -2 };

struct JobArguments {
    bool noHandover = false;  // first token "\": named after the spool file, nothing handed over
    std::string spoolFile;
    std::string title;
};

// The command line: an optional "\", the spool file, the title and an optional token not used.
// False when there is no spool file.
bool ParseJobArguments(const std::vector<std::string>& arguments, JobArguments& job);

// The whole run; the exit code. `report` gets what was done or why it failed.
int ConvertPrintJob(const JobArguments& arguments, std::string& report);

// Starts the main program with the document ("2" and the path): true when it took it, i.e. a
// running main program was handed it, or a new one opened its window with it.
bool HandOverToMainProgram(const std::string& document, std::string& report);

}  // namespace prnbridge32

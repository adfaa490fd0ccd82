/*
 * Splits a command line in one forward pass and quotes single arguments for the way back. The
 * program is taken first by a simpler rule, then the loop builds one argument per round.
 * QuoteArgument reverses only the argument rules; the program's path is read without escapes. Both
 * directions share IsBlank, so whatever separates arguments also forces quotes.
 */
#include "platform/process/command_line.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> argv;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return argv;

    // The program's path knows no escapes: a quote only groups.
    std::string program;
    if (line[i] == '"') {
        const size_t end = line.find('"', i + 1);
        // Without a closing quote the rest of the line is the program.
        program = line.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
        // Text touching the closing quote still joins the program: "a b"c d gives the program a bc
        // and the argument d.
        i = end == std::string_view::npos ? line.size() : end + 1;
    }
    while (i < line.size() && !IsBlank(line[i])) program += line[i++];
    argv.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) break;
        std::string argument;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            // Backslashes are counted first, because their meaning depends on whether a quote
            // follows the run.
            size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash, and the quote opens or closes a group.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2) {
                    argument += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    // The group stays open. The step here and the shared one below skip both
                    // quotes.
                    argument += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.append(backslashes, '\\');
                // Tested again because the run of backslashes may have ended at a blank or at the
                // end of the line.
                if (i < line.size() && (quoted || !IsBlank(line[i]))) argument += line[i++];
            }
        }
        // Added even when empty, so a bare pair of quotes counts as an argument.
        argv.push_back(std::move(argument));
    }
    return argv;
}

std::string QuoteArgument(std::string_view argument) {
    // An empty argument needs quotes, or it would vanish between the blanks.
    bool plain = !argument.empty();
    for (char c : argument)
        if (IsBlank(c) || c == '"') plain = false;
    if (plain) return std::string(argument);
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // One backslash before a quote becomes three: two stand for the backslash, the third
            // makes the quote literal.
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows, so trailing backslashes are doubled to keep it from being read as
    // literal.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

}  // namespace platform

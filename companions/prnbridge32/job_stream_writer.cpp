/*
 * Builds the stream as text commands and packed rows in one buffer, which Take empties. Begin
 * comes first, then StartPage for each page and its rows from top to bottom, with PageBreak
 * between pages.
 */
#include "companions/prnbridge32/job_stream_writer.h"

#include <algorithm>

#include "companions/prnbridge32/print_job.h"

namespace prnbridge32 {

void PackBits(const uint8_t* data, size_t size, std::string& out) {
    size_t i = 0;
    while (i < size) {
        size_t run = 1;
        while (i + run < size && run < 128 && data[i + run] == data[i]) ++run;
        if (run >= 2) {
            // The control byte is 1 - run, from -1 for two bytes to -127 for 128, so the no-op
            // -128 never appears.
            out.push_back(static_cast<char>(static_cast<int8_t>(1 - static_cast<int>(run))));
            out.push_back(static_cast<char>(data[i]));
            i += run;
            continue;
        }
        size_t literal = 1;
        // A literal stops ahead of the next equal pair, which becomes a run: 5 6 7 7 7 packs to 01
        // 05 06 FE 07.
        while (i + literal < size && literal < 128 &&
               !(i + literal + 1 < size && data[i + literal] == data[i + literal + 1]))
            ++literal;
        out.push_back(static_cast<char>(literal - 1));
        out.append(reinterpret_cast<const char*>(data + i), literal);
        i += literal;
    }
}

void JobStreamWriter::Begin() {
    out_.append(kJobMagic, kJobMagicBytes);
    out_.push_back('\n');
}

void JobStreamWriter::StartPage(int depth, int resolution) {
    nextRow_ = 0;
    out_ += "\x1b*c" + std::to_string(depth) + "C\x1b*t" + std::to_string(resolution) + "R\x1b*b2M";
}

void JobStreamWriter::Row(uint32_t row, const uint8_t* data, size_t size) {
    // nextRow_ mirrors the row the reader expects, so consecutive rows need no move.
    if (row != nextRow_) out_ += "\x1b*p" + std::to_string(row) + "Y";
    std::string packed;
    PackBits(data, size, packed);
    out_ += "\x1b*b" + std::to_string(packed.size()) + "W";
    out_ += packed;
    nextRow_ = row + 1;
}

void JobStreamWriter::PageBreak() { out_.push_back('\f'); }

std::string JobStreamWriter::Take() {
    std::string taken;
    taken.swap(out_);
    return taken;
}

}  // namespace prnbridge32

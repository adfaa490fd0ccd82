// Seed corpora of the fuzz targets, made from the suite's own writers and test fixtures: a folder
// per target under the folder given, each input with the option bytes its target reads first.
//   kx_fuzz_seeds <folder>
#include <cups/raster.h>
#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "companions/prnbridge32/job_stream_writer.h"
#include "companions/prnbridge32/print_job.h"
#include "client/common/engine_command.h"
#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/book_store.h"
#include "phonedesk/text_exchange.h"
#include "shared_records/email_task_record.h"
#include "shared_records/mail_spool.h"
#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"
#include "kxcore32/voice/wav_file_header.h"
#include "platform/ini/ini.h"
#include "tools/modemsim/model.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace kxcore32::testing;

Bytes Prefixed(std::initializer_list<uint8_t> options, const Bytes& body) {
    Bytes out(options);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

class Seeds {
public:
    explicit Seeds(fs::path top) : top_(std::move(top)) {}
    void Add(const std::string& target, const Bytes& input) {
        const fs::path folder = top_ / target;
        fs::create_directories(folder);
        char name[32];
        std::snprintf(name, sizeof name, "seed-%03d", count_++);
        WriteFile(folder / name, input);
    }

private:
    fs::path top_;
    int count_ = 0;
};

// The files libtiff writes for these pages, as bytes.
Bytes LibtiffFile(const fs::path& scratch, const std::vector<TiffPageLayout>& pages) {
    const fs::path path = scratch / "pages.tif";
    WriteTiff(path, pages);
    return ReadFile(path);
}

// The PDF the suite's writer makes of these pages.
Bytes SuitePdf(const fs::path& scratch, const std::vector<TiffPageLayout>& pages) {
    const fs::path tiff = scratch / "pdf-source.tif";
    const fs::path pdf = scratch / "pages.pdf";
    WriteTiff(tiff, pages);
    if (Tiff2Pdf(pdf.c_str(), tiff.c_str(), "seed", 0, 0) != 0) return {};
    return ReadFile(pdf);
}

Bytes JobStream(bool grey) {
    prnbridge32::JobStreamWriter writer;
    writer.Begin();
    const Raster text = TextRaster(400);
    writer.StartPage(1, 196);
    for (int y = 0; y < text.rows; ++y) writer.Row(uint32_t(y), text.Row(y), kRowBytes);
    if (grey) {
        writer.PageBreak();
        writer.StartPage(8, 98);
        std::vector<uint8_t> row(1728);
        for (int y = 0; y < 60; ++y) {
            for (size_t x = 0; x < row.size(); ++x) row[x] = uint8_t((x + size_t(y) * 3) & 0xFF);
            writer.Row(uint32_t(y * 2), row.data(), row.size());
        }
    }
    std::string stream = writer.Take();
    // The target puts the magic and its line end in front of what it is given.
    stream.erase(0, prnbridge32::kJobMagicBytes + 1);
    return Bytes(stream.begin(), stream.end());
}

// A wave file as the recorder writes it: the header of the format and some data.
Bytes WaveFile(int formatTag, int pcmBits, uint32_t dataLength) {
    Bytes out(96);
    out.resize(FillWavFileHeader(formatTag, pcmBits, 8000, dataLength, out.data()));
    for (uint32_t i = 0; i < dataLength; ++i) out.push_back(uint8_t(i * 37));
    return out;
}

// A log book as the programs write it: a ring of two records, its next slot the second.
Bytes LogBook() {
    TLogBookHeader header{};
    header.LastSerial = 2;
    header.NextSlot = 2;
    std::vector<TLogRecord> records(2);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].Serial = static_cast<int32_t>(i + 1);
        records[i].Start = TLogDateTime{2026, 12, 29, 8, 15, static_cast<uint16_t>(i)};
        records[i].Pages = records[i].Pages2 = 1;
        records[i].Line = 1;
        records[i].Flags = i ? kLogFlagOutgoing : kLogFlagNew;
        kx::SetFieldText(records[i].FileName, "/var/lib/movrafax/In/f0000001.tif");
    }
    const std::string bytes = kx::LogBookBytes(header, records);
    return Bytes(bytes.begin(), bytes.end());
}

// Settings as the suite's INI writer leaves them.
Bytes Settings(const fs::path& scratch) {
    const fs::path path = scratch / "movrafax.ini";
    platform::IniFile file(path.string());
    int code = 0;
    file.Update(
        [](platform::IniEditor& e) {
            e.WriteString("MovraDrv", "NTService", "3");
            e.WriteString("Modem1", "COMDevice", "/dev/ttyS0");
            e.WriteString("Receive1", "RecPath", "/var/lib/movrafax/In/");
            e.WriteString("EMail", "SMTPHostName", "smtp.example.org");
            e.WriteString("EMail", "SMTPPort", "587");
        },
        &code);
    return ReadFile(path);
}

// The command texts the desktop programs write: a send, a play, a poll, a stop and an exit.
std::vector<std::string> CommandTexts() {
    const std::string document = kx::CommandArgument("/var/lib/movrafax/Out/a \"quoted\" name.tif");
    return {" /g5 /s:" + document + ":2-3 /t:5551234 /tc:" + kx::CommandArgument("+49 30 1234"),
            " /s:" + kx::CommandArgument("/var/lib/movrafax/Sounds/greeting.wav") + ":99",
            " /#2 /o:5551234 /x:3 /a:" + kx::CommandArgument("Sender text"),
            " /b /y:123# /j:1", "/~* /e", " /u:4 /v:2 /k /l /i /z /m64 /h /p 7"};
}

// E-mail tasks as the message rules and the answering script leave them: a letter with the
// received fax attached (relative to the data folder, as the target's folder is its own), one with
// nothing attached that failed once, and one given to the mailer before.
Bytes EmailTasks() {
    std::vector<EmailTaskRecord> tasks(3);
    const char* attachments[] = {"In/f0000001.tif", "", "In/f0000001.tif;In/gone.wav"};
    for (size_t i = 0; i < tasks.size(); ++i) {
        EmailTaskRecord& task = tasks[i];
        std::strcpy(task.attachments, attachments[i]);
        std::strcpy(task.text, "A fax from 5551234, 2 pages.\r\n");
        std::strcpy(task.toAddress, "office@example.org");
        std::strcpy(task.subject, "Fax \xee\xf2 5551234");
        std::strcpy(task.fromAddress, "fax@example.org");
        std::strcpy(task.fromName, "MovraFax");
        task.result = i == 2 ? kEmailNoAnswer : 0;
        task.inWork = i == 2;
        task.attempts = int32_t(i);
        task.logSerial = int32_t(7 + i);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(tasks.data());
    return Bytes(bytes, bytes + tasks.size() * sizeof(EmailTaskRecord));
}

// A job for the mail client as the engine writes it: the header with its check word, then the
// paths in their slots.
Bytes MailClientJob(const std::vector<std::string>& paths, int32_t options) {
    TMailSpoolHeader header{};
    header.count = int32_t(paths.size());
    header.options = options;
    std::strcpy(header.sender, "\xc8\xe2\xe0\xed\xee\xe2");
    std::strcpy(header.phone, "[5551234]");
    std::strcpy(header.faxId, "+7 495 1234567");
    header.check = MailSpoolChecksum(header);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
    Bytes out(bytes, bytes + sizeof header);
    for (const std::string& path : paths) {
        Bytes slot(kMailSpoolPathSize, 0);
        std::copy(path.begin(), path.end(), slot.begin());
        out.insert(out.end(), slot.begin(), slot.end());
    }
    return out;
}

// A book as the phone book writes it: its header, then records appended with its key (that of a
// password when one is given).
Bytes Book(const fs::path& scratch, const std::string& password) {
    const fs::path path = scratch / "book.bkx";
    TBookHeader header;
    phonedesk::InitBookHeader(header, 0x0A00);
    if (!password.empty()) kx::SetShortString(header.PasswordCheck, kx::MakePasswordCheck(password));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
    WriteFile(path, Bytes(bytes, bytes + sizeof header));
    std::vector<TAbonRecord> records(3);
    const char* names[] = {"\xc8\xe2\xe0\xed\xee\xe2", "Smith", ""};
    for (size_t i = 0; i < records.size(); ++i) {
        TAbonRecord& r = records[i];
        kx::SetShortString(r.LastName, names[i]);
        kx::SetShortString(r.FirstName, "Anna");
        kx::SetShortString(r.Company, "Example; \"Ltd\"");
        kx::SetShortString(r.Fax, "5551234;5551235");
        kx::SetShortString(r.Phone, "5550000");
        kx::SetShortString(r.AreaCode, "495");
        kx::SetShortString(r.CountryCode, "7");
        kx::SetFieldText(r.Notes, "a note\r\non two lines");
        r.PhoneKind = uint8_t(i);
        r.Priority = uint8_t(i * 4);
    }
    if (phonedesk::AppendBookRecords(path.string(), records, nullptr) < 0) return {};
    Bytes book = ReadFile(path);
    fs::remove(path);
    return book;
}

// The export of a book's records as delimited text: with the line of field names, quoted.
Bytes ExportedText(const Bytes& book, const phonedesk::TTextFormat& format) {
    std::string text;
    for (size_t at = sizeof(TBookHeader); at + sizeof(TAbonRecord) <= book.size(); at += sizeof(TAbonRecord)) {
        TAbonRecord record;
        std::memcpy(&record, book.data() + at, sizeof record);
        TBookHeader header;
        std::memcpy(&header, book.data(), sizeof header);
        kx::UnscrambleRecord(record, kx::BookKey(header));
        text += phonedesk::ExportLine(phonedesk::ExportFieldsOf(record), format);
    }
    return Bytes(text.begin(), text.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx_fuzz_seeds <folder>\n");
        return 2;
    }
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    const fs::path top = argv[1];
    const fs::path scratch = top / ".scratch";
    fs::create_directories(scratch);
    Seeds seeds(top);

    const Bytes text = CodePage(TextRaster(300));
    const Bytes random = CodePage(RandomRaster(40, 3, 20));
    const Bytes alternating = CodePage(AlternatingRaster(10, true));
    for (const Bytes& page : {text, random, alternating}) {
        seeds.Add("decode_fax_page", Prefixed({0, 0x00, 0x01, 160}, page));
        seeds.Add("decode_fax_page", Prefixed({3, 0x42, 0x21, 90}, page));
        seeds.Add("decode_fax_page", Prefixed({7, 0x8C, 0xE0, 40}, page));
    }

    const Bytes kxf = MakeKxf({{text, 300}, {random, 40}});
    const Bytes faxTiff = MakeFaxTiff({{text, 300, true}, {alternating, 10, false}});
    TiffPageLayout fax;
    TiffPageLayout twoD = fax;
    twoD.t4Options = GROUP3OPT_2DENCODING;
    twoD.y = 98;
    TiffPageLayout group4 = fax;
    group4.compression = COMPRESSION_CCITTFAX4;
    TiffPageLayout grey{400, 60, 8, 1, COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, 0, 400, 400};
    grey.fillOrder = FILLORDER_MSB2LSB;
    TiffPageLayout colour{300, 40, 8, 3, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 0, 300, 300};
    colour.fillOrder = FILLORDER_MSB2LSB;
    TiffPageLayout lzw{300, 40, 8, 3, COMPRESSION_LZW, PHOTOMETRIC_RGB, 0, 200, 200};
    lzw.fillOrder = FILLORDER_MSB2LSB;
    lzw.rowsPerStrip = 8;
    const Bytes libtiffFax = LibtiffFile(scratch, {fax, twoD, group4});
    const Bytes libtiffMixed = LibtiffFile(scratch, {grey, colour, lzw});

    seeds.Add("read_fax_block_info", Prefixed({0, 1}, kxf));
    seeds.Add("read_fax_block_info", Prefixed({0, 0x12}, kxf));
    seeds.Add("read_fax_block_info", Prefixed({1, 2}, faxTiff));
    seeds.Add("read_fax_block_info", Prefixed({4, 1}, faxTiff));
    seeds.Add("read_fax_block_info", Prefixed({1, 3}, libtiffFax));

    for (const Bytes& file : {faxTiff, libtiffFax, libtiffMixed}) {
        seeds.Add("tiff_page_loader", Prefixed({0x00}, file));
        seeds.Add("tiff_page_loader", Prefixed({0x51}, file));
        seeds.Add("tiff_page_loader", Prefixed({0x62}, file));
    }

    for (const Bytes& file : {SuitePdf(scratch, {fax, twoD}), SuitePdf(scratch, {grey, colour})}) {
        if (file.empty()) {
            std::fprintf(stderr, "kx_fuzz_seeds: the PDF writer made no file\n");
            return 1;
        }
        seeds.Add("pdf_reader", Prefixed({0x00}, file));
        seeds.Add("pdf_reader", Prefixed({0x01}, file));
    }

    seeds.Add("job_stream", Prefixed({0}, JobStream(false)));
    seeds.Add("job_stream", Prefixed({1}, JobStream(true)));

    for (int tag : {kWavTagPcm, kWavTagMsAdpcm, kWavTagImaAdpcm, kWavTagGsm610})
        seeds.Add("wave_header", WaveFile(tag, 16, 520));
    seeds.Add("wave_header", WaveFile(kWavTagPcm, 8, 100));

    for (const std::string& text : CommandTexts()) seeds.Add("command_text", Bytes(text.begin(), text.end()));

    // Every answer line of the simulator's modems, as the engine reads them in either dialect.
    for (const std::string& name : modemsim::BuiltInModelNames()) {
        const std::optional<modemsim::Model> model = modemsim::BuiltInModel(name);
        if (!model) continue;
        for (const modemsim::Reply& reply : model->replies)
            for (const std::string& line : reply.lines) {
                const uint8_t dialect = reply.command.find("+FCC") != std::string::npos ? 3 : 0;
                seeds.Add("modem_answer", Prefixed({dialect}, Bytes(line.begin(), line.end())));
            }
    }
    for (const char* report : {"+FCSI:\"  +49 30 1234\"", "+FTSI:\"\x1b[2J\"", "+FDCS:1,5,0,2,0,0,0,3",
                               "+FHNG:50", "+FPTS:2,2200,0,0"})
        seeds.Add("modem_answer", Prefixed({0}, Bytes(report, report + std::strlen(report))));
    for (const char* report : {"+FCS:1,D,0,2,0,0,0,0", "+FHS:A1", "+FPS:1,0898,0000,0000,0000", "+FCI: 5551234"})
        seeds.Add("modem_answer", Prefixed({1}, Bytes(report, report + std::strlen(report))));

    const Bytes logBook = LogBook();
    seeds.Add("log_book", logBook);
    seeds.Add("log_book", Bytes(logBook.begin(), logBook.begin() + sizeof(TLogBookHeader)));

    seeds.Add("ini", Settings(scratch));
    const Bytes language = ReadFile(fs::path(KX_SOURCE_DIR) / "client/common/English.lng");
    seeds.Add("ini", Bytes(language.begin(), language.begin() + std::min<size_t>(language.size(), 16384)));

    // A message rule file and a playlist in the layout the settings dialog and the send wizard
    // write them (their writers are the desktop program's own).
    const std::string rules =
        "[FILTER1]\r\nSource=LastSession\r\nMsgType=fax\r\nPhone=[555*]\r\nFaxID=All\r\nUserIdentif=All\r\n"
        "Target=SendMailSource\r\nTargetToAddress=office@example.org\r\nTargetSubject=%NP, %FaxID, %Time, %Len\r\n"
        "[FILTER2]\r\nSource=LastSession\r\nMsgType=voice\r\nLine=1\r\nTarget=Copy\r\nTargetPath=/tmp/\r\n";
    seeds.Add("rule_files", Prefixed({0}, Bytes(rules.begin(), rules.end())));
    const std::string playlist = "/var/lib/movrafax/Sounds/greeting.wav\r\n&123#\r\n; a comment\r\nmessage.wav\r\n";
    seeds.Add("rule_files", Prefixed({1}, Bytes(playlist.begin(), playlist.end())));

    // Answering scripts as the engine's script tests write them (the script editor's writer is a
    // Qt form): headers, MODE lines, the special blocks, operands of every kind, IF blocks, GOTOs.
    for (const char* script :
         {"; a menu\r\n[Other]\r\n=MODE 1 other.wav\r\n[Start]\r\n=MODE 3 \"hello you.wav\"\r\n=BEGIN\r\n"
          "PLAY menu.wav 0\r\nWAIT_CMD 5 0\r\n=DEFAULT 2\r\nPLAY what.wav\r\n=1\r\nINFO one\r\nGOTO Other\r\n",
          "[Start]\n=MODE #/*\n=12\nPLAY twelve.wav\n=123\nSET_PROTECTED\nPLAY_NEW\nPLAY_NEXT\n=BREAK\nRECORD 30\n",
          "[Start]\n=MODE 1\n=1\nIF %1\nSAY \"%NP\"\nELSE\nEXEC_AND_WAIT 10 /bin/true %F\nENDIF\n"
          "=2\nSEND_EMAIL \"box@example.org\" 1\nDELETE \"%F\"\nEXEC run it\n=SENDFAX\nSEND out.tif\n"
          "=RECFAX\nRECEIVE\n[\xcf\xf0\xee\xe1\xe0]\n=MODE 2 \xe7\xe4\xf0\xe0\xe2\xf1\xf2\xe2.wav\n"})
        seeds.Add("answering_script", Bytes(script, script + std::strlen(script)));

    // A schedule as the library's own calls write it: a fax waiting, a timed voice message, a
    // finished job of long ago and a failed one.
    {
        const fs::path data = scratch / "schedule";
        const fs::path registry = scratch / "registry.ini";
        const std::string text = "[SOFTWARE\\Movra\\MovraFax]\nDataPath=" + data.string() + "\n";
        WriteFile(registry, Bytes(text.begin(), text.end()));
        setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
        std::vector<ScheduleJob> jobs(4);
        std::vector<ScheduleJobDetail> details(4);
        const uint32_t flags[] = {SCHEDULE_IMMEDIATE, SCHEDULE_TIMED, SCHEDULE_DONE, SCHEDULE_FAILED};
        const char* documents[] = {"/var/spool/movrafax/Out/fax.kxf", "greeting.wav", "old.tif", "notes.txt"};
        for (size_t i = 0; i < jobs.size(); ++i) {
            jobs[i].flags = flags[i];
            jobs[i].startTime = {2024, 3, uint16_t(1 + i), 12, 30, 0};
            jobs[i].priority = 3;
            details[i].attempts = uint16_t(i);
            details[i].lastResult = i == 3 ? 16 : 0;
            std::strncpy(details[i].document, documents[i], sizeof details[i].document - 1);
        }
        if (PutInSheduleEx(jobs.data(), details.data(), int32_t(jobs.size()), -1) != 0) {
            std::fprintf(stderr, "kx_fuzz_seeds: the schedule writer failed\n");
            return 1;
        }
        const Bytes jobFile = ReadFile(data / "Service" / SCHEDULE_JOB_FILE);
        const Bytes detailFile = ReadFile(data / "Service" / SCHEDULE_DETAIL_FILE);
        Bytes both = jobFile;
        both.insert(both.end(), detailFile.begin(), detailFile.end());
        const auto records = uint8_t(jobFile.size() / sizeof(ScheduleJob));
        for (uint8_t options : {0x00, 0x01, 0x03, 0x45})
            seeds.Add("schedule_files", Prefixed({options, records}, both));
        seeds.Add("schedule_files", Prefixed({0x01, uint8_t(records + 1)}, both));
        unsetenv("KX_REGISTRY_FILE");
    }

    // Raster jobs as CUPS writes them for the fax printer (through libcups' own writer): 1-bit
    // pages in both colour spaces, an 8-bit gray page, blank rows among black ones.
    {
        const fs::path path = scratch / "job.ras";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        cups_raster_t* raster = fd >= 0 ? cupsRasterOpen(fd, CUPS_RASTER_WRITE) : nullptr;
        bool written = raster != nullptr;
        struct Page {
            unsigned bits;
            cups_cspace_t space;
        };
        for (const Page& page : {Page{1, CUPS_CSPACE_K}, Page{1, CUPS_CSPACE_W}, Page{8, CUPS_CSPACE_K}}) {
            cups_page_header2_t header{};
            header.HWResolution[0] = 204;
            header.HWResolution[1] = 196;
            header.cupsWidth = 64;
            header.cupsHeight = 12;
            header.cupsBitsPerColor = page.bits;
            header.cupsBitsPerPixel = page.bits;
            header.cupsBytesPerLine = 64 * page.bits / 8;
            header.cupsColorOrder = CUPS_ORDER_CHUNKED;
            header.cupsColorSpace = page.space;
            header.cupsNumColors = 1;
            written = written && cupsRasterWriteHeader2(raster, &header);
            std::vector<uint8_t> row(header.cupsBytesPerLine);
            for (unsigned y = 0; y < header.cupsHeight; ++y) {
                std::fill(row.begin(), row.end(), uint8_t(y % 3 == 0 ? 0x5A : (page.bits == 8 ? 0xFF : 0)));
                written = written && cupsRasterWritePixels(raster, row.data(), unsigned(row.size())) == row.size();
            }
        }
        if (raster) cupsRasterClose(raster);
        if (fd >= 0) close(fd);
        if (!written) {
            std::fprintf(stderr, "kx_fuzz_seeds: libcups wrote no raster\n");
            return 1;
        }
        const Bytes job = ReadFile(path);
        seeds.Add("raster_filter", job);
    }

    // The header fonts compiled into the library.
    for (const char* name : {"FONT_R", "FONT_E"}) {
        uint32_t size = 0;
        const uint8_t* font = FindImgDataResource(name, &size);
        if (!font) {
            std::fprintf(stderr, "kx_fuzz_seeds: the library has no %s\n", name);
            return 1;
        }
        seeds.Add("header_font", Bytes(font, font + size));
    }

    // The Spool's task files: e-mail tasks (even first bytes) and jobs for the mail client (odd).
    const Bytes tasks = EmailTasks();
    for (uint8_t results : {0x00, 0x02, 0x06}) seeds.Add("task_files", Prefixed({results}, tasks));
    seeds.Add("task_files", Prefixed({0x01}, MailClientJob({"In/f0000001.tif"}, 0)));
    seeds.Add("task_files", Prefixed({0x01}, MailClientJob({"/var/lib/movrafax/In/f0000001.tif", "In/f0000001.tif"}, 1)));

    // Books (plain, and with a password) and their export as text, which the import reads.
    for (const std::string& password : {std::string(), std::string("secret")}) {
        const Bytes book = Book(scratch, password);
        if (book.empty()) {
            std::fprintf(stderr, "kx_fuzz_seeds: the phone book's writer failed\n");
            return 1;
        }
        seeds.Add("book_files", Prefixed({0x00}, book));
        seeds.Add("book_files", Prefixed({0x06}, book));
        if (!password.empty()) continue;
        phonedesk::TTextFormat tab;
        tab.delimiter = '\t';
        phonedesk::TTextFormat bare;
        bare.hasQuote = false;
        for (const phonedesk::TTextFormat& format : {phonedesk::TTextFormat{}, tab, bare})
            seeds.Add("book_files", Prefixed({0x01}, ExportedText(book, format)));
    }

    // Cover pages and cover-header templates as the build draws them for a new user's folders.
    for (const char* name : {"CoverPages/cover.kxc", "Headers/header2.kxc", "Headers/header1_3.kxc"}) {
        const Bytes file = ReadFile(fs::path(KX_PROGRAM_DIR) / name);
        if (file.empty()) {
            std::fprintf(stderr, "kx_fuzz_seeds: no %s in the program folder\n", name);
            return 1;
        }
        seeds.Add("cover_page", Prefixed({0x00}, file));
        seeds.Add("cover_page", Prefixed({0x1A}, file));
    }

    // The default skin, as its drawing program writes it.
    seeds.Add("skin", ReadFile(fs::path(KX_PROGRAM_DIR) / "Skins/Default/kxskin.ini"));

    fs::remove_all(scratch);
    return 0;
}

// The fax printer on a real CUPS: a private cupsd of this test's own (its own configuration
// folder, server bin folder and port on the loopback address), the queue added and removed by
// the privileged helper, a two-page PDF made here printed to it, its fax pages compared with
// Ghostscript's own rendering of the PDF at the fax resolution, and the document handed to a
// stand-in main program window.
//
// Run as root (as CI does), cupsd runs its filters as lp and the backend as root, which converts
// the job as the user who printed it: here "nobody", who owns the data folder and the stand-in
// window. Run as another user, cupsd runs everything as that user, who prints the job.
#include <pwd.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <cups/cups.h>

#include "install/common/tests/install_test_support.h"
#include "movrafax/document_printing.h"
#include "platform/ini/ini.h"
#include "platform/process/run_command.h"
#include "platform/testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::Child;
using platform::testing::ScopedEnv;
using platform::testing::UniqueNamespace;
using Command = kxinstall::testing::TCommand;
using kxinstall::testing::Exec;
using kxinstall::testing::Read;

// Polls every 100 ms and asks once more after the deadline, so a condition that came true during
// the last sleep still counts. The condition's own running time is not cut short, so a slow one
// can overrun the limit.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return condition();
}

// Every file of `folder` (recursively) whose name or content holds `word`. The scheduler's own
// backups of its previous settings (".O") and its job history are not the queue's settings.
std::vector<std::string> FilesMentioning(const std::string& folder, const std::string& word) {
    std::vector<std::string> found;
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields the end iterator, so the
    // answer is then an empty list and not an exception.
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file(error)) continue;
        const std::string name = it->path().filename().string();
        if (name.ends_with(".O") || name == "job.cache") continue;
        const std::string path = it->path().string();
        if (it->path().filename().string().find(word) != std::string::npos ||
            Read(path).find(word) != std::string::npos)
            found.push_back(path);
    }
    return found;
}

// A bilevel page, rows of `bytes` bytes, 1 black.
struct Bitmap {
    uint32_t width = 0, height = 0;
    size_t bytes = 0;
    std::vector<uint8_t> bits;
    // The leftmost pixel is the highest bit: x = 10 lies in byte 1 under the mask 0x80 >> 2 =
    // 0x20. Pixels outside the page read as white, which lets two pages of different sizes be
    // compared without range checks in the caller.
    bool Black(uint32_t x, uint32_t y) const {
        return x < width && y < height && (bits[y * bytes + x / 8] & (0x80u >> (x % 8)));
    }
};

Bitmap ReadPbm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    Bitmap page;
    in >> magic >> std::ws;
    while (in.peek() == '#') in.ignore(1 << 20, '\n');
    in >> page.width >> page.height;
    // Exactly one whitespace byte parts the header from the pixels. Skipping whitespace freely
    // here would swallow pixel bytes that happen to equal a space or a newline.
    in.get();
    // Rows are padded to whole bytes: 1686 pixels take (1686 + 7) / 8 = 211 bytes.
    page.bytes = (page.width + 7) / 8;
    page.bits.resize(page.bytes * page.height);
    in.read(reinterpret_cast<char*>(page.bits.data()), static_cast<std::streamsize>(page.bits.size()));
    // A wrong magic or a short read gives an empty bitmap, whose width of 0 fails the caller's
    // check on the width.
    if (magic != "P4" || !in) page = Bitmap{};
    return page;
}

// The bits are returned as the library decodes them, without a look at the photometric tag, so the
// caller relies on 1 being black. A file that does not open, or a row that cannot be read, gives
// no pages at all. yResolution ends up with the value of the last page that has the tag.
std::vector<Bitmap> ReadFaxTiff(const std::string& path, float* yResolution) {
    std::vector<Bitmap> pages;
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return pages;
    do {
        Bitmap page;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, yResolution);
        page.bytes = static_cast<size_t>(TIFFScanlineSize(tif));
        page.bits.resize(page.bytes * page.height);
        for (uint32_t y = 0; y < page.height; ++y)
            if (TIFFReadScanline(tif, page.bits.data() + y * page.bytes, y) < 0) return {};
        pages.push_back(std::move(page));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// The page is A4 in points. At 204x196 dpi that is about 595 / 72 * 204 = 1686 by 842 / 72 * 196 =
// 2292 pixels, narrower than the 1728 of a fax row, so the comparison also covers a white margin
// on the right.
constexpr const char* kTwoPages = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Helvetica findfont 40 scalefont setfont
72 720 moveto (Fax page one) show
72 420 220 160 rectfill
newpath 380 300 90 0 360 arc 10 setlinewidth stroke
showpage
/Times-Roman findfont 32 scalefont setfont
72 720 moveto (The second page of the test) show
6 setlinewidth newpath 72 72 moveto 520 640 lineto stroke
100 200 360 36 rectfill
showpage
)";

class FaxPrinterOnCups : public ::testing::Test {
protected:
    // The CUPS tools' answers are read as they word them in English.
    ScopedEnv messages_{"LC_MESSAGES", std::nullopt};

    void SetUp() override {
        // When the test is root, the filters and the job's user run under other accounts, and they
        // must be able to pass through this folder to reach the programs and the data.
        fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        asRoot = geteuid() == 0;
        const struct passwd* user = asRoot ? getpwnam("nobody") : getpwuid(geteuid());
        ASSERT_NE(user, nullptr);
        // The name is copied because getpwnam and getpwuid answer in storage that a later lookup
        // may overwrite.
        jobUser = user->pw_name;
        jobUid = user->pw_uid;
        jobGid = user->pw_gid;
        for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lp", "/usr/bin/gs",
                                 "/usr/lib/cups/filter/pdftopdf", "/usr/lib/cups/filter/gstoraster"})
            ASSERT_TRUE(fs::exists(tool)) << tool << " is missing (scripts/packages.txt installs it)";
        // The order matters: the server's links and environment settings name the folders made by
        // the two steps before it.
        MakeProgramFolder();
        MakeUserFolders();
        MakeServer();
    }
    // Also runs when SetUp stopped early; cups is then still empty and the reset does nothing. The
    // shared objects go last, after the processes of the namespace have been ended.
    void TearDown() override {
        cups.reset();
        platform::testing::EndNamespaceProcesses(ns);
        platform::testing::RemoveSharedObjects(ns);
    }

    // ASSERT_EQ leaves only this function, not its caller, so a failed chown marks the test as
    // failed while the set-up goes on.
    void Own(const std::string& path) {
        if (asRoot) {
            ASSERT_EQ(chown(path.c_str(), jobUid, jobGid), 0) << path;
        }
    }

    // The programs the fax printer runs, copied, so that cupsd's users can reach them wherever
    // the build lies.
    void MakeProgramFolder() {
        fs::create_directories(programs);
        for (const char* file : {"prnbridge32", "movrafax", "libkxcore32.so", "libkxplatform.so", "libkxprtstp.so",
                                 "kxelevation", "rastertomovrafax", "movrafax-backend", "MovraFax.ppd"})
            fs::copy_file(std::string(KX_PROGRAM_DIR) + "/" + file, programs + file);
        fs::copy_file(std::string(KX_BINARY_DIR) + "/tests/prnbridge32_standin_window", programs + "standin_window");
        // CUPS runs a backend that only its owner may run as root.
        fs::permissions(programs + "movrafax-backend", fs::perms::owner_all);
    }

    void MakeUserFolders() {
        fs::create_directories(home + "data/Spool");
        fs::create_directories(runtime);
        // XDG_RUNTIME_DIR has to belong to its user and be closed to everyone else.
        fs::permissions(runtime, fs::perms::owner_all);
        platform::IniFile(home + "registry.ini").Update([&](platform::IniEditor& e) {
            e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", home + "data/");
        });
        platform::IniFile(home + "data/movrafax.ini").Update([&](platform::IniEditor& e) {
            e.WriteString("Send", "SendPath", home + "data/Out/");
            e.WriteString("Send", "PrintFileNameFormat", "17");
        });
        // Ownership is changed path by path, not recursively, and only after the ini files are
        // written. Whatever else the job's user must write to has to join this list.
        for (const std::string& path : {home, home + "data", home + "data/Spool", home + "registry.ini",
                                        home + "data/movrafax.ini", runtime})
            Own(path);
        fs::permissions(home, fs::perms::owner_all);
    }

    void MakeServer() {
        // Constructed before the links are made, since they need the serverbin folders to be there
        // already.
        cups = std::make_unique<kxinstall::testing::TPrivateCups>(server);
        fs::create_symlink(programs + "rastertomovrafax", server + "serverbin/filter/rastertomovrafax");
        // The link's name is what counts: CUPS picks a backend by the scheme of the device URI, so
        // movrafax:/ runs the backend called movrafax.
        fs::create_symlink(programs + "movrafax-backend", server + "serverbin/backend/movrafax");
        // The CUPS client library reads this variable, so lp, lpstat and lpadmin as well as calls
        // made in this process reach the private server and not the machine's own.
        client = std::make_unique<ScopedEnv>("CUPS_SERVER", cups->server());
        ASSERT_TRUE(cups->Start("LogLevel debug\nDirtyCleanInterval 0\n",
                                "FileDevice Yes\nSetEnv KX_PROGRAM_DIR " + programs.substr(0, programs.size() - 1) +
                                    "\nSetEnv KX_REGISTRY_FILE " + home + "registry.ini\nSetEnv KX_NAMESPACE " + ns +
                                    "\nSetEnv XDG_RUNTIME_DIR " + runtime + "\n"))
            << cups->Log();
    }

    std::unique_ptr<Child> StandInWindow() {
        std::vector<std::string> argv = {programs + "standin_window"};
        // setpriv changes the user and then becomes the window program itself, so the Child object
        // still holds the window's own process.
        if (asRoot)
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(jobUid),
                                       "--regid=" + std::to_string(jobGid), "--clear-groups"});
        return std::make_unique<Child>(argv);
    }

    std::string MakePdf() {
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before gs reads it.
        std::ofstream(root / "doc.ps") << kTwoPages;
        const Command made = Exec({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                  "-sOutputFile=" + root / "doc.pdf", root / "doc.ps"});
        EXPECT_EQ(made.code, 0) << made.out;
        fs::permissions(root / "doc.pdf", fs::perms::others_read, fs::perm_options::add);
        return root / "doc.pdf";
    }

    std::string Log() { return cups->Log(); }

    // Must stay ahead of the paths below, whose initialisers use it. Members are destroyed in
    // reverse order, so the server object goes before its folder does.
    platform::testing::TempFolder root;
    bool asRoot = false;
    std::string jobUser;
    uid_t jobUid = 0;
    gid_t jobGid = 0;
    // The paths that end in a slash are extended by plain concatenation; dropping the slash would
    // break each such use.
    std::string programs = root / "programs/";
    std::string home = root / "home/";
    std::string runtime = root / "run";
    std::string server = root / "cups/";
    std::string ns = UniqueNamespace("t");
    std::unique_ptr<kxinstall::testing::TPrivateCups> cups;
    std::unique_ptr<ScopedEnv> client;
};

// The printer's driver file is the one the suite installed in its program folder (the registry's
// Path), whichever copy of the installer loaded the set-up library.
TEST_F(FaxPrinterOnCups, TheDriverFileComesFromTheSuitesProgramFolder) {
    ScopedEnv serverBin("CUPS_SERVERBIN", server + "serverbin");
    ScopedEnv serverRoot("CUPS_SERVERROOT", server + "etc");
    ScopedEnv registry("KX_REGISTRY_FILE", home + "registry.ini");
    ScopedEnv objects("KX_NAMESPACE", ns);
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime);
    platform::IniFile(home + "registry.ini").Update([&](platform::IniEditor& e) {
        e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", programs);
    });
    const std::string elsewhere = root / "elsewhere/";
    fs::create_directories(elsewhere);
    // MovraFax.ppd is left out of this second folder on purpose, so an installer that looked
    // beside itself would find no driver file.
    for (const char* file : {"kxelevation", "libkxcore32.so", "libkxplatform.so", "libkxprtstp.so"})
        fs::copy_file(programs + file, elsewhere + file);
    ScopedEnv programFolder("KX_PROGRAM_DIR", elsewhere.substr(0, elsewhere.size() - 1));

    const Command installed = Exec({elsewhere + "kxelevation", "printer-install"});
    ASSERT_EQ(installed.code, 0) << installed.out << Log();
    EXPECT_NE(installed.out.find("-P " + programs + "MovraFax.ppd"), std::string::npos) << installed.out;
    EXPECT_EQ(Exec({"lpstat", "-p", "MovraFax"}).code, 0);
}

TEST_F(FaxPrinterOnCups, APrintedPdfBecomesAFaxDocumentHandedToTheMainProgram) {
    // These variables serve the helper and the calls made in this process. Registry, namespace and
    // runtime folder match the SetEnv values given to cupsd, so both sides work on the same data.
    ScopedEnv serverBin("CUPS_SERVERBIN", server + "serverbin");
    ScopedEnv serverRoot("CUPS_SERVERROOT", server + "etc");
    ScopedEnv programFolder("KX_PROGRAM_DIR", programs.substr(0, programs.size() - 1));
    ScopedEnv registry("KX_REGISTRY_FILE", home + "registry.ini");
    ScopedEnv objects("KX_NAMESPACE", ns);
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime);

    // Another printer is the default, before and after.
    ASSERT_EQ(Exec({"/usr/sbin/lpadmin", "-p", "Other", "-E", "-v", "file:///dev/null"}).code, 0);
    ASSERT_EQ(Exec({"/usr/sbin/lpadmin", "-d", "Other"}).code, 0);
    const std::string defaultBefore = Exec({"lpstat", "-d"}).out;
    ASSERT_NE(defaultBefore.find("Other"), std::string::npos) << defaultBefore;
    // Proves that the search finds nothing before the install; without it, the same search after
    // the removal would mean little.
    ASSERT_TRUE(FilesMentioning(server + "etc", "MovraFax").empty());

    const Command installed = Exec({programs + "kxelevation", "printer-install"});
    ASSERT_EQ(installed.code, 0) << installed.out << Log();
    EXPECT_NE(installed.out.find("lpadmin -p MovraFax -E -v movrafax:/"), std::string::npos) << installed.out;
    EXPECT_NE(installed.out.find("add the fax printer: done"), std::string::npos) << installed.out;
    EXPECT_EQ(Exec({"lpstat", "-p", "MovraFax"}).code, 0);

    // The window has to report that it is ready before the job is printed, or the hand-over could
    // come while nobody is there to take it.
    std::unique_ptr<Child> window = StandInWindow();
    ASSERT_EQ(window->ReadLine(30000), "ready");
    const std::string pdf = MakePdf();
    // The user is named explicitly because under root the job would otherwise be root's, which the
    // printer refuses. The title becomes the document's file name.
    const Command printed = Exec({"lp", "-d", "MovraFax", "-U", jobUser, "-t", "Quarterly report", pdf});
    ASSERT_EQ(printed.code, 0) << printed.out;
    const std::string document = home + "data/Out/Quarterly report.tif";
    const std::optional<std::string> handed = window->ReadLine(180000);
    ASSERT_TRUE(handed.has_value()) << Log();
    EXPECT_EQ(*handed, "handover:2|" + document);

    float yResolution = 0;
    const std::vector<Bitmap> fax = ReadFaxTiff(document, &yResolution);
    ASSERT_EQ(fax.size(), 2u);
    EXPECT_FLOAT_EQ(yResolution, 196.0f);
    // Uses the fax resolution, so pixels can be compared one to one. %d counts from 1, hence p + 1
    // below.
    ASSERT_EQ(Exec({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pbmraw", "-r204x196",
                   "-sOutputFile=" + root / "ref-%d.pbm", pdf}).code, 0);
    for (int p = 0; p < 2; ++p) {
        const Bitmap reference = ReadPbm(root / ("ref-" + std::to_string(p + 1) + ".pbm"));
        const Bitmap& page = fax[static_cast<size_t>(p)];
        ASSERT_GT(reference.width, 1600u);
        EXPECT_EQ(page.width, 1728u);
        EXPECT_GE(page.height, reference.height);
        EXPECT_LE(page.height, reference.height + 2) << "a page ends with its last row written twice at most";
        size_t black = 0, differing = 0;
        // Runs to the taller page, so a black pixel in a row that only one page has counts as a
        // difference.
        for (uint32_t y = 0; y < std::max(page.height, reference.height); ++y)
            for (uint32_t x = 0; x < 1728; ++x) {
                black += reference.Black(x, y);
                differing += reference.Black(x, y) != page.Black(x, y);
            }
        std::printf("page %d: %zu of %zu black pixels differ from Ghostscript's\n", p + 1, differing, black);
        // The filled rectangles alone exceed this: on page two 360 by 36 points become about 1020
        // by 98 pixels, some 100000.
        EXPECT_GT(black, 20000u) << "page " << p + 1 << " has its drawing";
        // Half a percent may differ: 100000 black pixels allow 500.
        EXPECT_LE(differing, black / 200) << "page " << p + 1 << ": " << differing << " of " << black << " pixels";
    }
    EXPECT_TRUE(WaitFor([&] { return fs::is_empty(home + "data/Spool"); }, 30s)) << "the spool file goes after the hand-over";

    // The main program prints a document of another kind on the queue by its name.
    window->Wait();
    window = StandInWindow();
    ASSERT_EQ(window->ReadLine(30000), "ready");
    // WT_PrintFile prints from this process, so the job's user is set here through the library, as
    // -U does for lp.
    cupsSetUser(jobUser.c_str());
    ASSERT_EQ(movrafax::WT_PrintFile(pdf), movrafax::TPrintFileResult::Printing) << "an ordinary PDF is printed";
    const std::optional<std::string> converted = window->ReadLine(180000);
    ASSERT_TRUE(converted.has_value()) << Log();
    // The title is here the file name with its extension, and .tif is added after it.
    EXPECT_EQ(*converted, "handover:2|" + home + "data/Out/doc.pdf.tif");
    EXPECT_EQ(ReadFaxTiff(home + "data/Out/doc.pdf.tif", &yResolution).size(), 2u);

    // A job of root is refused with a CUPS error, and nothing is made of it.
    if (asRoot) {
        // lp succeeds because it only queues the job; the refusal comes later and shows in the
        // log. Waiting for it first gives the check for a missing file its meaning.
        ASSERT_EQ(Exec({"lp", "-d", "MovraFax", "-U", "root", "-t", "Root job", pdf}).code, 0);
        EXPECT_TRUE(WaitFor([&] { return Log().find("jobs of root are not faxed") != std::string::npos; }, 120s));
        EXPECT_FALSE(fs::exists(home + "data/Out/Root job.tif"));
    }

    EXPECT_EQ(Exec({"lpstat", "-d"}).out, defaultBefore);
    const Command removed = Exec({programs + "kxelevation", "printer-delete"});
    EXPECT_EQ(removed.code, 0) << removed.out;
    EXPECT_NE(Exec({"lpstat", "-p", "MovraFax"}).code, 0);
    EXPECT_TRUE(WaitFor([&] { return FilesMentioning(server + "etc", "MovraFax").empty(); }, 15s))
        << ::testing::PrintToString(FilesMentioning(server + "etc", "MovraFax"));
    EXPECT_TRUE(FilesMentioning(server + "cache", "MovraFax").empty())
        << ::testing::PrintToString(FilesMentioning(server + "cache", "MovraFax"));
    EXPECT_EQ(Exec({"lpstat", "-d"}).out, defaultBefore);
    EXPECT_EQ(Exec({"lpstat", "-p", "Other"}).code, 0);
}

}  // namespace

// Printing received pages: only when the line's settings ask for it, one page at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kxdrv32/fax/received_page_printing.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

std::vector<std::pair<std::string, int>> gPrinted;

int RecordPrint(const std::string& file, int page) {
    gPrinted.emplace_back(file, page);
    return 0;
}

struct PrintCase {
    const char* name;
    ReceivedPrintSettings settings;
    bool automatic;
    bool printed;
};

class ReceivedPagePrinting : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ReceivedPagePrinting, PrintsOnlyWhenTheSettingsAskForIt) {
    const PrintCase& c = GetParam();
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link(port, session);
    gPrinted.clear();
    EXPECT_EQ(PrintReceivedPage(link, c.settings, c.automatic, RecordPrint, "in/f0000001.tif", 2), c.printed ? 0 : -1);
    EXPECT_EQ(gPrinted.size(), c.printed ? 1u : 0u);
    EXPECT_EQ(port.Logged("StartPrinting Page 2"), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ReceivedPagePrinting,
    ::testing::Values(PrintCase{"QuickPrintOff", {false, true, true}, true, false},
                      PrintCase{"AutomaticCall", {true, true, false}, true, true},
                      PrintCase{"AutomaticCallWithoutAutoPrint", {true, false, true}, true, false},
                      PrintCase{"ManualReception", {true, false, true}, false, true},
                      PrintCase{"ManualReceptionWithoutManualPrint", {true, true, false}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReceivedPagePrintingNoPrinter, AMissingPrinterIsSaidAndNothingFails) {
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link(port, session);
    EXPECT_EQ(PrintReceivedPage(link, {true, true, true}, true, nullptr, "f.tif", 1), -1);
    EXPECT_TRUE(port.Logged("!! Printing not available: the received page is not printed"));
}

TEST(ReceivedPagePrintingNoPrinter, AJobThatCouldNotBeWrittenIsSaid) {
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link(port, session);
    const PrintFaxPageCall refused = [](const std::string&, int) { return -1; };
    EXPECT_EQ(PrintReceivedPage(link, {true, true, true}, true, refused, "f.tif", 3), -1);
    EXPECT_TRUE(port.Logged("StartPrinting Page 3"));
    EXPECT_TRUE(port.Logged("!! Printing: the print job of page 3 could not be written"));
}

}  // namespace
}  // namespace fax

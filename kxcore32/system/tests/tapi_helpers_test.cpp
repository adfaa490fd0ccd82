// The telephony helpers over a settings file the test writes: the modem lines, the dialling
// capabilities block, and number translation by the dialling rules.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kxcore32/kxcore32.h"
#include "platform/gdi/memory_blocks.h"
#include "platform/testing/test_env.h"

namespace {

using platform::testing::ScopedEnv;
using platform::testing::TempFolder;

// Stands for any device in aGetTAPICaps. In the translation table it marks the rows that name no
// location and so use the current one.
constexpr uint32_t kAnyDevice = 0xFFFFFFFF;

// Each test starts with a fresh settings file and no application open; a test that needs a handle
// calls Open() itself.
class TapiHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { Settings(kSettings); }
    void TearDown() override {
        // Zero means that nothing is open, so a test that closes the handle itself must also clear
        // app_.
        if (app_) aCloseTAPI(app_);
    }
    // Replaces the whole file. A test may do this while the application is open, and the next
    // capabilities call sees the new text.
    void Settings(const std::string& text) { std::ofstream(file_, std::ios::trunc) << text; }
    // A failed ASSERT here leaves only this method; the calling test goes on with app_ as it
    // stands.
    void Open() { ASSERT_EQ(aOpenTAPI(&lines_, &app_, "test"), 0u); }

    // The ISDN line is the only one with a Kind. The third line has no Name, and its AttachedTo is
    // reported instead of its Device. Location 2 carries an access code, a call waiting code and a
    // toll prefix; location 5 has none of them, so a local number dialled from there comes out
    // bare.
    static constexpr const char* kSettings =
        "[Telephony]\nCurrentLocation=2\n"
        "[Line USB modem]\nName=USB modem\nDevice=/dev/ttyACM0\nFlowControl_Hard=1\nFlowControl_Soft=0\n"
        "[Line ISDN]\nName=ISDN card\nKind=isdn\n"
        "[Line second]\nDevice=/dev/ttyS1\nAttachedTo=COM2\n"
        "[Location2]\nName=Moscow office\nCountryCode=7\nCityCode=495\nLocalAccessCode=9,\n"
        "CancelCallWaiting=*70,\nTollPrefixList=,8800,\n"
        "[Location5]\nName=A location whose name is fifty characters long....\nCountryCode=49\nCityCode=30\n"
        "[Card3]\nName=Office card\nNumber=5551111\nLongDistanceRule=8W10EFG,H\n";

    // The order of declaration matters: the folder, then the file path in it, then the variable
    // that points the helpers to that path.
    TempFolder folder_;
    std::string file_ = folder_ / "telephony.ini";
    ScopedEnv settings_{"KX_TELEPHONY_FILE", file_};
    uint32_t lines_ = 0, app_ = 0;
};

TEST_F(TapiHelpersTest, OnlyModemsAreListedAndTheNextModemTakesTheRecordOfALineLeftOut) {
    Open();
    // The line count includes the ISDN card, so it is an upper bound for the records: three lines
    // here, two records filled.
    EXPECT_EQ(lines_, 3u);
    EXPECT_EQ(GetNumTAPILines(), 3u);
    TapiLineInfo info[3] = {};
    ASSERT_EQ(aGetLinesInfo(info, lines_, app_), 2u);
    EXPECT_EQ(info[0].deviceId, 0u);
    EXPECT_STREQ(info[0].lineName, "USB modem");
    EXPECT_STREQ(info[0].attachedTo, "/dev/ttyACM0");
    EXPECT_STREQ(info[0].flowControlHard, "1");
    EXPECT_STREQ(info[0].flowControlSoft, "0");
    EXPECT_EQ(info[0].bearerModes & 0x40, 0x40u) << "pass-through: a modem";
    // The record's index and the device id part ways after a line is left out: record 1 describes
    // device 2. Later calls need the id, not the index.
    EXPECT_EQ(info[1].deviceId, 2u);
    EXPECT_STREQ(info[1].lineName, "Line 2") << "a line without a name";
    EXPECT_STREQ(info[1].attachedTo, "COM2");
    EXPECT_EQ(aGetLinesInfo(info, 1, app_), 1u) << "only the devices asked for are examined";
    EXPECT_EQ(aGetLinesInfo(info, 3, app_ + 1), 0u) << "not an application handle";
}

TEST_F(TapiHelpersTest, CapabilitiesBlockHoldsCardsLocationsAndCountriesWithTextsCut) {
    TapiCaps* caps = nullptr;
    // Any device: no application needed.
    ASSERT_EQ(aGetTAPICaps(&caps, kAnyDevice, 0), 0u);
    ASSERT_NE(caps, nullptr);
    // The block is a 36-byte header followed by fixed-size entries. One card and two locations
    // take 36 + 48 + 520 = 604 bytes, and each country adds 168.
    EXPECT_EQ(caps->totalSize, 36 + 48 * caps->cardCount + 260 * caps->locationCount + 168 * caps->countryCount);
    EXPECT_EQ(caps->cardCount, 1u);
    EXPECT_EQ(caps->locationCount, 2u);
    EXPECT_EQ(caps->currentLocationId, 2u);
    EXPECT_EQ(caps->cardsOffset, 36u);
    EXPECT_STREQ(TapiCapsCards(caps)[0].name, "Office card");
    EXPECT_EQ(TapiCapsCards(caps)[0].permanentCardId, 3u);
    const TapiLocationEntry* locations = TapiCapsLocations(caps);
    EXPECT_STREQ(locations[0].name, "Moscow office");
    EXPECT_STREQ(locations[0].cityCode, "495");
    EXPECT_EQ(locations[0].countryCode, 7u);
    // The name has 50 characters and 39 are kept, so it ends in "characte", followed by the
    // terminator.
    EXPECT_EQ(std::string(locations[1].name), std::string("A location whose name is fifty characters long....").substr(0, 39));
    bool russia = false;
    for (uint32_t i = 0; i < caps->countryCount; ++i)
        if (TapiCapsCountries(caps)[i].countryCode == 7) russia = true;
    EXPECT_TRUE(russia);
    // The caller owns the block. It has to be freed before `caps` is used again, since the failing
    // calls below set the pointer to null.
    platform::LocalFree(caps);

    Open();
    EXPECT_EQ(aGetTAPICaps(&caps, 7, app_), 0x80000002u) << "no such device";
    EXPECT_EQ(caps, nullptr);
    // This file has a line but no location section, so device 0 is valid and the error comes from
    // the missing location.
    Settings("[Line a]\nDevice=/dev/ttyS0\n");
    EXPECT_EQ(aGetTAPICaps(&caps, 0, app_), 0x8000000Eu) << "no dialling location at all";
    EXPECT_EQ(caps, nullptr);
}

TEST_F(TapiHelpersTest, NumbersAreTranslatedByTheLocationsRules) {
    Open();
    struct Case {
        const char* number;
        uint32_t card;
        uint32_t location;
        uint32_t result;
        const char* dialable;
        const char* displayable;
    };
    // In the first row the city code matches location 2, so only "*70," and "9," precede the local
    // digits. Another city adds 8W and the city code, another country 8W10 and the country code.
    // With card 3 the rule 8W10EFG,H gives 8W10, then 7, 812, 5550102, a comma and the card's
    // number; the displayable text shows the card's name in place of that number.
    const Case cases[] = {
        {"+7 (495) 123-45-67", 0, kAnyDevice, 0, "*70,9,1234567", "*70,9,1234567"},
        {"+7 (812) 555-01-02", 0, kAnyDevice, 0, "*70,9,8W8125550102", "*70,9,8W8125550102"},
        {"+7 (495) 8800-123", 0, kAnyDevice, 0, "*70,9,8W4958800123", "*70,9,8W4958800123"},  // toll prefix
        {"+1 (212) 555-1234", 0, kAnyDevice, 0, "*70,9,8W1012125551234", "*70,9,8W1012125551234"},
        {"+7 (812) 5550102", 3, kAnyDevice, 0, "*70,9,8W1078125550102,5551111", "*70,9,8W1078125550102,[Office card]"},
        {"5550102", 0, kAnyDevice, 0, "*70,5550102", "*70,5550102"},  // not canonical: as it stands
        {"+49 (30) 1234", 0, 5, 0, "1234", "1234"},
        {"+7 (812) 5550102", 9, kAnyDevice, 0x8000001E, "", ""},  // no such card
        {"+7 (812) 5550102", 0, 77, 0x8000002D, "", ""},         // no such location
        {"+ (812) 5550102", 0, kAnyDevice, 0x80000022, "", ""},
    };
    for (const Case& c : cases) {
        // Both buffers start empty for each row, so text from an earlier row cannot make a failing
        // one look right.
        char dialable[256] = "", displayable[256] = "";
        const uint32_t result = c.location == kAnyDevice
                                    ? aTraslateNumber(dialable, displayable, c.card, c.number, 0, app_)
                                    : aTraslateNumberEx(dialable, displayable, c.card, c.number, 0, c.location, app_);
        EXPECT_EQ(result, c.result) << c.number;
        EXPECT_STREQ(dialable, c.dialable) << c.number;
        EXPECT_STREQ(displayable, c.displayable) << c.number;
    }
    char dialable[256], displayable[256];
    EXPECT_EQ(aTraslateNumber(dialable, displayable, 0, "123", 5, app_), 0x80000002u) << "no such device";
}

TEST_F(TapiHelpersTest, TranslatingForAnotherLocationLeavesTheCurrentOne) {
    Open();
    char dialable[256], displayable[256];
    ASSERT_EQ(aTraslateNumberEx(dialable, displayable, 0, "+49 (30) 1234", 0, 5, app_), 0u);
    // Location 2 is named outright here, and its prefixes are back although the call before used
    // location 5.
    ASSERT_EQ(aTraslateNumberEx(dialable, displayable, 0, "+7 (495) 1234567", 0, 2, app_), 0u);
    EXPECT_STREQ(dialable, "*70,9,1234567");
    TapiCaps* caps = nullptr;
    ASSERT_EQ(aGetTAPICaps(&caps, 0, app_), 0u);
    EXPECT_EQ(caps->currentLocationId, 2u);
    platform::LocalFree(caps);
}

TEST_F(TapiHelpersTest, ClosedApplicationHandleIsRefused) {
    Open();
    EXPECT_EQ(aCloseTAPI(app_), 0u);
    char dialable[256], displayable[256];
    EXPECT_EQ(aTraslateNumber(dialable, displayable, 0, "123", 0, app_), 0x80000014u);
    EXPECT_EQ(aCloseTAPI(app_), 0x80000014u);
    // The handle is closed already; without this TearDown would close it again.
    app_ = 0;
    uint32_t app = 0;
    EXPECT_EQ(aInitTAPI(nullptr, "x", 0, nullptr, &app), 0x80000035u) << "a callback is needed";
}

}  // namespace

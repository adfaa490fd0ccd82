// .mix playlists: items in order with the mode flags each gets, the dial lines between them, and
// the edge cases of the list's ends, as a table of lists and the calls they make.
#include "kxdrv32/voice/mix_playlists.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "kxdrv32/voice/tests/voice_line_fixture.h"

namespace voice {
namespace {

// Writes a playlist to a temporary folder, runs it through PlayMixPlaylist with callbacks that
// only record what they are asked to do, and compares the recorded texts with the expected ones.
// The mode handed to each callback is part of its text, so a case fixes both the order of the
// calls and how the caller's mode bits are shared out among them. The other tests read the item
// list directly or pass a list that does not exist.
class MixPlaylist : public voice_test::VoiceLine {
protected:
    // Plays a list and returns its calls, one text each: "enter 0x..", "play NAME 0x..",
    // "stop 0x..", "dial TEXT", then "= result".
    std::vector<std::string> Play(const std::string& text, int32_t mode, const std::string& failOn = "") {
        const std::string path = (dir_ / "list.mix").string();
        voice_test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        std::vector<std::string> calls;
        auto hex = [](int32_t v) {
            char t[16];
            std::snprintf(t, sizeof t, "%#x", static_cast<unsigned>(v));
            return std::string(v ? t : "0");
        };
        MixCalls c;
        c.play = [&](const MixItem& item, int32_t m) {
            // A file item's text carries the list's folder, which differs from run to run, so only
            // the file name is recorded. Other kinds are recorded whole.
            const std::string name = item.kind == MixItem::kFile ? std::filesystem::path(item.text).filename().string() : item.text;
            calls.push_back("play " + name + " " + hex(m));
            return name == failOn ? 15 : 0;
        };
        c.stop = [&](int32_t m) {
            calls.push_back("stop " + hex(m));
            return 0;
        };
        c.dial = [&](const std::string& dial) {
            calls.push_back("dial " + dial);
            return 0;
        };
        c.enterPlayMode = [&](int32_t m) {
            calls.push_back("enter " + hex(m));
            return 0;
        };
        // The argument is evaluated before this push_back stores anything, so the texts the
        // callbacks add come first and the result ends the list.
        calls.push_back("= " + std::to_string(PlayMixPlaylist(ctx_, mode, path, c)));
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(MixPlaylist, ItemsPlayInOrderWithTheirModeFlags) {
    // The caller's mode: enter voice, gain and format, start, stop at end, fax class, hang up.
    const int32_t mode = 0x2 | 0x10 | 0x20 | 0x40 | 0x2000 | 0x8000;
    struct Case {
        const char* name;
        std::string list;
        Calls calls;
    };
    // The caller's mode is 0xa072. Bit 0x2 goes to the enter call, 0x30 to the first item and
    // 0xa040 to the last, so a single item gets 0xa070. An item after a dial line gets 0x20 again
    // with 0x1 added, but not 0x10: 0x1 + 0x20 + 0xa040 = 0xa061. When the last line is not an
    // item, a closing stop carries the end bits still unused.
    const Case cases[] = {
        {"three items", "a.wav\r\nb.wav\r\nc.wav\r\n",
         {"enter 0x2", "play a.wav 0x30", "play b.wav 0", "play c.wav 0xa040", "= 0"}},
        {"one item gets both ends", "a.wav\n", {"enter 0x2", "play a.wav 0xa070", "= 0"}},
        {"comments only play nothing", "; greeting\n\n  indented.wav\n\tx\n", {"enter 0x2", "= 0"}},
        {"kinds of items unchanged", "\"Hello\"\n-425\n~123\n",
         {"enter 0x2", "play \"Hello\" 0x30", "play -425 0", "play ~123 0xa040", "= 0"}},
        {"a dial between items stops and restarts play", "a.wav\n&123W45\nb.wav\n",
         {"enter 0x2", "play a.wav 0x30", "stop 0x40", "dial 123W45", "play b.wav 0xa061", "= 0"}},
        {"a dial line last ends with the fax and hang-up bits", "a.wav\n&5551\n",
         {"enter 0x2", "play a.wav 0x30", "stop 0x40", "dial 5551", "stop 0xa000", "= 0"}},
        {"ignored lines after the last item stop with the end bits", "a.wav\nb.wav\n; end\n",
         {"enter 0x2", "play a.wav 0x30", "play b.wav 0", "stop 0xa040", "= 0"}},
        {"a dial first and nothing played yet", "&1\na.wav\n", {"enter 0x2", "dial 1", "play a.wav 0xa061", "= 0"}},
        {"an event of an item ends the list", "a.wav\nstop.wav\nc.wav\n",
         {"enter 0x2", "play a.wav 0x30", "play stop.wav 0", "= 15"}},
        {"a line of 300 characters is cut at 259", std::string(300, 'n') + "\n",
         {"enter 0x2", "play " + std::string(259, 'n') + " 0xa070", "= 0"}},
    };
    // Only one list holds stop.wav, so in the other cases every play returns 0.
    for (const Case& c : cases) EXPECT_EQ(Play(c.list, mode, "stop.wav"), c.calls) << c.name;
}

// A bare name gets the list's folder in front. A name with a folder of its own stays relative to
// that folder, and its backslash becomes a slash.
TEST_F(MixPlaylist, FileItemsComeFromTheListsFolderUnlessTheyNameOne) {
    std::vector<MixItem> items;
    const std::string path = (dir_ / "list.mix").string();
    voice_test::WriteBytes(path, {'a', '.', 'w', 'a', 'v', '\n', 's', '\\', 'b', '.', 'w', 'a', 'v', '\n'});
    ASSERT_TRUE(ReadMixPlaylist(path, items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, (dir_ / "a.wav").string());
    EXPECT_EQ(items[1].text, "s/b.wav");
    EXPECT_TRUE(items[1].lastLine);
}

TEST_F(MixPlaylist, AMissingListIsResult73AndTheNameIsLogged) {
    // No callback is set, so the result has to come without the help of one.
    MixCalls none;
    EXPECT_EQ(PlayMixPlaylist(ctx_, 0x20, (dir_ / "none.mix").string(), none), kResultMixCannotOpen);
    EXPECT_TRUE(Logged("none.mix\" is transmitting"));
}

}  // namespace
}  // namespace voice

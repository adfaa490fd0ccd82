/*
 * Checks how text is cut into pieces for speaking, and how text files of several encodings are
 * read for it. The cutting tests feed lines from memory through a small line source, call the
 * cutter until it has no more to give, and compare the pieces exactly or by their words or visible
 * characters. The file tests write real files, and run the same cutter over them or read them line
 * by line. Each run hands the cutter the same rest string from call to call, since text left over
 * from one piece travels in it to the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/testing/test_env.h"
#include "speech/kxsapid/text_file.h"
#include "speech/kxsapid/text_pieces.h"

namespace kxsapid {
namespace {

// Lines as a file gives them, each with its line feed.
class Lines final : public TextLineSource {
public:
    // Takes the lines without line feeds; ReadLine adds one to each.
    explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    bool ReadLine(std::u16string& line, size_t maxChars) override {
        if (next_ == lines_.size()) return false;
        // What lies beyond maxChars is dropped, because next_ has already moved on. Lines in these
        // tests must therefore fit the limit the cutter asks for.
        line = platform::Utf8ToUtf16(lines_[next_++] + "\n").substr(0, maxChars);
        return true;
    }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

std::vector<std::string> Pieces(TextLineSource& source, size_t n) {
    std::vector<std::string> pieces;
    std::u16string piece, rest;
    // The guard ends the loop after 10000 pieces, so a cutter that never finishes fails the
    // comparison instead of hanging the test.
    for (int guard = 0; guard < 10000 && NextTextPiece(source, piece, rest, n); ++guard)
        pieces.push_back(platform::Utf16ToUtf8(piece));
    return pieces;
}

std::vector<std::string> Pieces(std::vector<std::string> lines, size_t n) {
    Lines source(std::move(lines));
    return Pieces(source, n);
}

// Splits at any run of white space, so two texts compare equal however many blanks the cutter put
// between the words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The blank after each piece keeps the last word of one and the first of the next from running
// together.
std::string Joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& p : pieces) all += p + " ";
    return all;
}

TEST(TextPieces, EmptyFilesAndFilesOfRulesGiveNoPiece) {
    EXPECT_TRUE(Pieces({}, 100).empty());
    // Lines of nothing but white space must not become a piece, or the engine would be called with
    // nothing to say.
    EXPECT_TRUE(Pieces({"", "   ", "\t"}, 100).empty());
    EXPECT_TRUE(Pieces({"-----", "=== ~~~", "+:+:+"}, 100).empty());
}

TEST(TextPieces, ShortLinesAreGatheredWithSingleBlanks) {
    std::vector<std::string> lines;
    // The two blanks at the end, with the line feed after them, must shrink to one blank when
    // lines are joined.
    for (int i = 0; i < 40; ++i) lines.push_back("word" + std::to_string(i) + "  ");
    const size_t n = 30;
    const std::vector<std::string> pieces = Pieces(lines, n);
    ASSERT_GT(pieces.size(), 3u);
    // The last piece is left out, as it holds whatever remains and may be short. For n = 30 the
    // others must have 10 to 59 characters.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        EXPECT_GE(pieces[i].size(), n / 3) << pieces[i];
        EXPECT_LT(pieces[i].size(), 2 * n) << pieces[i];
        EXPECT_EQ(pieces[i].find("  "), std::string::npos) << pieces[i];
    }
    EXPECT_EQ(pieces[0].substr(0, 17), "word0 word1 word2");
    EXPECT_EQ(Words(Joined(pieces)), Words(Joined(lines))) << "every word once, in order";
}

TEST(TextPieces, RuleLineClosesTheSentenceBeforeIt) {
    // The rule line itself is not spoken. It adds a full stop to a line without a closing mark,
    // but nothing after a comma.
    EXPECT_EQ(Pieces({"First paragraph without a mark", "-----", "Second one."}, 100),
              std::vector<std::string>{"First paragraph without a mark. Second one."});
    EXPECT_EQ(Pieces({"Ends with a comma,", "=====", "Next."}, 100),
              std::vector<std::string>{"Ends with a comma, Next. "});
}

TEST(TextPieces, TextWithoutBlanksOrMarksIsCutAtTwiceThePieceSize) {
    const std::string run(400, 'x');
    // The cuts fall at 199 and 398, so 400 characters give 199 + 199 + 2.
    EXPECT_EQ(Pieces({run}, 100), (std::vector<std::string>{run.substr(0, 199), run.substr(199, 199), "xx "}));
}

TEST(TextPieces, LongPieceEndsAtTheNextLineThatClosesASentence) {
    const std::string line(40, 'a');
    // The first piece has 40 + 1 + 40 + 11 = 92 characters and closes at the full stop, though the
    // size of 100 is not reached.
    EXPECT_EQ(Pieces({line, line, "ends here.", "Then more text follows"}, 100),
              (std::vector<std::string>{line + " " + line + " ends here.", "Then more text follows "}));
}

TEST(TextPieces, LongLinesAreCutAfterSentencesCommasAndSemicolons) {
    struct Case {
        const char* text;
        size_t n;
        std::vector<std::string> pieces;
    } cases[] = {
        // A cut after ". " into an empty piece keeps the blank.
        {"One sentence is here. Another sentence follows it. A third one ends the line", 30,
         {"One sentence is here. ", "Another sentence follows it. ", "A third one ends the line "}},
        // Cuts at blanks keep the blank and join with another.
        {"a list of things, more things, and yet more things to say", 20,
         {"a list of things, ", "more things,  and  yet ", "more things to say "}},
        {"first part; second part; third part that is longer", 20,
         {"first part;  second part;", " third part that is longer "}},
    };
    // Each case is a single line, so all its cuts fall inside a line. The pieces are compared
    // exactly, doubled blanks included, so a change in how blanks are joined shows up here.
    for (const Case& c : cases) EXPECT_EQ(Pieces({c.text}, c.n), c.pieces) << c.text;
}

// Small pieces may cut a word that does not fit, so the check is on the characters between blanks.
std::u16string Ink(const std::string& text) {
    // Working in UTF-16 units makes a Cyrillic letter count as one character.
    std::u16string ink;
    for (char16_t c : platform::Utf8ToUtf16(text))
        if (c > 32) ink += c;
    return ink;
}

TEST(TextPieces, EveryCharacterOfALongTextIsSpokenOnceInOrder) {
    std::vector<std::string> lines;
    std::string text;
    for (int i = 0; i < 60; ++i) {
        // The remainders by 3, 5 and 7 vary the marks and lengths, so that cuts meet many
        // different line endings.
        lines.push_back("Строка номер " + std::to_string(i) + (i % 3 ? ", продолжение" : ". Конец;") +
                        (i % 7 ? " и ещё немного слов" : "") + (i % 5 == 0 ? "" : "."));
        text += lines.back() + (i == 19 && lines.back().back() != '.' && lines.back().back() != ';' ? "." : "");
    }
    // Inserted after the expected text is complete, so a dash that reached a piece would break the
    // comparison.
    lines.insert(lines.begin() + 20, "----------");
    for (size_t n : {10u, 50u, 100u, 400u}) {
        const std::vector<std::string> pieces = Pieces(lines, n);
        EXPECT_EQ(Ink(Joined(pieces)), Ink(text)) << "n = " << n;
        // Catches a cutter that returns everything in a few huge pieces: 2000 visible characters
        // at n = 100 need more than 5.
        EXPECT_GT(pieces.size(), Ink(text).size() / (4 * n)) << "n = " << n;
    }
}

TEST(TextFile, Utf16Utf8And1251FilesGiveTheSamePieces) {
    platform::testing::TempFolder folder;
    const std::string text =
        "Здравствуйте. Вы позвонили в компанию, оставьте сообщение после сигнала;\r\n"
        "------\r\n"
        "Спасибо за звонок\r\nДо свидания.\r\n";
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    // The byte order mark FF FE announces the low byte first, so U+0417 is written as 17 04.
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : platform::Utf8ToUtf16(text)) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    const std::string paths[] = {write("utf8.txt", text), write("bom.txt", "\xEF\xBB\xBF" + text),
                                 write("cp1251.txt", platform::Utf8ToCp1251(text)), write("utf16.txt", utf16)};
    std::vector<std::string> first;
    for (const std::string& path : paths) {
        std::unique_ptr<TextFile> file = TextFile::Open(path);
        ASSERT_TRUE(file) << path;
        // Of the four files only the last is UTF-16.
        EXPECT_EQ(file->utf16(), path == paths[3]);
        const std::vector<std::string> pieces = Pieces(*file, 40);
        ASSERT_FALSE(pieces.empty());
        // The pieces of the plain UTF-8 file become the measure for the other three.
        if (first.empty()) first = pieces;
        EXPECT_EQ(pieces, first) << path;
    }
    // These 72 characters exceed the 40 asked for but stay below twice that. The semicolon already
    // closes the line, so the rule line adds no full stop.
    EXPECT_EQ(first[0], "Здравствуйте. Вы позвонили в компанию, оставьте сообщение после сигнала;");
    EXPECT_EQ(TextFile::Open(folder / "missing.txt"), nullptr);
}

TEST(TextFile, LongLinesComeInReadsOfTheLimitWithoutSplittingACharacter) {
    platform::testing::TempFolder folder;
    std::string line;
    for (int i = 0; i < 30; ++i) line += "ж";  // two bytes each
    // The single-byte "a" shifts the letters to odd offsets: the fourth takes bytes 7 and 8, so a
    // cut after 8 bytes would split it.
    std::ofstream(folder / "long.txt", std::ios::binary) << "a" << line << "\n";
    std::unique_ptr<TextFile> file = TextFile::Open(folder / "long.txt");
    ASSERT_TRUE(file);
    std::u16string read, all;
    while (file->ReadLine(read, 8)) {
        EXPECT_LE(read.size(), 8u);
        // U+FFFD is what a decoder puts in place of a broken character.
        EXPECT_EQ(read.find(u'\uFFFD'), std::u16string::npos);
        all += read;
    }
    // Joined again, the reads must give the whole line with its line feed, so nothing is lost or
    // repeated at the cuts.
    EXPECT_EQ(platform::Utf16ToUtf8(all), "a" + line + "\n");
}

}  // namespace
}  // namespace kxsapid

// Books as delimited text: the export's lines as Python's csv module reads them, the reading of
// standard quoting, the guess from a first line, the stored mapping and the records an import
// makes.
#include "phonedesk/text_exchange.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "phonedesk/tests/book_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

// Next clears `fields` at each call, so one vector serves the whole text; push_back copies it
// before the next call empties it.
std::vector<std::vector<std::string>> ReadAll(std::string_view text, const TTextFormat& format) {
  std::vector<std::vector<std::string>> records;
  TTextRecords reader(text, format);
  std::vector<std::string> fields;
  while (reader.Next(fields)) records.push_back(fields);
  return records;
}

// What Python's csv module reads from the file: each record's fields joined by "|", one a line,
// line breaks inside a field shown as "\n".
std::string PythonReads(const std::string& file, char delimiter) {
  // The script stands in single quotes for the shell and so uses double quotes only. The delimiter
  // is quoted too, because a bare ";" would end the command. newline="" hands the line breaks to
  // the csv module unchanged, and PYTHONIOENCODING makes the output UTF-8, to be compared with the
  // literals of this test.
  const std::string command = "PYTHONIOENCODING=utf-8 python3 -c 'import csv,sys\n"
                              "for r in csv.reader(open(sys.argv[1], newline=\"\", encoding=\"cp1251\"), delimiter=sys.argv[2]):\n"
                              "  print(\"|\".join(f.replace(\"\\r\\n\", \"\\\\n\") for f in r))' " +
                              file + " '" + std::string(1, delimiter) + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "no python";
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(TextExchange, ExportLinesReadBackInPythonsCsvAsTheTenFieldsOfEveryRecord) {
  platform::testing::TempFolder folder;
  // Each character that quoting must protect occurs inside a field: the delimiter in the last name
  // and the fax, the quote in the last name and the company, the line break in the notes.
  TSubscriber hard("Смит; \"Джон\"", "Иван", "555;666", "", "ООО \"Ромашка\"");
  hard.notes = "первая строка\r\nвторая строка";
  hard.title = "д-р";
  const std::string file = folder.path() + "/export.csv";
  const TTextFormat format = TextFormatOf(";", "\"");
  // The second record has little more than a last name, to show that empty fields keep their
  // places. The 7 and 812 expected below come with the fixture's record; ExportFieldsOf adds no
  // defaults.
  std::string bytes = ExportLine(ExportFieldsOf(RecordOf(hard)), format) + ExportLine(ExportFieldsOf(RecordOf({"Пусто"})), format);
  kx::ReplaceFileAtomically(file, bytes);
  EXPECT_EQ(PythonReads(file, ';'),
            "Смит; \"Джон\"|Иван||д-р|ООО \"Ромашка\"|7|812|555;666||первая строка\\nвторая строка\n"
            "Пусто|||||7|812|||\n");
  // Checked on the bytes, since Python's reader takes a lone LF as a line end just as well.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // CR and LF become one blank each, so "a\r\nb" turns into four characters, and with the tab and
  // "c" that makes six. The eight fields not given here follow as bare tabs, which substr cuts
  // off.
  EXPECT_EQ(ExportLine({"a\r\nb", "c"}, TextFormatOf("Tab", "")).substr(0, 6), "a  b\tc")
      << "without quoting a line break cannot stay in its field";
}

TEST(TextExchange, StandardQuotingIsReadThroughDelimitersAndLineBreaks) {
  const TTextFormat semicolon = TextFormatOf(";", "\"");
  // A quote opens a quoted field only as its first character: a"b keeps its quote, while the "c"
  // after it loses both. ";;x;" has four fields because an empty one follows the last delimiter.
  // In "a\r\rb" the second CR is an empty line and is skipped, while CR LF counts as one break.
  struct Case {
    const char* what;
    const char* text;
    TTextFormat format;
    std::vector<std::vector<std::string>> records;
  } cases[] = {
      {"quoted delimiter", "\"a;b\";c\r\n", semicolon, {{"a;b", "c"}}},
      {"doubled quote", "\"say \"\"hi\"\"\";x", semicolon, {{"say \"hi\"", "x"}}},
      {"line break in quotes", "\"one\ntwo\";3\n4;5", semicolon, {{"one\ntwo", "3"}, {"4", "5"}}},
      {"unquoted field is raw", "a\"b;\"c\"", semicolon, {{"a\"b", "c"}}},
      {"empty fields counted", ";;x;", semicolon, {{"", "", "x", ""}}},
      {"any line break, empty lines skipped", "a\r\rb\r\n\r\nc", semicolon, {{"a"}, {"b"}, {"c"}}},
      {"text after a closing quote kept", "\"ab\"cd;e", semicolon, {{"abcd", "e"}}},
      {"no quoting", "\"a;b\"", TextFormatOf(";", ""), {{"\"a", "b\""}}},
      {"tab", "a\tb;c", TextFormatOf("Tab", "\""), {{"a", "b;c"}}},
      {"no delimiter", "a;b,c", TextFormatOf("", "\""), {{"a;b,c"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.text, c.format), c.records) << c.what;
}

TEST(TextExchange, TheFirstLineGuessesQuoteAndDelimiter) {
  // Neither character is one that the sniffing prefers, so a result of "," or "'" can be told from
  // a tab, a semicolon or a double quote taken from the line.
  const TTextFormat kept = TextFormatOf(",", "'");
  // The delimiters have a rank, whatever their place in the line: the tab beats ";" in the first
  // row, ";" beats "," in the second. The quote around b in the second row does not lead the line,
  // so "'" stays.
  struct Case {
    const char* line;
    char delimiter;
    char quote;
  } cases[] = {
      {"\"a\"\t\"b\";c", '\t', '"'}, {"a;\"b\",c", ';', '\''}, {"a,b", ',', '\''}, {"abc", ',', '\''},
  };
  for (const Case& c : cases) {
    const TTextFormat sniffed = SniffTextFormat(c.line, kept);
    EXPECT_EQ(sniffed.delimiter, c.delimiter) << c.line;
    EXPECT_TRUE(sniffed.hasQuote) << c.line;
    EXPECT_EQ(sniffed.quote, c.quote) << c.line;
  }
  // A line without a leading quote does not switch quoting on either.
  EXPECT_FALSE(SniffTextFormat("a;b", TextFormatOf(";", "")).hasQuote);
  EXPECT_EQ(FirstLine("one\r\ntwo"), "one");
  EXPECT_EQ(DelimiterSetting('\t'), "Tab");
}

TEST(TextExchange, TheMappingIsSixteenNumbersAndTheRecordTakesItsFieldsAndDefaults) {
  TFieldMapping mapping {};
  ASSERT_TRUE(ParseFieldMapping("3$0$1$2$4$5$6$7$8$9$10$11$12$13$14$15$", mapping));
  // Ten of the sixteen numbers are kept. The text comes back whole because the writer fills the
  // last six with their own positions, 10 to 15.
  EXPECT_EQ(mapping, (TFieldMapping{3, 0, 1, 2, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(FieldMappingText(mapping), "3$0$1$2$4$5$6$7$8$9$10$11$12$13$14$15$");
  // Two entries are too few; the next text has all sixteen, but its first is no number.
  EXPECT_FALSE(ParseFieldMapping("1$2$", mapping));
  EXPECT_FALSE(ParseFieldMapping("a$0$1$2$4$5$6$7$8$9$10$11$12$13$14$15$", mapping));

  const TImportDefaults defaults{"7", "812", platform::Utf8ToCp1251("Пустое поле")};
  const std::vector<std::string> fields = {platform::Utf8ToCp1251("Иванов"), platform::Utf8ToCp1251("Пустое поле"), "", "Dr",
                                           "", "", "495", std::string(140, '1'), "2", "note"};
  // The mapping is indexed by record field and holds columns: field 0, the title, takes column 3,
  // "Dr", and field 1, the last name, takes column 0. The notes ask for column 20 of a line with
  // ten, so the "note" in column 9 goes nowhere.
  const TAbonRecord record = ImportedRecord(fields, {3, 0, 1, 2, 4, 5, 6, 7, 8, 20}, defaults);
  EXPECT_EQ(KX_TEXT(record.LastName), "Иванов");
  EXPECT_EQ(KX_TEXT(record.FirstName), "") << "the empty entry's text is no name";
  EXPECT_EQ(KX_TEXT(record.Title), "Dr");
  EXPECT_EQ(KX_TEXT(record.CountryCode), "7") << "an empty country code takes the default";
  EXPECT_EQ(KX_TEXT(record.AreaCode), "495");
  // The field holds 127 characters, so 13 of the 140 digits are dropped.
  EXPECT_EQ(KX_TEXT(record.Fax), std::string(127, '1')) << "cut to the field";
  EXPECT_EQ(kx::FieldText(record.Notes), "") << "a column the line lacks gives nothing";
  // No column feeds the priority; ImportedRecord sets 8 itself.
  EXPECT_EQ(record.Priority, 8);
}

}  // namespace
}  // namespace phonedesk

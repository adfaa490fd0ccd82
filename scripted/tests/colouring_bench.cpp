// The editor's colouring on a script of 5000 lines: the whole text coloured and parsed into the
// section tree (as at load), and the window's re-colouring after one keystroke in the middle of it
// (the typed line coloured again, the tree checked and the tree view kept).
// Run by hand: build/bench/scripted_colouring_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/tests/widgets_test_support.h"
#include "platform/codepage/codepage.h"
#include "platform/testing/test_env.h"
#include "scripted/editor_boxes.h"
#include "scripted/editor_settings.h"
#include "scripted/main_form.h"
#include "scripted/rich_edit.h"
#include "scripted/script_colouring.h"
#include "scripted/script_tree.h"
#include "scripted/text_classes.h"

namespace scripted {
namespace {

constexpr int kLines = 5000;

// Sections of a menu each: a header, its mode, commands with their operations and comments.
std::string ScriptText() {
  std::string text;
  int lines = 0, section = 0;
  while (lines < kLines) {
    const std::string n = std::to_string(++section);
    const char* block[] = {"; ------------------------------ menu",
                           "[Menu",  // the number follows
                           "=mode 1 \"greeting.wav\"",
                           "=begin",
                           "play \"menu.wav\" ; what the caller hears first",
                           "wait_cmd 20 220",
                           "=1",
                           "; play the messages: send_rep_in is not meant here",
                           "play_new 20000 14",
                           "send_rep_in 10",
                           "=2",
                           "record * 15",
                           "goto \"Menu1\"",
                           "=default 5",
                           "exec_and_wait 10 notify.sh %DTMF"};
    for (const char* line : block) {
      text += line;
      if (line[0] == '[') text += n + "]";
      text += "\r\n";
      if (++lines == kLines) break;
    }
  }
  return text;
}

struct TBenchSuite {
  TBenchSuite() {
    kx::testing::App();
    data = objects.folder().path() + "/data/";
    std::filesystem::create_directories(data + "Service");
    kx::DataPath = data;
    kx::MessagePath = data;
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    kx::MainIni = std::make_unique<kx::TIniFile>(data + "movrafax.ini");
    kx::LanguageName = "Russian";
    kx::SetLanguageFlags();
    LoadEditorLanguage("Russian", data, kx::ProgramPath);
    SetDefaultTextClasses(TextClasses());
    SetBoxDouble([](const TBoxRequest&) { return kResultOk; });
    text = ScriptText();
    script = data + "Service/big.kxa";
    std::ofstream(script, std::ios::binary) << platform::Utf8ToCp1251(text);
  }
  platform::testing::IsolatedObjects objects;
  std::string data, text, script;
};

TBenchSuite& Suite() {
  static TBenchSuite* suite = new TBenchSuite;
  return *suite;
}

// A text control holding the script.
std::unique_ptr<TMyRichEdit> ScriptEdit() {
  auto edit = std::make_unique<TMyRichEdit>();
  edit->resize(800, 600);
  edit->SetLinesText(Suite().text);
  return edit;
}

// The whole text coloured and parsed, as a load or an options change does it.
void BM_ColourWholeScript(benchmark::State& state) {
  const std::unique_ptr<TMyRichEdit> script = ScriptEdit();
  TMyRichEdit& edit = *script;
  TColouring how;
  for (auto _ : state) {
    TScriptTree tree;
    ColourScript(edit, &tree, 0, edit.TextLength(), TextClasses(), how);
    benchmark::DoNotOptimize(tree.Count());
  }
  state.counters["lines"] = edit.LinesCount();
}
BENCHMARK(BM_ColourWholeScript)->Unit(benchmark::kMillisecond);

// One line in the middle coloured again with the tree kept, as after a keystroke.
void BM_ColourOneLine(benchmark::State& state) {
  const std::unique_ptr<TMyRichEdit> script = ScriptEdit();
  TMyRichEdit& edit = *script;
  TScriptTree tree;
  TColouring how;
  ColourScript(edit, &tree, 0, edit.TextLength(), TextClasses(), how);
  const int first = edit.LineIndex(kLines / 2 + 4);
  const int last = edit.LineIndex(kLines / 2 + 5) - 1;
  for (auto _ : state) ColourScript(edit, &tree, first, last, TextClasses(), how);
}
BENCHMARK(BM_ColourOneLine)->Unit(benchmark::kMicrosecond);

// One keystroke in the middle of the script in the editor window, typed and taken back in turn:
// the key's own handling, the line coloured again, the tree checked and shown.
void BM_RecolourAfterOneKeystroke(benchmark::State& state) {
  TBenchSuite& s = Suite();
  TEditorStart start;
  start.file = s.script;
  TScriptEdMainForm form(start);
  form.resize(900, 700);
  form.show();
  QTest::qWait(100);
  TMyRichEdit& edit = *form.RichEdit;
  const int line = kLines / 2 + 4;  // an operation line
  edit.setFocus();
  bool typed = false;
  for (auto _ : state) {
    if (!typed) {
      const int next = edit.LineIndex(line + 1);
      edit.SetSelStart(next - 1);
      QTest::keyClick(&edit, Qt::Key_X);
    } else {
      QTest::keyClick(&edit, Qt::Key_Backspace);
    }
    typed = !typed;
    QCoreApplication::processEvents();
  }
  state.counters["lines"] = edit.LinesCount();
  state.counters["nodes"] = form.Tree.Count();
}
BENCHMARK(BM_RecolourAfterOneKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scripted

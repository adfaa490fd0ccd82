// What the window tests share: a data folder of their own with its movrafax.ini, the built
// program folder, doubles in place of the message boxes and file dialogs that answer as the
// test says and record what was asked, and a way to act on the modal dialog a command opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
#include "scripted/text_classes.h"

namespace scripted::testing {

namespace fs = std::filesystem;

// Runs `act` on the modal dialog that the next command opens, once it is up.
inline void WhenModal(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(modal);
  });
  poll->start();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = folder_.path() + "/data/";
    fs::create_directories(data_ + "Service");
    kx::DataPath = data_;
    kx::MessagePath = data_;
    kx::ProgramPath = std::string(KX_PROGRAM_DIR) + "/";
    kx::MainIni = std::make_unique<kx::TIniFile>(data_ + "movrafax.ini");
    kx::LanguageName = "Russian";
    kx::SetLanguageFlags();
    LoadEditorLanguage("Russian", data_, kx::ProgramPath);
    Options() = TEditorOptions{};
    SetDefaultTextClasses(TextClasses());
    SetBoxDouble([this](const TBoxRequest& request) {
      boxes_.push_back(request);
      if (answers_.empty()) return request.buttons & kButtonCancel ? kResultCancel : kResultOk;
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
    SetFileDialogDouble([this](const TFileDialogRequest& request) {
      fileRequests_.push_back(request);
      if (files_.empty()) return std::string();
      std::string file = files_.front();
      files_.pop_front();
      return file;
    });
  }
  void TearDown() override {
    form_.reset();
    SetBoxDouble(nullptr);
    SetFileDialogDouble(nullptr);
    kx::MainIni.reset();
  }

  TScriptEdMainForm& Form(const TEditorStart& start = {}) {
    form_ = std::make_unique<TScriptEdMainForm>(start);
    Settle();
    return *form_;
  }
  // Lets the window's timers run once.
  void Settle(int ms = 80) { QTest::qWait(ms); }

  std::string Service(const std::string& name) const { return data_ + "Service/" + name; }
  // A script file of the given lines, Windows-1251 with CR LF.
  std::string WriteScript(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    std::ofstream(path, std::ios::binary) << platform::Utf8ToCp1251(text);
    return path;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < form_->RichEdit->LinesCount(); ++i) lines.push_back(form_->RichEdit->GetLine(i));
    return lines;
  }
  std::vector<std::string> Nodes() const {
    std::vector<std::string> nodes;
    for (int i = 0; i < form_->Tree.Count(); ++i)
      nodes.push_back((form_->Tree.IsSection(i) ? "" : "  ") + form_->Tree.Item(i).name + "@" +
                      std::to_string(form_->Tree.Item(i).line));
    return nodes;
  }
  // Types into the text at the end of line `line`.
  void TypeAtLineEnd(int line, const QString& keys) {
    TMyRichEdit& edit = *form_->RichEdit;
    const int next = edit.LineIndex(line + 1);
    edit.SetSelStart(next < 0 ? edit.TextLength() : next - 1);
    edit.setFocus();
    TypeText(keys);
  }
  // Keys into the text, a line break as Enter.
  void TypeText(const QString& keys) {
    const QStringList lines = keys.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(form_->RichEdit, Qt::Key_Return);
      QTest::keyClicks(form_->RichEdit, lines[i]);
    }
  }

  // One runtime folder for the whole test program: the thread's message queue, made by the first
  // window, lives in it.
  static platform::testing::IsolatedObjects& Objects() { return platform::testing::ProcessObjects(); }

  QApplication& app_ = kx::testing::App();
  platform::testing::IsolatedObjects& objects_ = Objects();
  platform::testing::TempFolder folder_;
  std::string data_;
  std::vector<TBoxRequest> boxes_;
  std::deque<int> answers_;
  std::vector<TFileDialogRequest> fileRequests_;
  std::deque<std::string> files_;
  std::unique_ptr<TScriptEdMainForm> form_;
};

}  // namespace scripted::testing

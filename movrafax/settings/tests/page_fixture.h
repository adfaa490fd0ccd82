// The settings pages' tests: a data folder with movrafax.ini, the dialog opened on it, and the
// engine's own settings reader on the same file.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/common/gen_tips_box.h"
#include "client/common/tests/widgets_test_support.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/param_dialog.h"
#include "movrafax/settings/settings_host.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/ini/ini.h"

namespace movrafax::testing {

// The help pages the dialog opens, recorded instead of shown while the recorder lives.
class HelpRecorder {
 public:
  HelpRecorder() {
    kx::TGenTipsBox::HelpOpener() = [this](int context) { opened.push_back(context); };
  }
  ~HelpRecorder() { kx::TGenTipsBox::HelpOpener() = kept_; }
  std::vector<int> opened;

 private:
  std::function<void(int)> kept_ = kx::TGenTipsBox::HelpOpener();
};

class NoHost : public TSettingsHost {
 public:
  void ApplySettings() override {}
};

// The settings dialog opened on the line's settings, `page` shown (none: the page it opens on),
// `edit` done as a user does, then OK; the message boxes' texts go to `boxes`. Fails the test when
// OK leaves the dialog open.
inline void EditOnPage(TSettingsHost& host, const char* page, const std::function<void(TParamDialog&)>& edit,
                       const std::vector<std::string>& boxes) {
  WT_LoadLineSettings();
  TParamDialog dialog(host);
  dialog.Prepare(0);
  dialog.show();
  if (page) {
    for (size_t i = 0; i < dialog.Nodes().size(); ++i)
      if (dialog.Nodes()[i].page == page) dialog.SelectNode(static_cast<int>(i));
    ASSERT_EQ(dialog.ActivePage()->objectName().toStdString(), page);
  }
  edit(dialog);
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted) << (boxes.empty() ? "" : boxes[0]);
}

class PagesFixture : public SettingsFixture {
 protected:
  PagesFixture() { kx::testing::App(); }
  ~PagesFixture() override { ResetEngineState(); }

  // movrafax.ini holding `file` after "[MovraDrv1] ResetSpeed=1" (no fresh file), so that `file`
  // may go on in [MovraDrv1]; the line loaded and the dialog prepared on it.
  void Open(const std::string& file) {
    folder_.Write("movrafax.ini", "[MovraDrv1]\nResetSpeed=1\n" + file);
    WT_LoadLineSettings();
    dialog_ = std::make_unique<TParamDialog>(host_);
    dialog_->Prepare(0);
  }
  // The modem list of one voice modem, for the pages that offer the modem's functions.
  void LoadModems() {
    folder_.Write("modems.ini", "[Modem]\nModem1=Rockwell voice modem,48,87\n");
    WT_LoadModemList(folder_.path() + "modems.ini");
  }
  // The dialog opened on the file, `edit` done as a user would, then OK; false when OK left the
  // dialog open, on the page shownPage_ names.
  bool SaveThroughDialog(const std::function<void(TParamDialog&)>& edit) {
    WT_LoadLineSettings();
    ForgetAbsentDefaults();
    TParamDialog dialog(host_);
    dialog.Prepare(0);
    dialog.show();
    edit(dialog);
    dialog.accept();
    shownPage_ = dialog.ActivePage() ? dialog.ActivePage()->objectName().toStdString() : "";
    return dialog.result() == QDialog::Accepted;
  }
  // The same, and OK closed the dialog.
  void Save(const std::function<void(TParamDialog&)>& edit) {
    ASSERT_TRUE(SaveThroughDialog(edit)) << (boxes.empty() ? "" : boxes[0]);
  }
  template <typename T>
  static T* C(TParamDialog& dialog, const char* name) {
    T* control = dialog.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  template <typename T>
  T* C(const char* name) {
    return C<T>(*dialog_, name);
  }
  // The dialog shown on `page`.
  void Show(const char* page) {
    dialog_->show();
    for (size_t i = 0; i < dialog_->Nodes().size(); ++i)
      if (dialog_->Nodes()[i].page == page) dialog_->SelectNode(static_cast<int>(i));
    ASSERT_EQ(dialog_->ActivePage()->objectName().toStdString(), page);
  }
  std::string Key(const char* section, const char* key) const {
    return platform::IniFile(IniPath()).ReadString(section, key, "<absent>", 1024);
  }
  bool Has(const char* section, const char* key) const {
    return platform::IniFile(IniPath()).Snapshot()->HasKey(section, key);
  }
  // The engine's reader on the file, as the engine reads it for line 1.
  LineContext* EngineLine() {
    ResetEngineState();
    gEngine.dataFolder = folder_.path();
    gEngine.programFolder = folder_.path();
    gEngine.lineSlots = 1;
    gEngine.lineMask = 1;
    EXPECT_EQ(AllocLineContexts(), 0);
    LineContext* ctx = gEngine.contexts[1];
    EXPECT_EQ(ReadLineSettingsProfile(ctx), 0);
    return ctx;
  }

  NoHost host_;
  std::unique_ptr<TParamDialog> dialog_;
  std::string shownPage_;
};

}  // namespace movrafax::testing

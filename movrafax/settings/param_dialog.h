// TParamDialog: the settings dialog of the main program. A tree of pages on the left, the page of
// the chosen node on the right under its caption, OK, Cancel and Apply below. The modem, line and
// fax pages edit TModemFaxSettings; the pages of the other settings show their frame with the
// controls disabled. One save is one locked batch followed by the host's apply path; a failed save
// is shown and never applied. The frame builds the tree, shows the pages, runs the load and save
// cycle and ties the pages' rules together; each group of pages builds and handles its own.
#pragma once

#include <QDialog>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "movrafax/settings/modem_detection.h"
#include "movrafax/settings/modem_fax_settings.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/snoop_mode.h"
#include "movrafax/settings/settings_tree.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QWidget;

namespace movrafax {

class TDialingPages;
class TFaxPages;
class TJobLimitsPage;
class TModemPages;
class TSettingsHost;
class TSettingsPage;

// The last node that showed a page, kept while the program runs.
extern int LastSettingsNode;

class TParamDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TParamDialog(TSettingsHost& host, QWidget* parent = nullptr);
  ~TParamDialog() override;

  // Prepares the dialog for mode 0 (full) or 1 (the default job page alone) without showing it.
  // `firstRun`: the program's first start; Cancel is off and the result counts as OK.
  void Prepare(int mode, bool firstRun = false);
  // Prepare, show modally, store on OK. True when the user confirmed and the save succeeded, and
  // always on the first run, whose every way out stores.
  bool Execute(int mode, bool firstRun = false);

  void SetAllParam();
  // Every value of the pages in one batch; false (reported) when the file could not be written.
  bool SaveAllParam();
  void LogAndShowError(const std::string& text);

  // Handlers named as the controls' events; those of the modem and fax pages are the pages' own.
  void ApplyBtnClick();
  // Alt+L: English from Russian and Russian from English, applied at once.
  void ChangeERLanguage();
  void TreeView1Change();
  void BitBtn1Click();
  void BitBtn2Click();
  void bbAutoDefClick(bool queryOnly);
  void Timer1Timer();
  void cbModemChipClick();
  void cbModemChipChange();
  void cbModClassClick();
  void cbMaxRateClick(QComboBox* maximum, QComboBox* minimum);
  void cbMinRateClick(QComboBox* maximum, QComboBox* minimum);
  // Another port or device chosen: offers to identify its voice commands.
  void ModemChanged(const std::string& handlerName);
  // The first activation in the first-run state.
  void FormActivate();
  // Right click on a caption: "параметр "<caption>" на вкладке "<page>"" on the clipboard.
  bool lbActionMouseDown(QObject* control);

  // The tree as built, and the page of a node.
  const std::vector<TSettingsNode>& Nodes() const { return nodes_; }
  QWidget* Page(const std::string& name) const;
  QWidget* ActivePage() const;
  QString PageCaption() const;
  void SelectNode(int index);
  const TModemDetection& Detection() const;
  void SetDetectionTimeout(int ms);
  // The values the controls hold now.
  TModemFaxSettings ControlValues() const;
  const TModemFaxSettings& LoadedValues() const { return loaded_; }

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFrame();
  void BuildPages();
  void BuildLinePages();
  QWidget* AddPage(const std::string& name);
  void FillSetupTree();
  void ShowOnlyPage(QWidget* page);
  // Not larger than the screen's free area, and wholly on it.
  void KeepOnScreen();
  void DefNames();
  void LoadControls();
  void WriteCloseKeys();
  void SaveRestoreTreeState(bool save);
  // UpdateVoiceControls: the rules of every page that follow the voice functions and the chip.
  void UpdatePageRules();
  // A chip chosen by the user or a detection: the line pages follow, then every page's rules.
  void ChipChanged();

  TSettingsHost& host_;
  // The pages of how the line answers, each a class of its own.
  TPageContext pageContext_;
  TSnoopMode snoopMode_;
  int DialogMode = 0;
  bool firstRun_ = false;
  TModemFaxSettings loaded_;
  std::vector<TSettingsNode> nodes_;
  std::vector<QWidget*> NodePages;
  std::map<std::string, QWidget*> pages_;
  // The groups of pages whose values are TModemFaxSettings.
  std::unique_ptr<TModemPages> modem_;
  std::unique_ptr<TFaxPages> fax_;
  std::unique_ptr<TDialingPages> dialing_;
  std::unique_ptr<TJobLimitsPage> jobLimits_;
  // The pages that load, store and name their own values: the other settings' pages, then how the
  // line answers.
  std::vector<TSettingsPage*> settingsPages_;
  int32_t ConfirmedModemChip = -1;
  bool activated_ = false;
  bool loading_ = false;

  QTreeWidget* TreeView1 = nullptr;
  QWidget* treePanel_ = nullptr;
  QStackedWidget* PageControl1 = nullptr;
  QLabel* lbPageCaption = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* ApplyBtn = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
};

// The text shortened to the form "<head>/.../<file name>" when it is wider than `width` pixels in
// `metrics` (with room for two more letters).
QString FitText(const QString& text, int width, const class QFontMetrics& metrics);
// An edit shows the text fitted to its width; the whole text becomes its hint when shortened.
void ShowPathInEdit(QLineEdit* edit, const QString& text);

// Opens the dialog in mode 0 for the host and applies on OK.
bool ShowSettingsDialog(TSettingsHost& host, QWidget* parent, bool firstRun);

}  // namespace movrafax

#include "movrafax/settings/pages/page_hot_keys.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "movrafax/settings/settings_batch.h"
#include "platform/ini/ini.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

constexpr const char* kBaseKeys[3] = {"KeyMovraFax", "KeyReception", "KeyAnswer"};
constexpr int32_t kShift = 0x10, kCtrl = 0x11, kAlt = 0x12;

struct TKeyRow {
  int qtKey;
  int32_t code;
  const char* name;
};

// The keys the engine's X11 table watches, with their virtual-key codes and names.
const TKeyRow kKeyRows[] = {
    {Qt::Key_Backspace, 0x08, "BkSp"}, {Qt::Key_Tab, 0x09, "Tab"},       {Qt::Key_Return, 0x0D, "Enter"},
    {Qt::Key_Enter, 0x0D, "Enter"},    {Qt::Key_Shift, kShift, "Shift"}, {Qt::Key_Control, kCtrl, "Ctrl"},
    {Qt::Key_Alt, kAlt, "Alt"},        {Qt::Key_Pause, 0x13, "Pause"},   {Qt::Key_CapsLock, 0x14, "Caps Lock"},
    {Qt::Key_Escape, 0x1B, "Esc"},     {Qt::Key_Space, 0x20, "Space"},   {Qt::Key_PageUp, 0x21, "PgUp"},
    {Qt::Key_PageDown, 0x22, "PgDn"},  {Qt::Key_End, 0x23, "End"},       {Qt::Key_Home, 0x24, "Home"},
    {Qt::Key_Left, 0x25, "Left"},      {Qt::Key_Up, 0x26, "Up"},         {Qt::Key_Right, 0x27, "Right"},
    {Qt::Key_Down, 0x28, "Down"},      {Qt::Key_Print, 0x2C, "PrtSc"},   {Qt::Key_Insert, 0x2D, "Ins"},
    {Qt::Key_Delete, 0x2E, "Del"},     {Qt::Key_Super_L, 0x5B, "Win"},   {Qt::Key_Super_R, 0x5C, "Win"},
    {Qt::Key_Menu, 0x5D, "Menu"},      {Qt::Key_Asterisk, 0x6A, "[*]"},  {Qt::Key_Plus, 0x6B, "[+]"},
    {Qt::Key_Minus, 0x6D, "[-]"},      {Qt::Key_Slash, 0x6F, "[/]"},     {Qt::Key_NumLock, 0x90, "Num Lock"},
    {Qt::Key_ScrollLock, 0x91, "Scroll Lock"},
};

const TControlText kActionTexts[] = {
    {"lbShortCut1", "Запустить Главное приложение. При наличии новых сообщений вместо него будет запущен Журнал",
     "cpdShortCut1", lsMovraFax},
    {"lbShortCut2", "Запустить Главное приложение и инициировать прием факса", "cpdShortCut2", lsMovraFax},
    {"lbShortCut3", "Запустить Главное приложение и инициировать срабатывание автоответчика", "cpdShortCut3", lsMovraFax},
};

bool HasXDisplay() { return QGuiApplication::platformName() == "xcb"; }

}  // namespace

int32_t VirtualKeyOfQtKey(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  for (const TKeyRow& row : kKeyRows)
    if (row.qtKey == qtKey) return row.code;
  return 0;
}

std::string VirtualKeyName(int32_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
  if (code >= 0x70 && code <= 0x87) return "F" + std::to_string(code - 0x6F);
  if (code >= 0x60 && code <= 0x69) return "[" + std::to_string(code - 0x60) + "]";
  for (const TKeyRow& row : kKeyRows)
    if (row.code == code) return row.name;
  return "#" + std::to_string(code);
}

std::vector<int32_t> CombinationOf(const std::set<int32_t>& held) {
  std::vector<int32_t> keys;
  for (int32_t code : held) {
    if (keys.size() == 3) break;
    keys.push_back(code);
  }
  if (keys.size() < 2) return {};
  if ((keys[1] == kShift || keys[1] == kCtrl || keys[1] == kAlt) && keys[0] < kShift) std::swap(keys[0], keys[1]);
  if (keys.size() == 2) keys.push_back(keys[1]);
  return keys;
}

std::string HotKeyText(const std::string& baseKey) {
  const int32_t k1 = kx::ReadIniInteger("MovraDrv", baseKey + "1", 0);
  if (k1 == 0) return kx::GetLangConst("Нет", "cNone", lsMovraFax);
  const int32_t k2 = kx::ReadIniInteger("MovraDrv", baseKey + "2", 0);
  const int32_t k3 = kx::ReadIniInteger("MovraDrv", baseKey + "3", 0);
  std::string text = VirtualKeyName(k1) + "-" + VirtualKeyName(k2);
  if (k2 != k3) text += "-" + VirtualKeyName(k3);
  return text;
}

TPageHotKeys::TPageHotKeys(QWidget* parent) : TSettingsPage("shSCut", parent) {
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int i = 0; i < 3; ++i) {
    auto* action = new QLabel(this);
    action->setObjectName(QString("lbShortCut%1").arg(i + 1));
    action->setWordWrap(true);
    values_[i] = new QLabel(this);
    values_[i]->setObjectName(QString("lbShortCutVal%1").arg(i + 1));
    auto* apply = new QPushButton(this);
    apply->setObjectName(QString("bbApplyShortCut%1").arg(i + 1));
    auto* reset = new QPushButton(this);
    reset->setObjectName(QString("bbResetShortCut%1").arg(i + 1));
    // A click with the mouse must not take the held keys' focus away.
    apply->setFocusPolicy(Qt::NoFocus);
    reset->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(action, i * 2, 0, 1, 3);
    grid->addWidget(values_[i], i * 2 + 1, 0);
    grid->addWidget(apply, i * 2 + 1, 1);
    grid->addWidget(reset, i * 2 + 1, 2);
    connect(apply, &QPushButton::clicked, this, [this, i] { bbApplyShortCut1Click(i); });
    connect(reset, &QPushButton::clicked, this, [this, i] { bbApplyShortCut1Click(i + 3); });
  }
  grid->setColumnStretch(0, 1);
  outer->addLayout(grid);
  for (const char* name : {"lbDefShortCut", "lbResetShortCut", "lbNoDisplay"}) {
    auto* hint = Add<QLabel>(outer, name);
    hint->setWordWrap(true);
  }
  outer->addStretch(1);
  qApp->installEventFilter(this);
}

TPageHotKeys::~TPageHotKeys() { qApp->removeEventFilter(this); }

void TPageHotKeys::DefNames() {
  ApplyTexts(kActionTexts);
  const QString apply = kx::LangText("Применить", "cApply", lsCommon);
  const QString reset = kx::LangText("Сброс", "cReset", lsCommon);
  for (int i = 0; i < 3; ++i) {
    findChild<QPushButton*>(QString("bbApplyShortCut%1").arg(i + 1))->setText(apply);
    findChild<QPushButton*>(QString("bbResetShortCut%1").arg(i + 1))->setText(reset);
  }
  findChild<QLabel*>("lbDefShortCut")
      ->setText(kx::LangText("Для назначения \"горячих клавиш\" нажмите необходимое сочетание из двух или трех клавиш на "
                             "клавиатуре. Не отпуская клавиш, нажмите соответствующую кнопку \"%s\".",
                             "cpdDefShortCut", lsMovraFax)
                    .replace("%s", apply));
  findChild<QLabel*>("lbResetShortCut")
      ->setText(kx::LangText("Для отмены назначения нажмите соответствующую кнопку \"%s\"", "cpdResetShortCut",
                             lsMovraFax)
                    .replace("%s", reset));
  auto* noDisplay = findChild<QLabel*>("lbNoDisplay");
  noDisplay->setText(kx::LangText("Горячие клавиши действуют только на рабочем столе X11", "cpdHotKeysX11", lsMovraFax));
  noDisplay->setVisible(!HasXDisplay());
  ShowHotKeys();
}

void TPageHotKeys::ShowHotKeys() {
  for (int i = 0; i < 3; ++i) values_[i]->setText(QString::fromStdString(HotKeyText(kBaseKeys[i])));
}

bool TPageHotKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat())
      if (const int32_t code = VirtualKeyOfQtKey(key->key())) {
        if (event->type() == QEvent::KeyPress) held_.insert(code);
        else held_.erase(code);
      }
  } else if (event->type() == QEvent::ApplicationDeactivate) {
    held_.clear();
  }
  return TSettingsPage::eventFilter(watched, event);
}

void TPageHotKeys::bbApplyShortCut1Click(int tag) {
  const std::string base = kBaseKeys[tag % 3];
  int error = 0;
  bool written = true;
  if (tag < 3) {
    const std::vector<int32_t> keys = CombinationOf(held_);
    if (keys.empty()) return;
    written = platform::IniFile(SettingsFileName()).Update([&](platform::IniEditor& e) {
      for (int i = 0; i < 3; ++i) e.WriteString("MovraDrv", base + std::to_string(i + 1), std::to_string(keys[i]));
    }, &error);
  } else {
    written = platform::IniFile(SettingsFileName()).Update([&](platform::IniEditor& e) {
      for (int i = 0; i < 3; ++i) e.DeleteKey("MovraDrv", base + std::to_string(i + 1));
    }, &error);
  }
  if (!written) ShowPageError("bbApplyShortCut1Click", std::strerror(error));
  ShowHotKeys();
}

}  // namespace movrafax

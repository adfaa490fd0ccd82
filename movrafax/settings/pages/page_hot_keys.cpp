/*
 * Shows, records and clears the key combinations of three actions. An application-wide event
 * filter keeps the set of keys now held; a click on an apply button turns that set into three
 * codes and writes them to the settings file, and a click on a reset button deletes them. The
 * labels are then read back from the settings, so they show what is stored and not what was
 * pressed.
 */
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
#include "platform/keys/qt/key_events.h"
#include "platform/keys/virtual_keys.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The index is the action's row on the page and its button tag modulo 3. Each name is a prefix:
// the codes are stored under it with 1, 2 and 3 appended.
constexpr const char* kBaseKeys[3] = {"KeyMovraFax", "KeyReception", "KeyAnswer"};

const TControlText kActionTexts[] = {
    {"lbShortCut1", "Запустить Главное приложение. При наличии новых сообщений вместо него будет запущен Журнал",
     "cpdShortCut1", lsMovraFax},
    {"lbShortCut2", "Запустить Главное приложение и инициировать прием факса", "cpdShortCut2", lsMovraFax},
    {"lbShortCut3", "Запустить Главное приложение и инициировать срабатывание автоответчика", "cpdShortCut3", lsMovraFax},
};

bool HasXDisplay() { return QGuiApplication::platformName() == "xcb"; }

}  // namespace

// The set iterates in ascending order, so the order in which keys were pressed has no effect, and
// of four or more held keys the highest codes are dropped.
std::vector<int32_t> CombinationOf(const std::set<int32_t>& held) {
  std::vector<int32_t> keys;
  for (int32_t code : held) {
    if (keys.size() == 3) break;
    keys.push_back(code);
  }
  if (keys.size() < 2) return {};
  const auto modifier = [](int32_t code) {
    return code == platform::kVirtualKeyShift || code == platform::kVirtualKeyControl ||
           code == platform::kVirtualKeyAlt;
  };
  // Only codes below Shift can sort ahead of a modifier. With Tab as 9 and Control as 17, held {9,
  // 17} becomes 17, 9 and then, by the padding below, 17, 9, 9; held {17, 65} is already in order.
  if (modifier(keys[1]) && keys[0] < platform::kVirtualKeyShift) std::swap(keys[0], keys[1]);
  // All three stored values are always filled; HotKeyText recognises a pair by its equal second
  // and third codes.
  if (keys.size() == 2) keys.push_back(keys[1]);
  return keys;
}

std::string HotKeyText(const std::string& baseKey) {
  const int32_t k1 = kx::ReadIniInteger("MovraDrv", baseKey + "1", 0);
  // A first code of 0, which is also the default for a missing key, means that no combination is
  // set.
  if (k1 == 0) return kx::GetLangConst("Нет", "cNone", lsMovraFax);
  const int32_t k2 = kx::ReadIniInteger("MovraDrv", baseKey + "2", 0);
  const int32_t k3 = kx::ReadIniInteger("MovraDrv", baseKey + "3", 0);
  std::string text = platform::VirtualKeyName(k1) + "-" + platform::VirtualKeyName(k2);
  // Equal codes are the padding of a two-key combination, so 17, 65, 65 shows two names and not
  // three.
  if (k2 != k3) text += "-" + platform::VirtualKeyName(k3);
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
    // Reset buttons share the handler with tags 3 to 5: the third row sends 2 to apply and 5 to
    // reset.
    connect(reset, &QPushButton::clicked, this, [this, i] { bbApplyShortCut1Click(i + 3); });
  }
  grid->setColumnStretch(0, 1);
  outer->addLayout(grid);
  for (const char* name : {"lbDefShortCut", "lbResetShortCut", "lbNoDisplay"}) {
    auto* hint = Add<QLabel>(outer, name);
    hint->setWordWrap(true);
  }
  outer->addStretch(1);
  // Installed on the application and not on the page, so that keys are seen whichever of the
  // program's widgets has the focus.
  qApp->installEventFilter(this);
}

// Removed while held_ still exists, as eventFilter writes to it.
TPageHotKeys::~TPageHotKeys() { qApp->removeEventFilter(this); }

void TPageHotKeys::DefNames() {
  ApplyTexts(kActionTexts);
  const QString apply = kx::LangText("Применить", "cApply", lsCommon);
  const QString reset = kx::LangText("Сброс", "cReset", lsCommon);
  for (int i = 0; i < 3; ++i) {
    findChild<QPushButton*>(QString("bbApplyShortCut%1").arg(i + 1))->setText(apply);
    findChild<QPushButton*>(QString("bbResetShortCut%1").arg(i + 1))->setText(reset);
  }
  // The hint takes its button name from the same text the buttons were just given, so the two
  // agree in every language.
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

// Only watches: the event goes on to the base class and no key is swallowed here. The same key
// event may arrive for several objects in turn, which does no harm, since inserting or erasing a
// code twice leaves the set the same.
bool TPageHotKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat can deliver releases while the key is still down; counting them would drop a
    // held key from the set. A code of 0 is ignored as well.
    if (!key->isAutoRepeat())
      if (const int32_t code = platform::VirtualKeyOfKeyEvent(*key, HasXDisplay())) {
        if (event->type() == QEvent::KeyPress) held_.insert(code);
        else held_.erase(code);
      }
  } else if (event->type() == QEvent::ApplicationDeactivate) {
    // Once another program is active, the releases go there; without this the keys would stay in
    // the set and join the next combination.
    held_.clear();
  }
  return TSettingsPage::eventFilter(watched, event);
}

// The change is written at once, so cancelling the dialog does not undo it.
void TPageHotKeys::bbApplyShortCut1Click(int tag) {
  const std::string base = kBaseKeys[tag % 3];
  int error = 0;
  bool written = true;
  if (tag < 3) {
    const std::vector<int32_t> keys = CombinationOf(held_);
    // With fewer than two keys held the click does nothing, and the stored combination stays.
    if (keys.empty()) return;
    // The three codes go into one Update, so they are handed over as one change to the file.
    written = platform::IniFile(SettingsFileName()).Update([&](platform::IniEditor& e) {
      for (int i = 0; i < 3; ++i) e.WriteString("MovraDrv", base + std::to_string(i + 1), std::to_string(keys[i]));
    }, &error);
  } else {
    written = platform::IniFile(SettingsFileName()).Update([&](platform::IniEditor& e) {
      for (int i = 0; i < 3; ++i) e.DeleteKey("MovraDrv", base + std::to_string(i + 1));
    }, &error);
  }
  if (!written) ShowPageError("bbApplyShortCut1Click", std::strerror(error));
  // Runs after a failed write too, so the label returns to the stored combination.
  ShowHotKeys();
}

}  // namespace movrafax

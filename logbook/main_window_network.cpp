// The network modes of the log book window: the client's status record, tried again every tick
// until the network client makes it, and the users tree. The network edition's libraries are
// not part of this suite: without them the tree keeps only the nodes that need no user list, and
// nothing is fetched from a server.
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/window_helpers.h"
#include "logbook/library_binding.h"
#include "logbook/main_window_lb.h"
#include "logbook/row_icons.h"

namespace logbook {

using kx::lsServer;

using kx::GetLangConst;

namespace {

constexpr int kImageAllUsers = 11;
constexpr int kImageServer = 12;
constexpr int kImageOwnUser = 13;
constexpr int kImageUser = 14;
constexpr int kImageOnline = 10;

QTreeWidgetItem* AddUserNode(QTreeWidget* tree, const std::string& text, int value, int image) {
  auto* item = new QTreeWidgetItem(tree);
  item->setText(0, QString::fromStdString(text));
  item->setData(0, Qt::UserRole, value);
  item->setData(0, Qt::UserRole + 2, image);
  item->setIcon(0, TreeImage(image));
  return item;
}

}  // namespace

void TMainWindowLB::BuildUsersTree() {
  if (Mode.client && !Mode.clientStatus) return;
  if (!Mode.Network()) return;
  int remembered = -2;
  if (tvUsers->topLevelItemCount() > 0) {
    kx::SaveRestoreTreeState(tvUsers, true, "LBUsersTree");
    if (tvUsers->currentItem()) remembered = tvUsers->currentItem()->data(0, Qt::UserRole).toInt();
  }
  QSignalBlocker block(tvUsers);
  tvUsers->clear();
  const int32_t users = Exports.GetUsersCount ? Exports.GetUsersCount() : 0;
  std::vector<uint8_t> userBlock;
  if (Exports.GetUserList && users > 0) {
    userBlock.assign(sizeof(int32_t) + static_cast<size_t>(users) * kUserRecordSize, 0);
    std::memcpy(userBlock.data(), &users, sizeof users);
    Exports.GetUserList(userBlock.data());
  }
  AddUserNode(tvUsers, GetLangConst("Не фильтровать", "cAllUsers", lsServer), -1, kImageAllUsers);
  AddUserNode(tvUsers, GetLangConst("Сервер", "cServer", lsServer), 0, kImageServer);
  for (int32_t i = 0; i < UserListCount(userBlock.empty() ? nullptr : userBlock.data()); ++i) {
    const uint8_t* user = userBlock.data() + sizeof(int32_t) + static_cast<size_t>(i) * kUserRecordSize;
    int32_t id = 0;
    std::memcpy(&id, user, sizeof id);
    const bool own = Mode.client && id != 0 && id == Mode.OwnUserId();
    AddUserNode(tvUsers, UserListName(userBlock.data(), id), id, own ? kImageOwnUser : kImageUser);
  }
  AddUserNode(tvUsers, GetLangConst("Другие", "cOther", lsServer), -2, kImageUser);
  kx::SaveRestoreTreeState(tvUsers, false, "LBUsersTree");
  const int wanted = remembered != -2 ? remembered : kx::ReadIniInteger("Report", "SelUserIndex", -1);
  QTreeWidgetItem* match = nullptr;
  for (int i = 1; i < tvUsers->topLevelItemCount() && !match; ++i)
    if (tvUsers->topLevelItem(i)->data(0, Qt::UserRole).toInt() == wanted) match = tvUsers->topLevelItem(i);
  tvUsers->setCurrentItem(match ? match : tvUsers->topLevelItem(0));
  // The online marks.
  const std::vector<int32_t> online = OnlineUserIds(Mode.global);
  const int32_t own = Mode.client ? Mode.OwnUserId() : 0;
  for (int i = 2; i < tvUsers->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tvUsers->topLevelItem(i);
    const int id = item->data(0, Qt::UserRole).toInt();
    if (id <= 0 || id >= 1024) continue;
    const bool isOnline = std::find(online.begin(), online.end(), id) != online.end();
    item->setIcon(0, TreeImage(id == own ? kImageOwnUser : (isOnline ? kImageOnline : kImageUser)));
  }
  if (!FirstLoad && (!match || Mode.server)) ReloadKeepingView();
}

void TMainWindowLB::ShowUsersPanel(bool show) {
  if (show) {
    const int height = std::max(30, kx::ReadIniInteger("Report", "vgUsersHeight", PanelControl->height() / 2));
    tvUsers->show();
    Splitter3->setSizes({std::max(PanelControl->height() - height, 30), height});
    return;
  }
  if (Mode.server) return;
  if (tvUsers->isVisible()) kx::WriteIniIntIfChanged("Report", "vgUsersHeight", tvUsers->height());
  tvUsers->hide();
}

void TMainWindowLB::UpdateClientStatus() {
  if (Mode.client) {
    const bool had = Mode.clientStatus != nullptr;
    ClientStatus.TryOpen(Mode.global);
    Mode.clientStatus = ClientStatus.Record();
    if (!had && Mode.clientStatus && statusColumnsPending_) {
      statusColumnsPending_ = false;
      LoadColumnSettings();
      ApplyColumns();
    }
    if (Mode.ClientConnected()) {
      const int32_t rights = Mode.Rights();
      if (rights != lastRights_ && rights != 0) {
        lastRights_ = rights;
        const int selected = CurrentJournal;
        BuildTree();
        CurrentJournal = selected;
      }
    } else {
      lastRights_ = 0;
    }
  }
  const bool usersShown = Mode.server || (Mode.client && (Mode.Rights() & kRightsUserLists));
  const bool usersFile = kx::FileExists(kx::DataPath + "users.kxu");
  if (usersShown) {
    if (Mode.server && tvUsers->topLevelItemCount() <= 1 && !usersFile) {
      BuildUsersTree();
      ShowUsersPanel(true);
    }
    if (usersReload_) {
      BuildUsersTree();
      ShowUsersPanel(usersFile);
      usersReload_ = false;
    }
  } else {
    ShowUsersPanel(false);
    tvUsers->clear();
  }
  const bool waitsForConnection = Mode.client && Mode.clientStatus && !Mode.ClientConnected();
  if (FirstLoad && !waitsForConnection && (!usersFile || tvUsers->isVisible())) Load(true, true);
}

}  // namespace logbook

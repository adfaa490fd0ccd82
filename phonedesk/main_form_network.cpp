// Tfm1 in the network edition: the tick of a network client (its status record, mapped once it
// appears, gives the access level that shows or hides the global books) and of the network
// server (a shown global book that another program changed is read again), the server's change
// signal, and the global books' place in the book commands.
#include <QCursor>
#include <QMenu>
#include <QTimer>

#include <cstring>

#include "client/common/lang_qt.h"
#include "client/common/paths.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/main_form.h"

namespace phonedesk {

using kx::lsCommon;

namespace {

constexpr int kNetworkTickMs = 100;

uint32_t Field(const platform::SharedMemory& record, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, static_cast<const char*>(record.data()) + offset, sizeof value);
  return value;
}

}  // namespace

void Tfm1::StartNetworkTimer() {
  if (!networkClient_ && !networkServer_) return;
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kNetworkTickMs);
  connect(Timer1, &QTimer::timeout, this, &Tfm1::Timer1Timer);
  Timer1->start();
}

void Tfm1::Timer1Timer() {
  if (networkClient_) ClientTick();
  if (networkServer_ && serverWatch_.Tick()) WatchGlobalBooks();
}

bool Tfm1::GlobalBooksShown() const { return networkServer_ || (networkClient_ && link_.Level() >= 2); }

// The network client library that fetches the global books and sends their changes is not part
// of this suite: a client shows the copies it holds, read-only, and starts no network operation.
bool Tfm1::GlobalBooksWritable() const { return networkServer_; }

void Tfm1::ClientTick() {
  if (!clientStatus_.mapped()) {
    if (!clientStatus_.Open(kClientStatusName)) return;
    if (clientStatus_.size() < kStatusMinimumSize) {
      clientStatus_.Unmap();
      return;
    }
  }
  const TLinkChange change =
      link_.Tick(Field(clientStatus_, kStatusConnectedOffset) != 0, Field(clientStatus_, kStatusAccessOffset));
  if (change.dropGlobalLists) {
    const std::string local = FirstLocalBook();
    for (int list = 1; list >= 0; --list)
      if (Lists[list].isGlobal && (list == 0 || TwoLists)) OpenBookInList(local, list, 0);
  }
  if (change.rebuildTree) BuildBookTree();
  if (change.levelChanged) Spis_sprClick(ActiveList);
}

void Tfm1::WatchGlobalBooks() {
  for (int list = 0; list < 2; ++list) {
    TListState& L = Lists[list];
    if (!L.isGlobal || (list == 1 && !TwoLists)) continue;
    const int64_t stamp = BookStamp(L.bookPath);
    if (stamp == L.globalStamp) continue;
    if (stamp >= 0) {
      ReloadList(list);
    } else {
      OpenBookInList(FirstLocalBook(), list, 0);
      BuildBookTree();
    }
  }
}

std::string Tfm1::FirstLocalBook() const {
  for (const TTreeNode& node : TreeNodes)
    if (node.hasData && !node.data.IsGlobal && kx::ExtractFilePath(node.data.Path) == Folders.books) return node.data.Path;
  return DefaultBook;
}

void Tfm1::RememberGlobalStamp(const std::string& book) {
  for (TListState& L : Lists)
    if (L.isGlobal && L.bookPath == book) L.globalStamp = BookStamp(book);
}

void Tfm1::BooksChangedElsewhere(bool fromNetworkServer) {
  if (ownBookChange_) {
    ownBookChange_ = false;
    return;
  }
  if (!fromNetworkServer || networkServer_) BuildBookTree();
}

// The server's own change of its global books: the outside server hears of it.
void Tfm1::GlobalBooksChanged(const std::string& book) {
  if (networkServer_ && kx::IsGlobalBookPath(kx::ExtractFilePath(book))) kx::SignalServerBooksChanged();
}

// On the network server a new book is personal or global, as the user chooses.
bool Tfm1::ChooseBookKind(bool& global) {
  global = false;
  if (!networkServer_) return true;
  QMenu pmen_book(this);
  pmen_book.setObjectName("pmen_book");
  QAction* local = pmen_book.addAction(kx::LangText("Персональный", "cLok", lsCommon));
  QAction* shared = pmen_book.addAction(kx::LangText("Общий", "cGlob", lsCommon));
  QAction* chosen = pmen_book.exec(QCursor::pos());
  if (!chosen) return false;
  global = chosen == shared;
  return chosen == local || chosen == shared;
}

}  // namespace phonedesk

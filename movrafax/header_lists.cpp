/*
 * Fills the time-table and header lists of the dialogs and renders the header preview. The library
 * functions are reached through the pointers in Client and Core, which may be unbound, so each is
 * tested before its call. A graph is identified by its position in the library's list, kept as
 * item data, while a header is identified by its index, which is the same in the files and the
 * captions. The list fillers and the preview catch exceptions, show them and return a failure
 * value.
 */
#include "movrafax/header_lists.h"

#include <QComboBox>
#include <QWidget>

#include <array>
#include <filesystem>
#include <stdexcept>

#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/message_files.h"
#include "client/common/paths.h"
#include "kxcore32/imaging/header_params.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/program_settings.h"
#include "movrafax/send_wizard/cover_page_mapping.h"
#include "movrafax/state_records.h"
#include "client/common/program_launch.h"
#include "client/common/product_names.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"

namespace movrafax {

namespace {

constexpr int kHeaderSlots = 8;
// One length byte and up to 255 characters.
constexpr size_t kGraphNameBytes = 256;
// The schedule program reads the time tables again.
constexpr uint16_t kTimeTableChanged = platform::WM_USER + 41;

}  // namespace

bool WT_EditTimeTable(QWidget* form, int graph) {
  if (!Client.Set_time_tabl) return false;
  // Without a form the editor gets the point 0, 0. geometry() is in screen coordinates only for a
  // top-level window, so that is what the caller should pass.
  const QPoint centre = form ? form->geometry().center() : QPoint();
  const int32_t colour = static_cast<int32_t>(Settings.FormColor);
  if (Client.Set_time_tabl(colour, centre.x(), centre.y(), graph) == -1) return false;
  kx::PostToAppWindows("Tfm2", kx::kProductTitle, kTimeTableChanged, 0, 0);
  return true;
}

bool WT_FillGraph(QComboBox* list) {
  try {
    if (list) list->clear();
    // An unbound function counts as -1 and so ends like an empty list, with no error box.
    const int32_t count = Client.Get_size_spis ? Client.Get_size_spis() : -1;
    if (count <= 0) return false;
    std::vector<std::array<uint8_t, kGraphNameBytes>> names(static_cast<size_t>(count));
    std::vector<uint8_t*> addresses;
    // The addresses are taken once the vector has its full size; growing it afterwards would move
    // the buffers and leave these pointers dangling.
    for (auto& name : names) addresses.push_back(name.data());
    // The buffers start zeroed, so a name that is not filled in has length 0 and is skipped below.
    if (Client.get_spis_graph) Client.get_spis_graph(addresses.data());
    for (int32_t position = 0; position < count; ++position) {
      // The bytes 3, A, B, C give "ABC"; whatever follows the counted characters is ignored.
      const auto& name = names[static_cast<size_t>(position)];
      // Counted texts: the length byte first.
      const std::string text = platform::Cp1251ToUtf8(std::string(reinterpret_cast<const char*>(name.data()) + 1, name[0]));
      // Skipped names make the row differ from the position, hence the item data: with the names
      // "A", "" and "C", rows 0 and 1 carry 0 and 2.
      if (!text.empty() && list) list->addItem(QString::fromStdString(text), position);
    }
    return true;
  } catch (const std::exception& e) {
    kx::ShowErrorMsg("Error in WT_FillGraph (cb = " + (list ? list->objectName().toStdString() : std::string("nil")) +
                     "): " + e.what());
    return false;
  }
}

void WT_SelectGraph(QComboBox* list, int graph) {
  if (!list || list->count() == 0) return;
  // The search is by stored position, not by row; findData gives -1 when no item has it.
  const int index = list->findData(graph);
  list->setCurrentIndex(index >= 0 ? index : 0);
}

std::string WT_HeaderCaption(const std::string& file) {
  return kx::GetFileDescription(file) + " - " + std::filesystem::path(file).stem().string();
}

// The result is 0 to 7, matching the eight slots. A shortHeader of 6 keeps 2 from its low bits,
// and the second language makes that 6, which is slot 7 counted from 1.
int DefaultHeaderSlot(int shortHeader, bool secondLanguage) { return (shortHeader & 3) + (secondLanguage ? 4 : 0); }

int WT_FillHeadersLists(QComboBox* captions, std::vector<std::string>& files) {
  try {
    files.clear();
    if (captions) captions->clear();
    for (int slot = 1; slot <= kHeaderSlots; ++slot) {
      const std::string file = kx::GetCoverHeaderFile(*kx::MainIni, kx::MessagePath, slot);
      files.push_back(file);
      if (captions) captions->addItem(QString::fromStdString(WT_HeaderCaption(file)));
    }
    int index = DefaultHeaderSlot(ShortHeader, kx::ReadIniBool("User", "HeaderLanguage", false));
    // Without a list, or with an index past its end, the first slot is the answer.
    if (!captions || index >= captions->count()) index = 0;
    if (captions) captions->setCurrentIndex(index);
    return index;
  } catch (const std::exception& e) {
    kx::ShowErrorMsg(std::string("Error in WT_FillHeadersLists: ") + e.what());
    return -1;
  }
}

bool WT_DrawHeader(const std::string& file, HBITMAP& bitmap, QWidget* paintBox) {
  try {
    if (!CoverPreviewAvailable || !Client.CoverPageToHBITMAPExEx || !kx::FileExists(file)) {
      // This early way out leaves the caller's bitmap as it was; only the box is hidden.
      if (paintBox) paintBox->hide();
      return false;
    }
    // These named strings have to live until the render call returns, because values holds bare
    // pointers into them.
    const std::string company = CurrentLineBlock.Company, phone = CurrentLineBlock.Phone,
                      remote = CurrentLineBlock.LastPhoneNumber;
    TCoverFieldValues values{};
    values.addressee = "";
    values.destination = "";
    values.sender = company.c_str();
    values.ownFaxId = phone.c_str();
    values.pages = 1;
    values.currentPage = 1;
    values.time = CoverPageTimeNow();
    values.remoteNumber = remote.c_str();
    HBITMAP rendered = Client.CoverPageToHBITMAPExEx(file.c_str(), 1, &values, 0);
    // The old picture goes only after the render call has returned, and the handle is zeroed at
    // once, so a failed render or scaling leaves 0 and no freed handle.
    if (bitmap) platform::DeleteBitmap(bitmap);
    bitmap = 0;
    BITMAP info{};
    // The scaled copy is a new bitmap: a page 1728 dots wide comes out 864 wide, an odd size being
    // rounded down.
    if (rendered && platform::GetBitmapObject(rendered, &info) && Core.HBitmapMash)
      Core.HBitmapMash(info.bmWidth / 2, info.bmHeight / 2, rendered, &bitmap, 2);
    // The full-size page is only an intermediate and is freed whether or not the scaling worked.
    if (rendered) platform::DeleteBitmap(rendered);
    if (paintBox) {
      paintBox->setVisible(bitmap != 0);
      paintBox->update();
    }
    return bitmap != 0;
  } catch (const std::exception& e) {
    kx::ShowErrorMsg("Error in WT_DrawHeader (FName = " + file + "): " + e.what());
    return false;
  }
}

}  // namespace movrafax

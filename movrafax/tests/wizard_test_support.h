// Small fixtures of the send tests: the pages of a fax TIFF read back as rows with libtiff, a
// settings file as "Section.Key" -> value, and a batch sent through the wizard as a user sends
// it. Documents are written by faxsim's WriteTestPages.
#pragma once

#include <tiffio.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "client/common/tests/widget_input.h"
#include "movrafax/main_window.h"
#include "movrafax/send_wizard/send_dialog.h"

namespace movrafax::testing {

// The pages of a black-and-white TIFF, each its rows of packed pixels (1 = black).
inline std::vector<std::vector<std::vector<uint8_t>>> ReadTiffPages(const std::string& path) {
  std::vector<std::vector<std::vector<uint8_t>>> pages;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return pages;
  do {
    uint32_t width = 0, height = 0;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
    for (uint32_t y = 0; y < height; ++y) {
      if (TIFFReadScanline(tif, row.data(), y, 0) < 0) break;
      std::vector<uint8_t> packed(row.begin(), row.begin() + std::min<size_t>(row.size(), (width + 7) / 8));
      if (photometric == PHOTOMETRIC_MINISBLACK)
        for (uint8_t& b : packed) b = static_cast<uint8_t>(~b);
      rows.push_back(packed);
    }
    pages.push_back(rows);
  } while (TIFFReadDirectory(tif));
  TIFFClose(tif);
  return pages;
}

inline std::map<std::string, std::string> IniValues(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[section + "." + line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// F5 in the main window, then in the wizard: the batch sheet, filled by `entries` (the open
// dialog hands out `documents` in turn), the batch as the document, automatic sending to
// `number`, and Finish. The message boxes shown are the caller's to look at.
inline void SendBatchThroughTheWizard(TKXForm1& form, std::vector<std::string> documents,
                                      const std::function<void(TSendDialog&)>& entries,
                                      const QString& number = "5551234") {
  using kx::testing::Click;
  using kx::testing::Type;
  TSendDialog::OpenDocumentDialog = [&documents](const std::string&, int) {
    const std::string file = documents.empty() ? std::string() : documents.front();
    if (!documents.empty()) documents.erase(documents.begin());
    return file;
  };
  QTimer::singleShot(0, [&] {
    TSendDialog& w = *form.SendDialog();
    Click(&w, "bbBatch");
    entries(w);
    Click(&w, "NextBtn");  // the batch is the document
    Click(&w, "NextBtn");
    Click(&w, "sbAutoTrans");
    Type(&w, "cbPhone", number);
    Click(&w, "NextBtn");
    if (w.isVisible()) w.reject();
  });
  QTest::keyClick(&form, Qt::Key_F5);
  TSendDialog::OpenDocumentDialog = {};
}

// F5 in the main window, then in the wizard: `document`, "Put the job into the schedule",
// `number`, the earliest start (none: no time limits), and Finish; true when the wizard closed
// with the job stored. The message boxes and tips shown are the caller's to look at.
inline bool PutIntoTheSchedule(TKXForm1& form, const std::string& document, const QString& number,
                               std::optional<QDateTime> earliest) {
  using kx::testing::Click;
  using kx::testing::Type;
  TSendDialog::OpenDocumentDialog = [document](const std::string&, int) { return document; };
  bool stored = false;
  QTimer::singleShot(0, [&] {
    TSendDialog* wizard = form.SendDialog();
    if (!wizard) return;
    TSendDialog& w = *wizard;
    Click(&w, "btnOpenFile");
    Click(&w, "NextBtn");
    Click(&w, "sbSchedule");
    Click(&w, "NextBtn");
    Type(&w, "cbPhone", number);
    Click(&w, "NextBtn");
    w.findChild<QCheckBox*>("cbTimeLimit")->setChecked(earliest.has_value());
    if (earliest) {
      w.findChild<QDateEdit*>("DatePicker1")->setDate(earliest->date());
      w.findChild<QTimeEdit*>("TimePicker1")->setTime(earliest->time());
    }
    Click(&w, "NextBtn");
    stored = !w.isVisible() && w.result() == swrSchedule;
    if (w.isVisible()) w.reject();
  });
  QTest::keyClick(&form, Qt::Key_F5);
  TSendDialog::OpenDocumentDialog = {};
  return stored;
}

}  // namespace movrafax::testing

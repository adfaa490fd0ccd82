// The page source of document joining: the pages of a list of documents (or bitmaps) one after
// another, each as a bitmap or, where it can stand as it is, as its compressed data.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "kxcore32/documents/fax_page_info.h"
#include "platform/gdi/gdi_types.h"

namespace kxcore32 {

// Page kinds (bits of GluePage::kind).
enum : int32_t {
    kGluePage = 0x1,
    kGlueFirstOfMain = 0x2,   // page 1 of the main document (after a cover-page template)
    kGlueLast = 0x4,          // the last page of the last document
    kGlueNormal = 0x100,      // normal resolution
};

struct GluePage {
    HBITMAP bitmap = 0;          // the page, the caller's to delete; or
    std::vector<uint8_t> data;   // its compressed data as it stands, described by `info`
    FaxPageInfo info{};
    int32_t kind = 0;
    uint32_t attribute = 0;      // the page's attribute byte
    bool cover = false;          // page 1 of a cover-page template
    std::string file;            // the document it comes from
};

class GluePageSource {
public:
    // Options as the joining flags: 0x4 the list holds bitmaps (ended by 0), 0x1 they are fine;
    // any of 0x72 makes every page a bitmap.
    GluePageSource(const void* inputList, int32_t options);
    ~GluePageSource();
    GluePageSource(const GluePageSource&) = delete;
    GluePageSource& operator=(const GluePageSource&) = delete;

    // 1 and the next page, 0 when there are no more, or a negative error of the readers.
    int32_t Next(GluePage* page);
    // The first document's name ("" for bitmaps or an empty list).
    std::string FirstFile() const { return files_.empty() ? std::string() : files_[0]; }
    // The attribute byte of the second document's first page (0 when there is none).
    int32_t SecondDocumentAttribute() const;

private:
    int32_t OpenFile();

    std::vector<std::string> files_;
    std::vector<HBITMAP> bitmaps_;
    int32_t options_;
    size_t file_ = 0;
    int32_t page_ = 1;
    int32_t pages_ = 0;
    bool opened_ = false;
    bool pdf_ = false;  // the open file is a PDF file of the library
    bool firstOfMainDone_ = false;
    std::vector<FaxPageInfo> records_;
};

}  // namespace kxcore32

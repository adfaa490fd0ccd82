// GlueColorFaxs and its entry points: documents or bitmaps joined page after page into one
// TIFF-kind fax document, created or appended to.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kxcore32/documents/fax_tiff_header.h"
#include "kxcore32/documents/ifd_chain.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/imaging/glue_pages.h"
#include "kxcore32/imaging/imaging.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/system/file_names.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"

namespace kxcore32 {
namespace {

// Joins pages from a list of documents or bitmaps into one TIFF-kind fax file, either new or
// already holding pages. The output is opened and checked first, then each page's data is
// appended, as stored or recoded from a bitmap, and a PageEntry notes where it landed. Only when
// all data is in place are the new directories built from those entries, written behind it and
// linked into the chain. Output carries the open file through these steps and, unless the call
// reaches its end, puts the file back as it was or removes a new one.
constexpr int32_t kNoMemory = -11;
constexpr int32_t kCannotCreate = -786445;   // -13 in both halves
constexpr int32_t kCannotRead = -65537;      // -1 in both halves
constexpr int32_t kBitmapFailed = -3735610;  // -58 in both halves
// Bit 24 of a bitmap's vertical dimension word. The low 24 bits hold the resolution in tenths of a
// dot per inch, so readers mask with 0xFFFFFF before dividing by 10.
constexpr int32_t kDoubledFlag = 0x01000000;
// A private tag of other writers: the offset of a block whose byte 8 is the page count.
constexpr uint16_t kTagOutsidePageCount = 32934;

// Holds a bitmap handle and deletes it on destruction only if owned. The declared moves leave no
// copying, so two owners cannot delete the same handle.
struct Bitmap {
    HBITMAP handle = 0;
    // False for handles that came in through a caller's bitmap list; those must outlive this
    // object.
    bool owned = true;
    Bitmap() = default;
    Bitmap(HBITMAP h, bool own) : handle(h), owned(own) {}
    ~Bitmap() { Reset(); }
    // The source's handle is zeroed so that its destructor has nothing to delete.
    Bitmap(Bitmap&& o) noexcept : handle(o.handle), owned(o.owned) { o.handle = 0; }
    Bitmap& operator=(Bitmap&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = o.handle;
            owned = o.owned;
            o.handle = 0;
        }
        return *this;
    }
    void Reset() {
        if (handle && owned) platform::DeleteBitmap(handle);
        handle = 0;
    }
    BITMAP Object() const {
        BITMAP b{};
        platform::GetBitmapObject(handle, &b);
        return b;
    }
    // With no handle the height is 0 and the depth 1, so an absent bitmap adds nothing to a size
    // or depth maximum.
    int32_t Height() const { return handle ? Object().bmHeight : 0; }
    int32_t Depth() const { return handle ? Object().bmBitsPixel : 1; }
};

// What a new page's directory says.
struct PageEntry {
    // AppendBitmapPage and AppendCompressedPage overwrite these starting values once the page's
    // data is in the file.
    uint32_t width = 1728, lines = 0, bitsPerPixel = 1, compression = 3, photometric = 0, t4Options = 0;
    uint32_t xResolution = 204, yResolution = 196;
    // Both are 32-bit because they go into TIFF directory entries as they are.
    uint32_t dataOffset = 0, dataBytes = 0;
};

// Loads page 1 of a file as an owned bitmap. On failure the result has no handle and *error is
// set; on success *error is left alone, so a caller can chain several loads over one result
// variable.
Bitmap LoadPageOne(const char* path, int32_t* error) {
    HBITMAP bitmap = 0;
    int64_t loaded = HBitmapFaxPageLoad(path, &bitmap, 1, 0x800);
    // The status is in the low 32 bits, and the sign of its low 16 bits decides: -65537 has -1
    // there and counts as a failure.
    int32_t low = int32_t(uint32_t(uint64_t(loaded)));
    if (int16_t(low & 0xFFFF) < 0 || !bitmap) {
        // A handle delivered together with an error status is still released here.
        if (bitmap) platform::DeleteBitmap(bitmap);
        *error = int16_t(low & 0xFFFF) < 0 ? low : kBitmapFailed;
        return {};
    }
    return Bitmap(bitmap, true);
}

// The compression of a page of this depth by the joining flags.
void ChooseCompression(int32_t depth, int32_t flags, int32_t* compression, int32_t* t4Options, int32_t* quality,
                       int32_t* photometric) {
    *t4Options = 0;
    *quality = 90;
    *photometric = 6;
    // Bilevel pages read their choice from bits 12-15 of the flags, deeper pages from bits 16-19,
    // so one flags word can set both for a document of mixed pages.
    if (depth == 1) {
        switch (flags & 0xF000) {
        case 0x1000: *compression = 32773; break;
        case 0x2000: *compression = 5; break;
        // Compression 3 with T4Options bit 0 set is two-dimensional T.4 coding; the default below
        // is the one-dimensional form.
        case 0x4000:
            *compression = 3;
            *t4Options = 1;
            break;
        default: *compression = 3;
        }
        return;
    }
    // The quality is in bits 20-24 in steps of 5: 18 gives 90, and 31 would give 155 and is capped
    // at 100. A 0 falls back to 90 at the end, and only the 0x50000 and 0x60000 choices use the
    // value at all.
    const int32_t q = std::min(100, ((flags >> 20) & 0x1F) * 5);
    switch (flags & 0xF0000) {
    case 0x10000: *compression = 32773; break;
    case 0x20000: *compression = 5; break;
    case 0x50000:
        *compression = 7;
        *photometric = 8;
        *quality = q;
        break;
    case 0x60000:
        *compression = 7;
        *quality = q;
        break;
    default: *compression = 7;
    }
    if (*quality <= 0) *quality = 90;
}

// Builds the directory of one page for the absolute file offset `at`. The entries are still in the
// order of the kFaxTiff indexes on return; callers must finish their changes by index and only
// then sort, since sorting moves the entries.
FaxTiffPageBlock MakeBlock(uint32_t at, const PageEntry& page, uint16_t index, uint16_t total) {
    FaxTiffPageValues v;
    v.lines = page.lines;
    v.stripBytes = page.dataBytes;
    v.pageIndex = index;
    v.pageTotal = total;
    FaxTiffPageBlock block = MakeFaxTiffPageBlock(at, v);
    TiffDirEntry* e = block.entries;
    e[kFaxTiffImageWidth].value = page.width;
    e[kFaxTiffCompression].value = page.compression;
    e[kFaxTiffPhotometric].value = page.photometric;
    e[kFaxTiffStripOffsets].value = page.dataOffset;
    const bool t4 = page.compression == 3 || page.compression == 4;
    if (t4) {
        // Tag 292 is T4Options and 293 T6Options; compression 4 takes the latter, with value 0.
        e[kFaxTiffT4Options] = TiffDirEntry{uint16_t(page.compression == 4 ? 293 : 292), TIFF_TYPE_LONG, 1,
                                            page.compression == 4 ? 0 : page.t4Options};
    } else {
        // The largest value makes the whole page a single strip, matching the one StripOffsets
        // value.
        e[kFaxTiffRowsPerStrip].value = 0xFFFFFFFFu;
        e[kFaxTiffFillOrder].value = 1;
        // Other compressions have no T4 options, so the slot is reused for tag 284,
        // PlanarConfiguration, with 1 for interleaved samples. The tag change can break the
        // ascending order TIFF demands, which is one reason for the later sort.
        e[kFaxTiffT4Options] = TiffDirEntry{284, TIFF_TYPE_SHORT, 1, 1};
    }
    // Non-bilevel pages have 8 bits per sample: 24-bit ones three samples, others one.
    if (page.bitsPerPixel != 1) {
        e[kFaxTiffBitsPerSample].value = 8;
        e[kFaxTiffSamplesPerPixel].value = page.bitsPerPixel == 24 ? 3 : 1;
    }
    block.xResolution[0] = page.xResolution;
    block.yResolution[0] = page.yResolution;
    return block;
}

// The rest of the call's state, so that a failure can undo what it wrote.
struct Output {
    // The destructor body runs before the members are destroyed, so the descriptor is still open
    // for the undo.
    UniqueFd fd;
    std::string path;
    bool created = false;
    // Must be set before any return on an existing file, because the undo truncates to this size.
    int64_t originalSize = 0;
    std::vector<IfdInfo> chain;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> patched;  // the bytes a patch replaced
    // Set only after the final fsync; until then every return undoes the call.
    bool done = false;
    // Rewrites bytes of the existing file, keeping what they were.
    bool Patch(int64_t offset, const void* bytes, size_t size) {
        // The old bytes are recorded before the write, so even a write that stops halfway can be
        // reversed.
        std::vector<uint8_t> old(size);
        if (ReadAt(fd.Get(), offset, old.data(), size) != int64_t(size)) return false;
        patched.emplace_back(offset, std::move(old));
        return WriteAt(fd.Get(), offset, bytes, size);
    }
    // A created file is closed and unlinked. An existing one gets its patched bytes back and is
    // cut to its old length, which drops the appended data and directories.
    ~Output() {
        if (done || !fd.Valid()) return;
        if (created) {
            fd.Reset();
            ::unlink(path.c_str());
            return;
        }
        // Newest first, so that if two patches touched the same bytes the oldest contents win.
        for (auto it = patched.rbegin(); it != patched.rend(); ++it) {
            WriteAt(fd.Get(), it->first, it->second.data(), it->second.size());
        }
        if (ftruncate(fd.Get(), originalSize) == 0) fsync(fd.Get());
    }
};

// A bitmap page laid out with the top, overlay and bottom bitmaps.
struct Extras {
    const Bitmap* top = nullptr;
    const Bitmap* overlay = nullptr;
    const Bitmap* bottom = nullptr;
    // Positive moves the overlay down and leaves the page in place; negative moves the page down
    // and leaves the overlay.
    int32_t offset = 0;
};

// Stacks top, page with overlay, and bottom on a new bitmap 1728 wide. The caller keeps ownership
// of the page; the result is a separate, owned bitmap, empty on failure with *error set.
Bitmap Compose(HBITMAP page, const Extras& extras, int32_t* error) {
    BITMAP p{};
    platform::GetBitmapObject(page, &p);
    BitmapSize dimension{};
    platform::GetBitmapDimension(page, &dimension);
    const int32_t width = 1728;
    // A page of another width is scaled to the fax width with its proportions.
    const int32_t pageHeight = p.bmWidth == width ? p.bmHeight : int32_t(int64_t(p.bmHeight) * width / p.bmWidth);
    const int32_t shift = extras.offset < 0 ? -extras.offset : 0;
    const int32_t overlayAt = extras.offset > 0 ? extras.offset : 0;
    const int32_t topHeight = extras.top ? extras.top->Height() : 0;
    const int32_t bottomHeight = extras.bottom ? extras.bottom->Height() : 0;
    const int32_t overlayHeight = extras.overlay ? extras.overlay->Height() : 0;
    // The middle part is as tall as the lower-reaching of page and overlay. A 2200-row page with
    // offset -100, a 50-row top and a 30-row bottom gives 2300 + 80 = 2380 rows: the page starts
    // at 150 and the bottom at 2350.
    const int32_t height = std::max(pageHeight + shift, overlayAt + overlayHeight) + bottomHeight + topHeight;
    int32_t depth = p.bmBitsPixel;
    // The deepest of the inputs decides, so a colour strip on a bilevel page keeps its colours;
    // the depth is then rounded up to 1, 8 or 24.
    for (const Bitmap* b : {extras.top, extras.overlay, extras.bottom}) {
        if (b) depth = std::max(depth, b->Depth());
    }
    depth = depth <= 1 ? 1 : depth <= 8 ? 8 : 24;
    // The page's dimension words are passed on whole, doubled flag included, since
    // AppendBitmapPage takes the resolution and line count from them.
    HBITMAP made = CreateNeedBitmap(width, height, depth, dimension.cx, dimension.cy);
    if (!made) {
        *error = kBitmapFailed;
        return {};
    }
    auto draw = [&](const Bitmap* b, int32_t y) {
        if (!b) return;
        BITMAP o = b->Object();
        // The strips are stretched to the full width but keep their own height, which is what the
        // height sum above counts on.
        StretchHBitmap2HBitmapH(made, 0, y, width, o.bmHeight, b->handle, 0, 0, o.bmWidth, o.bmHeight);
    };
    draw(extras.top, 0);
    draw(extras.overlay, topHeight + overlayAt);
    draw(extras.bottom, height - bottomHeight);
    // The page goes on after the overlay with white as the transparent colour; an opaque copy
    // would hide the overlay beneath it.
    if (extras.overlay) {
        TransparentHBitmap2HBitmapNearest(made, 0, topHeight + shift, width, pageHeight, page, 0, 0, p.bmWidth,
                                          p.bmHeight, 0xFFFFFF);
    } else {
        StretchHBitmap2HBitmapH(made, 0, topHeight + shift, width, pageHeight, page, 0, 0, p.bmWidth, p.bmHeight);
    }
    return Bitmap(made, true);
}

// Four pages at half size on one.
Bitmap FourOnOne(const std::vector<Bitmap>& slots, int32_t* error) {
    int32_t depth = 1, heights[4] = {};
    for (size_t i = 0; i < slots.size(); ++i) {
        heights[i] = slots[i].Height();
        depth = std::max(depth, slots[i].Depth());
    }
    // Each row is as tall as its taller slot: heights 1100, 1000 and 900 give 1100 + 900 = 2000,
    // with the third slot at row 1100. The minimum of 1 avoids an empty bitmap.
    const int32_t height = std::max(std::max(heights[0], heights[1]) + std::max(heights[2], heights[3]), 1);
    // 2040 and 1960 are 204 by 196 dots per inch in tenths.
    HBITMAP made = CreateNeedBitmap(1728, height, depth <= 1 ? 1 : depth <= 8 ? 8 : 24, 2040, 1960);
    if (!made) {
        *error = kBitmapFailed;
        return {};
    }
    const int32_t top = std::max(heights[0], heights[1]);
    for (size_t i = 0; i < slots.size(); ++i) {
        BITMAP o = slots[i].Object();
        // Even slots go to the left half, odd ones to the right from column 864; the first two
        // form the upper row. Sizes are copied one to one because Halved has already scaled them.
        StretchHBitmap2HBitmapH(made, i % 2 ? 864 : 0, i < 2 ? 0 : top, o.bmWidth, o.bmHeight, slots[i].handle, 0, 0,
                                o.bmWidth, o.bmHeight);
    }
    return Bitmap(made, true);
}

// A page reduced to a slot of four-on-one.
Bitmap Halved(HBITMAP page, int32_t* error) {
    BITMAP p{};
    platform::GetBitmapObject(page, &p);
    // The width becomes 864 and the height follows in proportion, so 1728 by 2200 turns into 864
    // by 1100. The product is taken in 64 bits to avoid overflow.
    const int32_t height = std::max(1, int32_t(int64_t(p.bmHeight) * 864 / std::max(p.bmWidth, 1)));
    HBITMAP made = CreateNeedBitmap(864, height, p.bmBitsPixel <= 1 ? 1 : p.bmBitsPixel <= 8 ? 8 : 24, 0, 0);
    if (!made) {
        *error = kBitmapFailed;
        return {};
    }
    StretchHBitmap2HBitmapH(made, 0, 0, 864, height, page, 0, 0, p.bmWidth, p.bmHeight);
    return Bitmap(made, true);
}

// Encodes a bitmap at the end of the file and fills *entry, which is complete only when 0 is
// returned. No directory is written here.
int32_t AppendBitmapPage(Output& out, HBITMAP bitmap, int32_t flags, bool fineDefault, PageEntry* entry) {
    BITMAP b{};
    if (!platform::GetBitmapObject(bitmap, &b) || !b.bmBits) return kBitmapFailed;
    BitmapSize dimension{};
    platform::GetBitmapDimension(bitmap, &dimension);
    const bool doubled = dimension.cy & kDoubledFlag;
    int32_t compression, t4Options, quality, photometric;
    ChooseCompression(b.bmBitsPixel, flags, &compression, &t4Options, &quality, &photometric);
    // The seek also places the file position where the encoder writes; the page's byte count is
    // then the growth of the file.
    const int64_t start = lseek(out.fd.Get(), 0, SEEK_END);
    if (start < 0) return kCannotCreate;
    int32_t used = 0;
    int32_t result = SaveBitmap2BodyMyTiff(bitmap, out.fd.Get(), compression, t4Options, quality, photometric, &used);
    if (result != 0) return result;
    // The end must fit 32 bits, since the offset and size are narrowed below.
    const int64_t end = lseek(out.fd.Get(), 0, SEEK_END);
    if (end < start || end > 0xFFFFFFFFll) return kCannotCreate;
    entry->width = uint32_t(b.bmWidth);
    // A doubled bitmap has each fax line twice, so 2200 rows are stored as 1100 lines, and the
    // vertical resolution is halved to match: 3920 becomes 392, then 196.
    entry->lines = uint32_t(doubled ? (b.bmHeight + 1) / 2 : b.bmHeight);
    entry->bitsPerPixel = uint32_t(b.bmBitsPixel);
    entry->compression = uint32_t(compression);
    // The photometric value the encoder reports is recorded, not the one requested by
    // ChooseCompression.
    entry->photometric = uint32_t(used);
    entry->t4Options = uint32_t(t4Options);
    const uint32_t x = uint32_t(dimension.cx & 0xFFFFFF) / 10, y = uint32_t(dimension.cy & 0xFFFFFF) / 10;
    entry->xResolution = x ? x : 204;
    // With no vertical resolution in the bitmap, the caller's choice of fine or normal decides:
    // 196 or 98.
    entry->yResolution = y ? (doubled ? y / 2 : y) : (fineDefault ? 196 : 98);
    entry->dataOffset = uint32_t(start);
    entry->dataBytes = uint32_t(end - start);
    return 0;
}

// Copies a page's coded bytes unchanged and takes its description from the source's page info, so
// nothing is lost by recoding. The 32-bit limit is not tested here; GlueDocuments tests the final
// file end before it writes any directory.
int32_t AppendCompressedPage(Output& out, const GluePage& page, PageEntry* entry) {
    const int64_t start = lseek(out.fd.Get(), 0, SEEK_END);
    if (start < 0 || !WriteAll(out.fd.Get(), page.data.data(), page.data.size())) return kCannotCreate;
    const FaxPageInfo& info = page.info;
    entry->width = uint32_t(info.width);
    entry->lines = uint32_t(info.lines);
    entry->bitsPerPixel = uint32_t(info.bitsPerPixel);
    entry->compression = uint32_t(info.compression);
    entry->photometric = uint32_t(info.photometric);
    entry->t4Options = uint32_t(info.t4Options);
    // At least 1, so the directory does not carry a zero resolution.
    entry->xResolution = uint32_t(std::max(info.xResolution, 1));
    entry->yResolution = uint32_t(std::max(info.yResolution, 1));
    entry->dataOffset = uint32_t(start);
    entry->dataBytes = uint32_t(page.data.size());
    return 0;
}

// Opens an existing document for appending or creates a new one holding just the header. Existing
// files are fully checked before anything is written, because later steps patch their directories
// in place.
int32_t OpenOutput(Output& out, const char* path, const char* description) {
    out.path = path;
    out.fd = OpenForReadingAndWriting(path);
    if (out.fd.Valid()) {
        out.originalSize = FileSize(out.fd.Get());
        uint8_t head[2048];
        if (ReadAt(out.fd.Get(), 0, head, sizeof head) < 8) return kCannotRead;
        if (!ReadIfdChain(out.fd.Get(), &out.chain) || out.chain.empty()) return FAX_ERR_OUTSIDE_SUBSET;
        for (const IfdInfo& ifd : out.chain) {
            // A directory of n entries takes 12n + 6 bytes; 14 entries make 174 and pass, 13 make
            // 162 and are refused.
            if (ifd.entries.size() * 12 + 6 < 176 - 2) return FAX_ERR_OUTSIDE_SUBSET;
            // Tag 257 is the image length; a page of fewer than 3 lines is refused.
            const IfdEntryAt* lines = ifd.Find(257);
            if (!lines || lines->value < 3) return FAX_ERR_OUTSIDE_SUBSET;
            const IfdEntryAt* outside = ifd.Find(kTagOutsidePageCount);
            // Byte 8 of this block is patched later, so the block has to lie within the file.
            if (outside && outside->value != 0 && int64_t{outside->value} + 12 > out.originalSize) {
                return FAX_ERR_OUTSIDE_SUBSET;
            }
        }
        return 0;
    }
    // O_EXCL makes this fail if the path exists but could not be opened above, so such a file is
    // neither reused nor unlinked by the undo.
    out.fd = UniqueFd(::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!out.fd.Valid()) return kCannotCreate;
    out.created = true;
    FaxTiffHeader header = MakeFaxTiffHeader(FaxTiffPageValues{});
    if (description && *description) {
        std::string text = platform::Utf8ToCp1251(description);
        // Clearing the whole field first keeps leftovers of the default text from following a
        // shorter one.
        std::memset(header.description, 0, sizeof header.description);
        std::memcpy(header.description, text.data(), std::min<size_t>(text.size(), 79));
    }
    // There is no directory yet; GlueDocuments fills in this link, at offset 4, once the first one
    // is written.
    header.firstIfd = 0;
    if (!WriteAt(out.fd.Get(), 0, &header, FAX_TIFF_FIRST_IFD)) return kCannotCreate;
    return 0;
}

}  // namespace

// Returns the total page count in the high 16 bits with a zero low half, or an error. From the
// moment Output exists, each early return relies on its destructor for the cleanup.
int32_t GlueDocuments(const char* outPath, const void* inputList, const char* description, const char* overlayFile,
                      const char* topFile, const char* bottomFile, int32_t offset, int32_t flags,
                      const CoverTagBlock* coverTags) {
    std::vector<uint8_t> tags;
    try {
        // Allocated at full size before the output is opened, so running out of memory here leaves
        // no trace on disk.
        tags.assign(COVER_TAG_BLOCK_BYTES(COVER_TAG_MAX_RECORDS), 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    uint32_t tagCount = 0;
    if ((flags & GLUE_COVER_TAGS) && coverTags) {
        tagCount = std::min<uint32_t>(coverTags->count, COVER_TAG_MAX_RECORDS);
        // The records start after a 4-byte count, which is filled in only when the block is
        // written.
        std::memcpy(tags.data() + 4, coverTags->records, size_t(tagCount) * 568);
    }
    if (!outPath || !*outPath) return kCannotCreate;
    Output out;
    int32_t result = OpenOutput(out, outPath, description);
    if (result != 0) return result;

    Bitmap overlay, top, bottom;
    // Each load runs only while result is still 0, so the first error is the one returned.
    if ((flags & GLUE_OVERLAY) && overlayFile && *overlayFile) overlay = LoadPageOne(overlayFile, &result);
    if (result == 0 && (flags & GLUE_TOP) && topFile && *topFile) top = LoadPageOne(topFile, &result);
    if (result == 0 && (flags & GLUE_BOTTOM) && bottomFile && *bottomFile) bottom = LoadPageOne(bottomFile, &result);
    if (result != 0) return result;

    GluePageSource source(inputList, flags & (0x1 | 0x4 | 0x72));
    const std::string first = source.FirstFile();
    bool coverToNormal = false, coverToMono = false;
    // When the list starts with a .kxc cover, its own tags, if it has any, replace those the
    // caller gave, and the second document decides how the cover is converted.
    if (!(flags & GLUE_BITMAP_LIST) && LowerExtension(first) == ".kxc") {
        std::vector<uint8_t> read(COVER_TAG_BLOCK_BYTES(COVER_TAG_MAX_RECORDS), 0);
        int32_t info = GetCoverTags(first.c_str(), 1, reinterpret_cast<CoverTagBlock*>(read.data()));
        uint32_t n = 0;
        std::memcpy(&n, read.data(), 4);
        if (info > 0 && n > 0) {
            tags = std::move(read);
            tagCount = n;
        }
        const int32_t next = source.SecondDocumentAttribute();
        const bool nextMono = !(next & (FAX_ATTR_GREY | FAX_ATTR_COLOUR));
        // An attribute word of 0 still lets the cover become bilevel but does not lower its
        // resolution.
        coverToNormal = nextMono && (next & ~FAX_ATTR_TIFF_PATH & 0x0F) == 0 && next != 0;
        coverToMono = nextMono;
    }

    // The same four bits as the 0x72 passed to the page source above; the two masks have to stay
    // in step.
    const bool throughBitmaps = flags & (0x2 | 0x10 | 0x20 | 0x40);
    std::vector<PageEntry> pages;
    std::vector<Bitmap> slots;
    // Writes the collected slots as one sheet. With no slots it does nothing, so the extra call
    // after the loop is harmless.
    auto flushSlots = [&]() -> int32_t {
        if (slots.empty()) return 0;
        int32_t error = 0;
        Bitmap sheet = FourOnOne(slots, &error);
        slots.clear();
        if (!sheet.handle) return error;
        PageEntry entry;
        int32_t r = AppendBitmapPage(out, sheet.handle, flags, true, &entry);
        if (r == 0) pages.push_back(entry);
        return r;
    };
    GluePage page;
    // Above 0 means a page was delivered, 0 the end of the list, below 0 an error that is returned
    // after the loop.
    while ((result = source.Next(&page)) > 0) {
        // Bitmaps from a caller's list stay the caller's; others are deleted at the end of each
        // round.
        Bitmap pageBitmap(page.bitmap, !(flags & GLUE_BITMAP_LIST));
        PageEntry entry;
        // A page without a bitmap comes as coded data and is appended as it is, bypassing strips,
        // overlay and four-on-one.
        if (!page.bitmap) {
            result = AppendCompressedPage(out, page, &entry);
            if (result != 0) return result;
            pages.push_back(entry);
            continue;
        }
        Bitmap made;
        HBITMAP toSave = page.bitmap;
        int32_t error = 0;
        // Covers are only adapted to the document that follows; they get no strips or overlay and
        // do not take a four-on-one slot.
        if (page.cover) {
            if (coverToMono && pageBitmap.Depth() > 1) {
                made = Bitmap(ConvertBitmap(page.bitmap, 1, 0), true);
                if (!made.handle) return kBitmapFailed;
                toSave = made.handle;
            }
            if (coverToNormal && pageBitmap.Depth() == 1) {
                BitmapSize d{};
                platform::GetBitmapDimension(toSave, &d);
                // A doubled cover is left alone, since AppendBitmapPage already halves its line
                // count.
                if (!(d.cy & kDoubledFlag)) {
                    // Every second row of a fine cover: the normal document's resolution.
                    BITMAP o{};
                    platform::GetBitmapObject(toSave, &o);
                    // 2200 rows at 1960 tenths become 1100 rows at 980, which is stored as 98
                    // lines per inch; an odd row count is rounded up.
                    Bitmap half(CreateNeedBitmap(o.bmWidth, (o.bmHeight + 1) / 2, 1, d.cx, (d.cy & 0xFFFFFF) / 2), true);
                    if (!half.handle) return kBitmapFailed;
                    StretchHBitmap2HBitmapH(half.handle, 0, 0, o.bmWidth, (o.bmHeight + 1) / 2, toSave, 0, 0,
                                            o.bmWidth, o.bmHeight);
                    made = std::move(half);
                    // toSave must follow the move, as it is a bare handle that made now owns.
                    toSave = made.handle;
                }
            }
        } else if (throughBitmaps || pageBitmap.Object().bmWidth != 1728) {
            Extras extras;
            const bool firstOfMain = page.kind & kGlueFirstOfMain;
            const bool last = page.kind & kGlueLast;
            // Without the every-page flags, the top goes on the first page of the main document
            // only and the bottom on the last page only.
            if (top.handle && ((flags & GLUE_TOP_EVERY_PAGE) || firstOfMain)) extras.top = &top;
            if (bottom.handle && ((flags & GLUE_BOTTOM_EVERY_PAGE) || last)) extras.bottom = &bottom;
            if (overlay.handle) extras.overlay = &overlay;
            extras.offset = offset;
            // A negative offset needs composing by itself because it shifts the page; a positive
            // one only moves an overlay and means nothing without one.
            if (extras.top || extras.bottom || extras.overlay || extras.offset < 0 || (flags & GLUE_FOUR_ON_ONE)) {
                made = Compose(page.bitmap, extras, &error);
                if (!made.handle) return error;
                toSave = made.handle;
            }
        }
        if ((flags & GLUE_FOUR_ON_ONE) && !page.cover) {
            Bitmap slot = Halved(toSave, &error);
            if (!slot.handle) return error;
            slots.push_back(std::move(slot));
            // The last page flushes a partly filled sheet.
            if (slots.size() == 4 || (page.kind & kGlueLast)) {
                result = flushSlots();
                if (result != 0) return result;
            }
            continue;
        }
        result = AppendBitmapPage(out, toSave, flags, flags & GLUE_FINE_BITMAPS, &entry);
        if (result != 0) return result;
        pages.push_back(entry);
    }
    if (result < 0) return result;
    // Catches slots still waiting when the page marked last did not go through the slot path, for
    // instance because it was coded data.
    result = flushSlots();
    if (result != 0) return result;

    // The directories after the data, the first new one with the cover tags.
    const size_t existing = out.chain.size();
    const size_t total = existing + pages.size();
    // Page index and total are 16-bit values in the directory.
    if (total > 0xFFFF) return FAX_ERR_OUTSIDE_SUBSET;
    const int64_t end = lseek(out.fd.Get(), 0, SEEK_END);
    if (end < 0 || end > 0xFFFF0000ll) return kCannotCreate;
    std::vector<uint8_t> tail;
    if (end & 1) tail.push_back(0);  // directories start on a word boundary
    std::vector<uint32_t> blockOffsets;
    // Positions within tail of each directory's next-directory word, filled in once all offsets
    // are known.
    std::vector<size_t> nextWords;
    for (size_t i = 0; i < pages.size(); ++i) {
        const uint32_t blockAt = uint32_t(end + int64_t(tail.size()));
        blockOffsets.push_back(blockAt);
        // Numbering goes on from the pages already in the file: with 3 existing pages the first
        // new one has index 3.
        FaxTiffPageBlock block = MakeBlock(blockAt, pages[i], uint16_t(existing + i), uint16_t(total));
        std::vector<uint8_t> bytes;
        if (i == 0 && tagCount > 0) {
            // 17 entries: the cover tags after PageNumber; the rationals and the block follow.
            const uint32_t rationals = blockAt + 2 + 17 * 12 + 4;
            block.entries[kFaxTiffXResolution].value = rationals;
            block.entries[kFaxTiffYResolution].value = rationals + 8;
            // Sorted only after the two resolution offsets were set by index.
            SortFaxTiffEntries(block);
            const uint16_t count = 17;
            bytes.resize(2 + 17 * 12 + 4 + 16);
            std::memcpy(bytes.data(), &count, 2);
            std::memcpy(bytes.data() + 2, block.entries, 16 * 12);
            const TiffDirEntry tagEntry{COVER_TAG, TIFF_TYPE_LONG, 1, rationals + 16};
            std::memcpy(bytes.data() + 2 + 16 * 12, &tagEntry, 12);
            std::memcpy(bytes.data() + 2 + 17 * 12 + 4, block.xResolution, 8);
            std::memcpy(bytes.data() + 2 + 17 * 12 + 12, block.yResolution, 8);
            std::memcpy(tags.data(), &tagCount, 4);
            bytes.insert(bytes.end(), tags.begin(), tags.begin() + int64_t(COVER_TAG_BLOCK_BYTES(tagCount)));
            // Keeps the following directory on an even offset.
            if (bytes.size() & 1) bytes.push_back(0);
            nextWords.push_back(tail.size() + 2 + 17 * 12);
        } else {
            SortFaxTiffEntries(block);
            bytes.resize(sizeof block);
            std::memcpy(bytes.data(), &block, sizeof block);
            nextWords.push_back(tail.size() + offsetof(FaxTiffPageBlock, nextIfd));
        }
        tail.insert(tail.end(), bytes.begin(), bytes.end());
    }
    // Each new directory points to the next; the last one's word stays as it was built.
    for (size_t i = 0; i + 1 < pages.size(); ++i) std::memcpy(tail.data() + nextWords[i], &blockOffsets[i + 1], 4);
    // Written before any link leads here, so until the patches below the old chain is still whole.
    if (!tail.empty() && !WriteAt(out.fd.Get(), end, tail.data(), tail.size())) return kCannotCreate;
    // The existing directories take the new total and the last links to the new pages. A page
    // count kept in a block of an outside writer (the readers take it from there) follows too.
    for (const IfdInfo& ifd : out.chain) {
        if (const IfdEntryAt* number = ifd.Find(297)) {
            const uint16_t value = uint16_t(total);
            // Tag 297 holds two 16-bit numbers in the entry's value field at byte 8: the page
            // index, then the total at byte 10, the only one that changes.
            if (!out.Patch(number->offset + 10, &value, 2)) return kCannotCreate;
        }
        const IfdEntryAt* outside = ifd.Find(kTagOutsidePageCount);
        if (outside && outside->value != 0) {
            // The count there is one byte, so 300 pages are entered as 255.
            const uint8_t count = uint8_t(std::min<size_t>(total, 255));
            if (!out.Patch(int64_t{outside->value} + 8, &count, 1)) return kCannotCreate;
        }
    }
    if (!blockOffsets.empty()) {
        const uint32_t firstNew = blockOffsets[0];
        const int64_t linkAt = out.chain.empty() ? 4 : out.chain.back().nextOffsetAt;
        // A new file needs no record of the old link, because a failure removes it entirely; an
        // existing one goes through Patch so the link can be restored.
        if (!(out.created ? WriteAt(out.fd.Get(), linkAt, &firstNew, 4) : out.Patch(linkAt, &firstNew, 4))) {
            return kCannotCreate;
        }
    } else if (out.created) {
        // No pages came from the list; with done still false the empty new file is removed.
        return FAX_ERR_NOT_FAX_DOCUMENT;
    }
    if (fsync(out.fd.Get()) != 0) return kCannotCreate;
    out.done = true;
    // Three pages give 0x00030000.
    return int32_t(uint32_t(std::min<size_t>(total, 0xFFFF)) << 16);
}

}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t GlueColorFaxs(const char* outPath, const void* inputList, const char* description,
                                const char* overlayFile, const char* topFile, const char* bottomFile, int32_t offset,
                                int32_t flags, const CoverTagBlock* coverTags) {
    return GlueDocuments(outPath, inputList, description, overlayFile, topFile, bottomFile, offset, flags, coverTags);
}

KX_EXPORT int32_t GlueFaxsExEx(const char* outPath, const void* inputList, const char* description,
                               const char* overlayFile, const char* topFile, const char* bottomFile, int32_t offset,
                               int32_t flags, const CoverTagBlock* coverTags) {
    return GlueDocuments(outPath, inputList, description, overlayFile, topFile, bottomFile, offset, flags, coverTags);
}

// Without a tag argument the flag is cleared too, though tags found in a leading .kxc cover are
// still written.
KX_EXPORT int32_t GlueFaxsEx(const char* outPath, const void* inputList, const char* description,
                             const char* overlayFile, const char* topFile, const char* bottomFile, int32_t offset,
                             int32_t flags) {
    return GlueDocuments(outPath, inputList, description, overlayFile, topFile, bottomFile, offset,
                         flags & ~GLUE_COVER_TAGS, nullptr);
}

// The bottom and tag flags are cleared; overlay or top flags may stay set, but with null file
// names nothing is loaded for them.
KX_EXPORT int32_t GlueFaxs(const char* outPath, const void* inputList, int32_t flags) {
    return GlueDocuments(outPath, inputList, nullptr, nullptr, nullptr, nullptr, 0,
                         flags & ~(GLUE_BOTTOM | GLUE_BOTTOM_EVERY_PAGE | GLUE_COVER_TAGS), nullptr);
}

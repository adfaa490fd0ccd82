// ReadOwnPdf, GetPdfPageInfo and GetPdfInfo: the pages of the library's own PDF files described
// in FaxPageInfo records, found by the writer's exact layout.
#include "kxcore32/tiffpdf/pdf_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/tiffpdf/pdf_strings.h"
#include "kxcore32/tiffpdf/tiff_pages.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32::pdf {
namespace {

constexpr size_t kBlockBytes = 64 * 1024;
// An object's dictionary, up to its stream keyword, must fit in this many bytes to be recognised.
constexpr size_t kObjectBytes = 4096;
constexpr size_t kLengthObjectBytes = 1024;
constexpr size_t kHeadBytes = 16;
constexpr size_t kTailBytes = 64;
constexpr uint32_t kMinObjects = 5;
constexpr uint32_t kObjectsPerPage = 5;  // page, content, its length, an image and its length

// The writer's first 16 bytes, for the versions it writes (1.3: pages with an ICC profile).
bool IsOwnHeader(std::string_view head) {
    // Seven fixed bytes, the version digit and these eight make up the sixteen; the digit is
    // checked separately.
    static constexpr std::string_view kTail = "\r%\xE2\xE3\xCF\xD3\r\n";
    if (head.size() != kHeadBytes || head.substr(0, 7) != "%PDF-1." || head.substr(8) != kTail) return false;
    return head[7] == '1' || head[7] == '2' || head[7] == '3';
}

size_t Find(std::string_view text, std::string_view what, size_t from = 0) {
    return from > text.size() ? std::string_view::npos : text.find(what, from);
}

// The decimal integer at `at` (after blanks); false when there is none.
bool IntegerAt(std::string_view text, size_t at, long long* value, size_t* end = nullptr) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\r' || text[at] == '\n')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    long long v = 0;
    size_t digits = 0;
    // Twelve digits at most, so the value cannot overflow; further digits stay unread for the next
    // call.
    for (; at < text.size() && std::isdigit(uint8_t(text[at])) && digits < 12; ++at, ++digits) v = v * 10 + (text[at] - '0');
    // The caller's value is left untouched here, so a default set beforehand survives.
    if (digits == 0) return false;
    *value = negative ? -v : v;
    if (end) *end = at;
    return true;
}

// The integer after `key`, searched from `from`.
bool IntegerAfter(std::string_view text, std::string_view key, long long* value, size_t from = 0) {
    // A missing key and a key without a number both give false.
    size_t at = Find(text, key, from);
    return at != std::string_view::npos && IntegerAt(text, at + key.size(), value);
}

// A decimal number as the writer prints them ("%.4f").
bool NumberAt(std::string_view text, size_t at, double* value, size_t* end) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t start = at;
    while (at < text.size() && (std::isdigit(uint8_t(text[at])) || text[at] == '.' || text[at] == '-')) ++at;
    // An empty run or one of more than 24 characters is no number the writer prints.
    if (at == start || at - start > 24) return false;
    *value = std::strtod(std::string(text.substr(start, at - start)).c_str(), nullptr);
    *end = at;
    return true;
}

bool ContainsNoCase(std::string_view text, std::string_view what) {
    auto it = std::search(text.begin(), text.end(), what.begin(), what.end(),
                          [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
    return it != text.end();
}

// What the image dictionary says about the page's samples.
struct ImageFacts {
    // The defaults describe uncompressed one-component data; ReadImage changes them where the
    // dictionary says otherwise. Compression values are TIFF's own numbers.
    long long width = 0, height = 0, bitsPerComponent = 0, components = 1;
    int compression = 1, k = 0;
    bool blackIs1 = false, decodeInverted = false, dctWithoutTransform = false, lab = false;
    int64_t dataOffset = 0, dataLength = 0;
};

// Open must succeed before Read, since it fills the offsets through which every object is found.
// Read may then be called for any number of pages. Text views point into the member buffers and
// last only until the same buffer is filled again.
class OwnPdf {
public:
    explicit OwnPdf(UniqueFd file) : file_(std::move(file)) {}

    // The header is checked before the cross-references, so a foreign file is turned away after a
    // 16-byte read.
    int32_t Open() {
        size_ = FileSize(file_.Get());
        if (size_ <= 0) return kPdfNoSuchPage;
        block_.assign(kBlockBytes, 0);
        char head[kHeadBytes];
        if (ReadAt(file_.Get(), 0, head, sizeof head) != int64_t(sizeof head)) return kPdfNotOurs;
        if (!IsOwnHeader(std::string_view(head, sizeof head))) return kPdfNotOurs;
        return ReadCrossReferences();
    }

    // The page's record and the subject; see ReadOwnPdf.
    int32_t Read(int32_t page, FaxPageInfo* info, std::string* subject);

private:
    int32_t ReadCrossReferences();
    // Up to `size` bytes of object `number` at its offset, when they begin as the writer writes
    // an object ("N 0 obj\r" within the first 28 bytes).
    bool ObjectText(uint32_t number, size_t size, std::string_view* text) {
        return ObjectText(number, size, &objectBuffer_, text);
    }
    // The caller picks the buffer, so that a page, its image and the image's length can be held at
    // the same time without overwriting each other.
    bool ObjectText(uint32_t number, size_t size, std::vector<char>* buffer, std::string_view* text);
    int32_t ReadImage(uint32_t imageNumber, long long page, ImageFacts* facts);
    long long IccComponents(std::string_view colourSpace);

    UniqueFd file_;
    int64_t size_ = 0;
    std::vector<char> block_;
    // The index is the object number itself, so the size is one more than the highest object
    // number.
    std::vector<int64_t> offsets_;  // by object number; entry 0 is the free entry
    // The object being scanned, the image object it names and that image's length object.
    std::vector<char> objectBuffer_, imageBuffer_, lengthBuffer_;
};

// Goes from the end of the file to the table: startxref in the last 64 bytes gives the table's
// offset, and the table gives each object's offset. Whatever departs from this layout is
// kPdfNotOurs.
int32_t OwnPdf::ReadCrossReferences() {
    char tail[kTailBytes + 1] = {};
    // A file shorter than the tail is read from its start.
    const int64_t tailAt = std::max<int64_t>(0, size_ - int64_t(kTailBytes));
    int64_t got = ReadAt(file_.Get(), tailAt, tail, kTailBytes);
    if (got <= 0) return kPdfNotOurs;
    std::string_view end(tail, size_t(got));
    size_t marker = Find(end, "startxref\r");
    long long table = 0;
    if (Find(end, "%%EOF") == std::string_view::npos || marker == std::string_view::npos ||
        !IntegerAt(end, marker + 10, &table) || table <= 16 || table >= size_) {
        return kPdfNotOurs;
    }
    got = ReadAt(file_.Get(), table, block_.data(), kBlockBytes);
    if (got <= 0) return kPdfNotOurs;
    std::string_view text(block_.data(), size_t(got));
    if (text.substr(0, 4) != "xref") return kPdfNotOurs;
    // The first blank in the table stands between the first object number and the entry count, so
    // the integer read from there is the count.
    size_t at = Find(text, " ");
    long long count = 0;
    if (at == std::string_view::npos || !IntegerAt(text, at, &count, &at) || count < kMinObjects) return kPdfNotOurs;
    // Three tokens an entry; a table longer than the block read is not taken.
    if (uint64_t(count) > kBlockBytes / 20) return kPdfNotOurs;
    // The limit above is 65536 / 20 = 3276 entries, so a damaged count cannot cause a large
    // allocation.
    offsets_.resize(size_t(count));
    for (long long i = 0; i < count; ++i) {
        long long offset = 0, generation = 0;
        // Each call hands its end position on as the next start, so offset, generation and letter
        // are taken in order whatever blanks separate them.
        if (!IntegerAt(text, at, &offset, &at) || !IntegerAt(text, at, &generation, &at)) return kPdfNotOurs;
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size() || (text[at] != 'n' && text[at] != 'f')) return kPdfNotOurs;
        ++at;
        // Entry 0 is exempt because it describes no object. Other offsets must lie behind the
        // header and inside the file, which later reads and length checks rely on.
        if (i > 0 && (offset < int64_t(kHeadBytes) || offset >= size_)) return kPdfNotOurs;
        offsets_[size_t(i)] = offset;
    }
    return 0;
}

bool OwnPdf::ObjectText(uint32_t number, size_t size, std::vector<char>* buffer, std::string_view* text) {
    // Also guards numbers taken from the file's text, which may name objects that do not exist.
    if (number == 0 || number >= offsets_.size()) return false;
    buffer->resize(size);
    // Fewer bytes than asked for are normal for an object near the end of the file.
    int64_t got = ReadAt(file_.Get(), offsets_[number], buffer->data(), size);
    if (got <= 0) return false;
    std::string_view t(buffer->data(), size_t(got));
    long long value = 0;
    size_t end = 0;
    // The number in the file must match the one asked for, which catches offsets pointing
    // elsewhere. IntegerAt skips blanks and signs, so the first character is checked for a digit
    // separately.
    if (!IntegerAt(t, 0, &value, &end) || end == 0 || value != number || !std::isdigit(uint8_t(t[0]))) return false;
    size_t obj = Find(t, " obj\r");
    if (obj == std::string_view::npos || obj >= 28) return false;
    *text = t;
    return true;
}

// Follows the reference to the profile object and takes the component count from its /N. The
// buffer is local because the colour space text lies in imageBuffer_, which must stay intact. The
// result is 0 when the count cannot be found.
long long OwnPdf::IccComponents(std::string_view colourSpace) {
    long long profile = 0, components = 0;
    if (!IntegerAfter(colourSpace, "[/ICCBased ", &profile) || profile <= 0) return 0;
    std::vector<char> buffer;
    std::string_view text;
    if (ObjectText(uint32_t(profile), kLengthObjectBytes, &buffer, &text)) IntegerAfter(text, "/N ", &components);
    return components;
}

// Gives 0 with the facts filled in, a negative code for a layout that is not the writer's, or 1
// when the image carries another name.
int32_t OwnPdf::ReadImage(uint32_t imageNumber, long long page, ImageFacts* f) {
    std::string_view text;
    if (!ObjectText(imageNumber, kObjectBytes, &imageBuffer_, &text)) return kPdfNotOurs;
    size_t open = Find(text, "<<");
    size_t stream = Find(text, "stream\r\n");
    if (open == std::string_view::npos || open >= 32 || stream == std::string_view::npos) return kPdfNotOurs;
    // The 8 is the length of the keyword with its line end: an object at 5000 with the keyword at
    // 200 has its data at 5208.
    f->dataOffset = offsets_[imageNumber] + int64_t(stream + 8);
    // Cut before the stream, so that coded bytes which happen to look like a key are never
    // searched.
    std::string_view dictionary = text.substr(0, stream);
    // The page number is closed by the line end and /Width, so page 1 does not match the image of
    // page 12.
    std::string name = "\r/Type /XObject \r/Subtype /Image \r/Name /Im" + std::to_string(page) + "\r/Width ";
    size_t at = Find(dictionary, name);
    if (at == std::string_view::npos) return 1;  // not this page's image: the scan goes on
    if (!IntegerAt(dictionary, at + name.size(), &f->width) || f->width < 10) return kPdfNotOurs;
    if (!IntegerAfter(dictionary, "/Height ", &f->height, at) || f->height < 1) return kPdfNotOurs;
    if (!IntegerAfter(dictionary, "/BitsPerComponent ", &f->bitsPerComponent, at)) return kPdfNotOurs;
    if (f->bitsPerComponent != 1 && f->bitsPerComponent != 8) return kPdfNotOurs;
    size_t space = Find(dictionary, "/ColorSpace ", at);
    if (space == std::string_view::npos) return kPdfNotOurs;
    // Starts at the colour space's value and runs to the end of the dictionary; the decode array
    // and the filter are looked for behind it.
    std::string_view rest = dictionary.substr(space + 12);
    if (rest.substr(0, 10) == "/DeviceRGB" || rest.substr(0, 8) == "[/CalRGB") {
        // A colour space that none of these branches names, such as a grey one, keeps the default
        // of one component.
        f->components = 3;
    } else if (rest.substr(0, 11) == "/DeviceCMYK") {
        f->components = 4;
    } else if (rest.substr(0, 10) == "[/ICCBased") {
        // The dictionary does not say how many components a profile has, so the profile object is
        // read for it.
        f->components = IccComponents(rest);
        if (f->components <= 0) return kPdfNotOurs;
    } else if (rest.substr(0, 5) == "[/Lab") {
        f->components = 3;
        f->lab = true;
    }
    f->decodeInverted = Find(rest, "/Decode [ 1 0") != std::string_view::npos;
    if (Find(rest, "/CCITTFaxDecode ") != std::string_view::npos) {
        long long k = 0;
        size_t parms = Find(rest, "/DecodeParms ");
        // K is searched from the decode parameters on, so an earlier /K cannot be taken for it.
        if (parms == std::string_view::npos || !IntegerAfter(rest, "/K ", &k, parms) || k < -1 || k > 1) {
            return kPdfNotOurs;
        }
        f->k = int(k);
        // K -1 is Group 4, TIFF compression 4. K 0 and 1 are Group 3, compression 3, told apart
        // later by the T4 options.
        f->compression = k < 0 ? 4 : 3;
        f->blackIs1 = Find(rest, "/BlackIs1 true") != std::string_view::npos;
    } else if (Find(rest, "/DCTDecode") != std::string_view::npos) {
        f->compression = 7;
        f->dctWithoutTransform = Find(rest, "/ColorTransform 0") != std::string_view::npos;
    } else if (Find(rest, "/LZWDecode") != std::string_view::npos) {
        f->compression = 5;
    } else if (size_t filter = Find(rest, "/Filter"); filter != std::string_view::npos &&
                                                       ContainsNoCase(rest.substr(filter), "decode")) {
        // A filter other than the three above is refused, because its data could not be described.
        // Without any filter the data counts as uncompressed.
        return kPdfNotOurs;
    }
    // The length object follows the image.
    const int64_t imageOffset = offsets_[imageNumber];
    std::string_view lengthText;
    // Uses a third buffer, so the views into the image's dictionary stay valid.
    if (!ObjectText(imageNumber + 1, kLengthObjectBytes, &lengthBuffer_, &lengthText)) return kPdfNotOurs;
    long long length = 0;
    if (!IntegerAfter(lengthText, " obj\r", &length) || length < 0) return kPdfNotOurs;
    // The data must fit between the image object and the next one, and inside the file. With the
    // image at 5000 and its length object at 9000, at most 3994 bytes are accepted.
    if (length > offsets_[imageNumber + 1] - imageOffset - 6 || f->dataOffset + length > size_) return kPdfNotOurs;
    f->dataLength = length;
    return 0;
}

// Turns the PDF's facts into TIFF terms, from which PdfPageLoad builds its header. A zero size
// leaves the record as it was and avoids a division by zero.
void FillRecord(const ImageFacts& f, double boxWidth, double boxHeight, long long pageCount, FaxPageInfo* info) {
    if (f.width == 0 || f.height == 0 || boxWidth == 0 || boxHeight == 0) return;
    const int bitsPerPixel = int(f.bitsPerComponent * f.components);
    info->width = int32_t(f.width);
    info->lines = int32_t(f.height);
    // The box is printed with four decimals, and the 0.01 keeps that rounding from costing a whole
    // dot. 1728 pixels at 204 dpi give a width of 609.8824 points, which leads back to 203.99998;
    // without the addition it would be cut to 203.
    info->xResolution = int32_t(double(f.width) * 72 / boxWidth + 0.01);
    info->yResolution = int32_t(double(f.height) * 72 / boxHeight + 0.01);
    info->bitsPerPixel = bitsPerPixel;
    info->attribute = PageAttributeByte(info->xResolution, info->yResolution, bitsPerPixel);
    info->compression = f.compression;
    // Bit 0 of TIFF's T4 options means two-dimensional coding, which is what K 1 stands for here.
    info->t4Options = f.compression == 3 && f.k == 1 ? 1 : 0;
    // How the samples read: TIFF's photometric for the data as it lies in the file.
    if (f.lab) {
        info->photometric = 8;  // CIELab: described, not loaded
    } else if (bitsPerPixel == 24) {
        // 6 is YCbCr, the usual reading of three-component JPEG data; 2 is RGB, for other codings
        // and for JPEG data marked as untransformed.
        info->photometric = f.compression == 7 && !f.dctWithoutTransform ? 6 : 2;
    } else if (f.compression == 3 || f.compression == 4) {
        // 1 means that 0 is black, 0 that 0 is white. Fax data is white at 0 unless BlackIs1 is
        // set.
        info->photometric = f.blackIs1 ? 1 : 0;
    } else {
        // Here a reversed decode array is what makes 0 read as white.
        info->photometric = f.decodeInverted ? 0 : 1;
    }
    info->dataOffset = int32_t(f.dataOffset);
    info->dataLength = int32_t(f.dataLength);
    info->pageCount = int32_t(pageCount);
    // Computed from the record's own fields, so it must come after compression, options and
    // photometric are set.
    info->codingClass = CodingClass(info->compression, info->t4Options, info->photometric);
    info->fillOrder = 1;
}

// One pass over the objects in number order. The creator must be met before the page, and so must
// the page tree, whose count bounds the page numbers; a page object met earlier is passed over. A
// null info asks for the subject alone and ignores the page number.
int32_t OwnPdf::Read(int32_t page, FaxPageInfo* info, std::string* subject) {
    const bool subjectOnly = info == nullptr;
    long long pageCount = 0;
    bool own = false, subjectRead = false;
    for (uint32_t number = 1; number < offsets_.size(); ++number) {
        std::string_view text;
        // One object that cannot be read fails the whole call, even if the page asked for lies
        // elsewhere.
        if (!ObjectText(number, kObjectBytes, &text)) return kPdfNotOurs;
        size_t open = Find(text, "<<");
        // Objects without a dictionary near their start, such as the stream lengths, have nothing
        // to offer here.
        if (open == std::string_view::npos || open >= 32) continue;
        std::string_view body = text.substr(open + 2);
        // The block read may run into the next object, whose keys must not be taken for this
        // one's. Without an end mark the whole block is kept.
        body = body.substr(0, std::min(body.size(), Find(body, "\rendobj\r")));
        if (!own && Find(body, "/Creator (MovraFax)") != std::string_view::npos) own = true;
        if (own && !subjectRead) {
            size_t at = Find(body, "/Subject (");
            if (at != std::string_view::npos) {
                subjectRead = true;
                // The 9 leaves the start on the opening parenthesis, so ReadStringText receives
                // the string with its delimiter.
                if (subject) {
                    *subject = ReadStringText(body.data() + at + 9, body.data() + body.size(), kPdfSubjectCharacters);
                }
                if (subjectOnly) return 0;
            }
        }
        // Creator and subject share the information dictionary.
        if (own && subjectOnly) return 0;
        if (pageCount == 0) {
            // Until the page tree is found, every other object is skipped.
            if (Find(body, "/Type /Pages \r/Kids") == std::string_view::npos) continue;
            // Each page takes at least five objects: a count beyond that is no count of ours.
            if (!IntegerAfter(body, "/Count ", &pageCount) || pageCount < 1 ||
                pageCount > (long long)(offsets_.size() / kObjectsPerPage)) {
                return kPdfNotOurs;
            }
            if (!subjectOnly && (page < 1 || page > pageCount)) return kPdfNoSuchPage;
            continue;
        }
        if (!own || subjectOnly) continue;
        // The blank after /Page keeps the page tree's /Pages from matching.
        size_t pageAt = Find(body, "/Type /Page \r");
        if (pageAt == std::string_view::npos) continue;
        size_t image = Find(body, "\r/Im", pageAt);
        long long p = 0, imageNumber = 0;
        size_t end = 0;
        // The image's name carries the page number, and this number, not the object order, decides
        // which page it is.
        if (image == std::string_view::npos || !IntegerAt(body, image + 4, &p, &end) || p < 1 || p > pageCount) {
            return kPdfNotOurs;
        }
        if (p != page) continue;
        // The image number follows the name after one blank. The object after it must exist too,
        // since ReadImage takes the length from there.
        if (end >= body.size() || body[end] != ' ' || !IntegerAt(body, end + 1, &imageNumber) || imageNumber <= 0 ||
            imageNumber + 1 >= (long long)offsets_.size()) {
            return kPdfNotOurs;
        }
        size_t box = Find(body, "/MediaBox [");
        double numbers[4] = {};
        size_t at = box + 11;
        for (int i = 0; i < 4; ++i) {
            // The missing box is tested before the position is used, because the addition above
            // has then wrapped round.
            if (box == std::string_view::npos || !NumberAt(body, at, &numbers[i], &at)) return kPdfNotOurs;
        }
        // The third and fourth numbers serve as the page's width and height in points, by which
        // FillRecord divides.
        if (!(numbers[2] >= 0.1) || !(numbers[3] >= 0.01)) return kPdfNotOurs;
        ImageFacts facts;
        // The image goes into its own buffer, so the page's text in body remains valid.
        int32_t result = ReadImage(uint32_t(imageNumber), p, &facts);
        if (result < 0) return result;
        if (result > 0) continue;
        FillRecord(facts, numbers[2], numbers[3], pageCount, info);
        return 0;
    }
    // A page that the scan did not find gives the same code as a file without the creator mark.
    if (!own) return kPdfNotOurs;
    return subjectOnly ? 0 : kPdfNotOurs;
}

}  // namespace

// The file belongs to the reader object and is closed on every way out. The subject string is
// written only when a subject is found, so the caller's value otherwise stays.
int32_t ReadOwnPdf(const char* path, int32_t page, FaxPageInfo* info, std::string* subject) {
    UniqueFd file = OpenForReading(path);
    if (!file.Valid()) return kPdfOpenFailed;
    try {
        OwnPdf pdf(std::move(file));
        int32_t result = pdf.Open();
        return result != 0 ? result : pdf.Read(page, info, subject);
    } catch (const std::bad_alloc&) {
        return kPdfNoMemory;
    }
}

namespace {

// Every page's record, the file opened and its cross-references read once; page 1's result.
// A later page that cannot be read keeps a zero record.
int32_t ReadOwnPdfPages(const char* path, std::vector<FaxPageInfo>* pages) {
    UniqueFd file = OpenForReading(path);
    if (!file.Valid()) return kPdfOpenFailed;
    try {
        OwnPdf pdf(std::move(file));
        int32_t result = pdf.Open();
        pages->assign(1, FaxPageInfo{});
        // Page 1 is read first because its record carries the page count that sizes the list.
        if (result == 0) result = pdf.Read(1, &pages->front(), nullptr);
        if (result != 0) return result;
        pages->resize(size_t(std::max(pages->front().pageCount, 1)), FaxPageInfo{});
        // Each call scans again from object 1, but with the offsets already in memory. The results
        // are dropped on purpose, so one bad page does not lose the others.
        for (size_t page = 2; page <= pages->size(); ++page) pdf.Read(int32_t(page), &(*pages)[page - 1], nullptr);
        return 0;
    } catch (const std::bad_alloc&) {
        return kPdfNoMemory;
    }
}

}  // namespace
}  // namespace kxcore32::pdf

using namespace kxcore32;
using namespace kxcore32::pdf;

namespace {

// The count has one byte in the packed results, so 300 pages are reported as 255 and do not spill
// into the attribute.
uint32_t PageCountField(int32_t count) { return uint32_t(std::clamp(count, 0, 255)); }

}  // namespace

KX_EXPORT int32_t GetPdfPageInfo(const char* path, FaxPageInfo* info, int32_t page) {
    FaxPageInfo scratch{};
    // A caller who wants only the packed value may pass null.
    if (!info) info = &scratch;
    int32_t result = ReadOwnPdf(path, page, info, nullptr);
    if (result != 0) return result;
    // A length that does not fit 16 bits is reported as 0, not cut: 70000 would otherwise appear
    // as 4464. The record keeps the full number.
    uint32_t lines = info->lines >= 0 && info->lines <= 0xFFFF ? uint32_t(info->lines) : 0;
    return PACKED_FAX_INFO(lines, PageCountField(info->pageCount), info->attribute);
}

KX_EXPORT int32_t GetPdfInfo(const char* path, FaxPageInfo** records) {
    // Without a place for the records, the answer is page 1's packed value, which includes the
    // line count.
    if (!records) {
        FaxPageInfo scratch{};
        return GetPdfPageInfo(path, &scratch, 1);
    }
    std::vector<FaxPageInfo> pages;
    int32_t result = ReadOwnPdfPages(path, &pages);
    if (result != 0) return result;
    // The block passes to the caller, who has to free it. It holds one record a page, in page
    // order.
    auto* block = static_cast<FaxPageInfo*>(
        platform::LocalAlloc(platform::kLmemZeroInit, sizeof(FaxPageInfo) * pages.size()));
    if (!block) return FAX_ERR_NO_MEMORY;
    std::copy(pages.begin(), pages.end(), block);
    *records = block;
    // The low 16 bits stay zero, since a line count belongs to a single page: 3 pages with
    // attribute 0x41 give 0x41030000.
    return int32_t((PageCountField(int32_t(pages.size())) << 16) | (uint32_t(block[0].attribute & 0xFF) << 24));
}

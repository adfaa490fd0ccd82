// Tiff2Pdf: every page of a TIFF file as one page of a PDF file that shows the page's picture at
// its own size, written by the suite itself (the reader of this library recognises these files).
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/tiffpdf/pdf_page_images.h"
#include "kxcore32/tiffpdf/pdf_strings.h"
#include "kxcore32/tiffpdf/tiff_file.h"
#include "platform/codepage/codepage.h"

namespace kxcore32::pdf {
namespace {

constexpr size_t kMaxTextCharacters = 512;
// These numbers follow the order in which Convert writes the three objects, and the pages' objects
// start at the next number, 4. Changing that order means changing the numbers too.
constexpr uint32_t kCatalogObject = 1, kInfoObject = 2, kPageTreeObject = 3;

// A TIFF tag's text (Windows-1251 in the suite's own files) as a PDF text string, cut to 512
// characters; empty when the tag is absent.
std::string TagText(TIFF* tif, uint32_t tag) {
    // The text stays libtiff's and is not freed here. The result carries its own brackets, so
    // callers write it directly after the key.
    char* text = nullptr;
    if (!TIFFGetField(tif, tag, &text) || !text) return {};
    std::string utf8 = platform::Cp1251ToUtf8(text);
    return TextString(CutCharacters(utf8, kMaxTextCharacters));
}

// "D:" and 14 digits, from the DateTime tag ("YYYY:MM:DD HH:MM:SS") or the local time.
std::string DateText(TIFF* tif) {
    char* tag = nullptr;
    if (TIFFGetField(tif, TIFFTAG_DATETIME, &tag) && tag && std::strlen(tag) >= 19) {
        std::string date = "D:";
        // The positions skip the separators at 4, 7, 10, 13 and 16: "2024:03:05 14:07:09" becomes
        // "D:20240305140709". The separators themselves are not checked.
        static constexpr int kDigits[14] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
        for (int at : kDigits) date.push_back(tag[at]);
        // A damaged tag must not put other characters into the string.
        if (date.find_first_not_of("0123456789", 2) == std::string::npos) return date;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[96];
    std::snprintf(text, sizeof text, "D:%.4d%.2d%.2d%.2d%.2d%.2d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void WriteHeader(PdfConverter* c) {
    c->out.Printf("%%PDF-1.%u", c->minorVersion);
    // A comment line of bytes above 127 is the customary sign to other programs that the file
    // holds binary data.
    c->out.Write("\r%\xE2\xE3\xCF\xD3\r\n");
}

void WriteCatalog(PdfOutput& out) {
    out.BeginObject();
    out.Printf("<< \r/Type /Catalog \r/Pages %u 0 R \r>>\r", kPageTreeObject);
    out.EndObject();
}

// The information dictionary, with the texts of the page read last.
void WriteInfo(PdfConverter* c, const char* subject) {
    TIFF* tif = c->tif;
    // Tags are read from whichever TIFF page is selected, so this has to come before DateText and
    // TagText. It needs at least one page, and Convert returns early when the count is zero.
    SelectPdfPage(c, c->pages.back().image);
    PdfOutput& out = c->out;
    const std::string date = DateText(tif);
    out.BeginObject();
    out.Write("<< \r/CreationDate (" + date + ")\r/ModDate (" + date + ")");
    // The reader refuses files whose Creator or object layout differs from what is written here,
    // so a change to these texts has to be made in the reader as well.
    out.Write("\r/Producer ( )\r/Creator (MovraFax)\r");
    std::string author = TagText(tif, TIFFTAG_ARTIST);
    if (author.empty()) author = TagText(tif, TIFFTAG_COPYRIGHT);
    if (!author.empty()) out.Write("/Author " + author + "\r");
    std::string title = TagText(tif, TIFFTAG_DOCUMENTNAME);
    if (!title.empty()) out.Write("/Title " + title + "\r");
    // A null subject falls back to the ImageDescription tag, while an empty one leaves the
    // document with no Subject at all. The caller's text is UTF-8 already and skips the code page
    // conversion that tags go through.
    if (subject) {
        if (*subject) out.Write("/Subject " + TextString(CutCharacters(subject, kMaxTextCharacters)) + "\r");
    } else {
        std::string description = TagText(tif, TIFFTAG_IMAGEDESCRIPTION);
        if (!description.empty()) out.Write("/Subject " + description + "\r");
    }
    out.Write(">> \r");
    out.EndObject();
}

void WritePageTree(PdfConverter* c) {
    PdfOutput& out = c->out;
    out.BeginObject();
    out.Write("<< \r/Type /Pages \r/Kids [ ");
    // The page objects are not written yet, so their numbers are predicted by adding up Objects().
    // Convert adds up the same way: if the first page takes 5 objects, the pages are objects 4 and
    // 9.
    uint32_t object = kPageTreeObject + 1;
    for (size_t i = 0; i < c->pages.size(); ++i) {
        out.Printf("%u 0 R ", object);
        if ((i + 1) % 8 == 0) out.Write("\r");
        object += c->pages[i].Objects();
    }
    out.Printf("] \r/Count %zu \r>> \r", c->pages.size());
    out.EndObject();
}

void WritePageObject(PdfOutput& out, const PdfPageImage& image) {
    // TIFF orientations 5 to 8 swap rows and columns, so a picture of 612 by 792 points needs a
    // page of 792 by 612.
    const bool turned = image.orientation >= 5;
    const double w = turned ? image.heightPoints : image.widthPoints;
    const double h = turned ? image.widthPoints : image.heightPoints;
    out.BeginObject();
    out.Printf("<<\r/Type /Page \r/Parent %u 0 R \r", kPageTreeObject);
    out.Printf("/MediaBox [%.4f %.4f %.4f %.4f] \r", 0.0, 0.0, w, h);
    // A page's objects are consecutive: the page itself, its content stream at +1 and that
    // stream's length at +2.
    out.Printf("/Contents %u 0 R \r", image.pageObject + 1);
    out.Write("/Resources << \r/XObject <<\r");
    if (!image.tiled) {
        out.Printf("/Im%u %u 0 R ", image.pageIndex, image.ImageObject(0));
    } else {
        for (uint32_t t = 0; t < image.TileCount(); ++t) {
            // Names count tiles from 1 but ImageObject counts from 0. ContentLine builds the same
            // names, and a name that differs there would draw nothing.
            out.Printf("/Im%u_%u %u 0 R ", image.pageIndex, t + 1, image.ImageObject(t));
            if ((t + 1) % 4 == 0) out.Write("\r");
        }
    }
    out.Write(">>\r");
    if (image.transferCount) out.Printf("/ExtGState <</GS1 %u 0 R >> \r", image.TransferStateObject());
    out.Write("/ProcSet [ ");
    out.Write(image.PlainGrey() ? "/ImageB " : image.palette ? "/ImageC /ImageI " : "/ImageC ");
    out.Write("]\r>>\r>>\r");
    out.EndObject();
}

// Draws one image. q and Q keep its matrix from carrying over to the next tile's. Tile 0 means an
// untiled page: page 2 gives /Im2, and its third tile /Im2_3.
std::string ContentLine(const PdfPageImage& image, const std::array<double, 6>& m, uint32_t tile) {
    char text[256];
    const char* state = image.transferCount ? "/GS1 gs " : "";
    std::string name = std::to_string(image.pageIndex);
    if (tile) name += "_" + std::to_string(tile);
    std::snprintf(text, sizeof text, "q %s %.4f %.4f %.4f %.4f %.4f %.4f cm /Im%s Do Q\r", state, m[0], m[1], m[2], m[3],
                  m[4], m[5], name.c_str());
    return text;
}

void WriteContent(PdfOutput& out, const PdfPageImage& image) {
    std::string data;
    if (!image.tiled) {
        data = ContentLine(image, PageImageMatrix(image), 0);
    } else {
        for (uint32_t t = 0; t < image.TileCount(); ++t) data += ContentLine(image, TileImageMatrix(image, t), t + 1);
    }
    char dictionary[64];
    // The length is given as a reference to the object written straight after the stream, so that
    // object must stay next in order.
    std::snprintf(dictionary, sizeof dictionary, "/Length %u 0 R \r", image.pageObject + 2);
    out.WriteStreamObject(dictionary, data.data(), data.size());
    out.BeginObject();
    out.Printf("%zu\r", data.size());
    out.EndObject();
}

void WriteCrossReferences(PdfOutput& out) {
    const uint64_t table = out.Offset();
    // Entry 0 is the head of the free list and no real object, hence the count plus one.
    out.Printf("xref\r0 %u \r0000000000 65535 f\r\n", out.ObjectCount() + 1);
    // Each entry must be exactly 20 bytes, since PDF readers find entries by multiplying: 10
    // digits, a space, 5 digits, a space, the letter and CR LF.
    for (uint64_t offset : out.Offsets()) out.Printf("%.10llu 00000 n\r\n", static_cast<unsigned long long>(offset));
    out.Printf("trailer\r<<\r/Size %u\r/Root %u 0 R \r/Info %u 0 R \r>>\rstartxref\r", out.ObjectCount() + 1,
               kCatalogObject, kInfoObject);
    out.Printf("%llu\r%%%%EOF\r", static_cast<unsigned long long>(table));
}

int32_t Convert(PdfConverter* c, const char* subject) {
    // The pages are counted before anything is written because the page tree comes ahead of the
    // pages and has to name their objects.
    const uint32_t objects = CountPdfPages(c);
    if (objects == 0) return c->failure;
    c->out.ReserveObjects(objects);
    WriteHeader(c);
    WriteCatalog(c->out);
    WriteInfo(c, subject);
    WritePageTree(c);
    uint32_t pageObject = kPageTreeObject + 1;
    for (size_t i = 0; i < c->pages.size(); ++i) {
        PdfPageImage& image = c->pages[i].image;
        // Both fields must be set before the writers below run, as they build the names and object
        // references from them.
        image.pageIndex = uint32_t(i + 1);
        image.pageObject = pageObject;
        WritePageObject(c->out, image);
        WriteContent(c->out, image);
        if (!WritePdfImageObjects(c, image)) return c->failure;
        if (c->out.Failed()) return kTiff2PdfWriteFailed;
        pageObject += c->pages[i].Objects();
    }
    // A different count means the predicted numbers in the page tree no longer fit the objects
    // written, so the file is given up.
    if (c->out.ObjectCount() != objects) return kTiff2PdfPageRefused;
    WriteCrossReferences(c->out);
    return c->out.Failed() ? kTiff2PdfWriteFailed : 0;
}

}  // namespace
}  // namespace kxcore32::pdf

KX_EXPORT int32_t Tiff2Pdf(const char* outputPath, const char* inputPath, const char* subject, int32_t, int32_t) {
    using namespace kxcore32;
    using namespace kxcore32::pdf;
    std::unique_ptr<PdfConverter> converter(new (std::nothrow) PdfConverter);
    if (!converter) return -1;
    // Declared before the handle that is opened with its address, so it is destroyed after the
    // handle is closed.
    TiffMessages messages;
    TiffHandle tif = OpenTiffCached(inputPath, &messages);
    if (!tif) return -2;
    converter->tif = tif.get();
    int64_t inputSize = FileSize(TIFFFileno(tif.get()));
    converter->inputSize = inputSize > 0 ? uint64_t(inputSize) : 0;
    if (!converter->out.Create(outputPath, TIFFFileno(tif.get()))) return -3;
    int32_t result;
    // Building the strings can throw; exceptions become result codes here so that none of them
    // leaves the exported function.
    try {
        result = Convert(converter.get(), subject);
    } catch (const std::bad_alloc&) {
        result = kTiff2PdfNoMemory;
    } catch (...) {
        result = kTiff2PdfPageRefused;
    }
    // Finish runs only after a successful conversion, and its own failure also leads to Discard.
    if (result == 0 && !converter->out.Finish()) result = kTiff2PdfWriteFailed;
    if (result != 0) converter->out.Discard();
    return result;
}

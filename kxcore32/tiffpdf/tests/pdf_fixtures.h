// Fixtures for the PDF tests: TIFF pages written by libtiff at test time, and what poppler's and
// qpdf's tools say about the PDF files made from them.
#pragma once

#include <tiffio.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kxcore32/tiffpdf/tests/tiff_fixtures.h"

namespace kxcore32::testing {

// A page layout with the tags a test adds before the pixels are written.
struct PdfFixturePage {
    TiffPageLayout layout;
    std::function<void(TIFF*)> tags;
};

// A page of the given coding: a fax page (1728 wide, 204 x 196 dpi) for 1 bit, else a 200-pixel
// wide picture at 100 dpi.
inline TiffPageLayout PageOf(uint16_t compression, uint16_t bits, uint16_t samples, uint16_t photometric,
                           uint32_t height = 240) {
    TiffPageLayout s;
    s.compression = compression;
    s.bits = bits;
    s.samples = samples;
    s.photometric = photometric;
    s.height = height;
    if (bits > 1) {
        s.width = 200;
        s.x = s.y = 100;
        s.fillOrder = FILLORDER_MSB2LSB;
    }
    return s;
}

inline std::vector<TiffPixels> WriteFixture(const fs::path& path, const std::vector<PdfFixturePage>& pages) {
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    std::vector<TiffPixels> written;
    for (size_t i = 0; i < pages.size(); ++i) {
        written.push_back(PixelsFor(pages[i].layout, uint32_t(i + 1)));
        if (pages[i].tags) pages[i].tags(tif);
        WriteTiffPage(tif, pages[i].layout, written.back());
    }
    TIFFClose(tif);
    return written;
}

inline int Convert(const fs::path& pdf, const fs::path& tif, const char* subject = nullptr) {
    return Tiff2Pdf(pdf.c_str(), tif.c_str(), subject, 0, 0);
}

inline std::string ToolOutput(const std::string& command) {
    std::string out;
    RunTool(command, &out);
    return out;
}

inline bool QpdfAccepts(const fs::path& pdf, std::string* report = nullptr) {
    std::string out;
    int status = RunTool("qpdf --check " + Quote(pdf), &out);
    if (report) *report = out;
    return status == 0 && out.find("No syntax or stream encoding errors") != std::string::npos;
}

// A field of pdfinfo's report ("Pages", "Page size", "Subject").
inline std::string PdfInfoField(const fs::path& pdf, const std::string& field) {
    std::istringstream in(ToolOutput("pdfinfo -enc UTF-8 " + Quote(pdf)));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            size_t at = line.find_first_not_of(' ', field.size() + 1);
            return at == std::string::npos ? std::string() : line.substr(at);
        }
    }
    return {};
}

// One line of `pdfimages -list`.
struct ListedImage {
    int page = 0, width = 0, height = 0, components = 0, bpc = 0;
    std::string type, colour, encoding;
};

inline std::vector<ListedImage> ListImages(const fs::path& pdf) {
    std::istringstream in(ToolOutput("pdfimages -list " + Quote(pdf)));
    std::vector<ListedImage> images;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ListedImage image;
        int num = 0;
        if (!(fields >> image.page >> num >> image.type >> image.width >> image.height >> image.colour >>
              image.components >> image.bpc >> image.encoding)) {
            continue;
        }
        images.push_back(image);
    }
    return images;
}

// A rendered page: 1 (grey) or 3 (RGB) bytes a pixel, rows top-down.
struct Rendered {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> bytes;
    const uint8_t* Pixel(int x, int y) const { return bytes.data() + (size_t(y) * width + x) * channels; }
};

inline Rendered ReadPnm(const fs::path& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    Rendered r;
    std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream in(head);
    std::string magic;
    int maxValue = 0;
    in >> magic >> r.width >> r.height >> maxValue;
    if ((magic != "P5" && magic != "P6") || maxValue != 255) return {};
    r.channels = magic == "P5" ? 1 : 3;
    size_t at = size_t(in.tellg()) + 1;
    r.bytes.assign(bytes.begin() + ptrdiff_t(at), bytes.end());
    r.bytes.resize(size_t(r.width) * r.height * r.channels);
    return r;
}

// Page `page` rendered by pdftoppm at four times the page's resolution, without anti-aliasing:
// poppler draws an image scaled by four or more without interpolation, so the centre of each
// 4 x 4 block is the image's own pixel.
constexpr int kRenderScale = 4;

inline Rendered RenderPage(const fs::path& pdf, int page, double xDpi, double yDpi, bool colour) {
    fs::path base = pdf.parent_path() / ("render-" + std::to_string(page));
    std::ostringstream command;
    command << "pdftoppm -f " << page << " -l " << page << " -singlefile -aa no -aaVector no -rx "
            << xDpi * kRenderScale << " -ry " << yDpi * kRenderScale << (colour ? "" : " -gray") << " " << Quote(pdf)
            << " " << Quote(base);
    RunTool(command.str());
    return ReadPnm(base.string() + (colour ? ".ppm" : ".pgm"));
}

// The grey (or RGB) value libtiff's decode of a page shows at x, y: bilevel and grey pages by
// their photometric, palette pages through their colour map's high bytes.
struct Reference {
    TiffPixels pixels;
    uint16_t bits = 1, samples = 1, photometric = 0;
    std::vector<uint8_t> palette;  // 3 bytes an entry
    uint8_t Sample(uint32_t x, uint32_t y, int channel) const {
        const uint8_t* row = pixels.Row(y);
        if (bits == 1) {
            bool one = (row[x >> 3] >> (7 - (x & 7))) & 1;
            bool white = photometric == PHOTOMETRIC_MINISWHITE ? !one : one;
            return white ? 255 : 0;
        }
        if (photometric == PHOTOMETRIC_PALETTE) return palette[size_t(row[x]) * 3 + size_t(channel)];
        uint8_t v = row[size_t(x) * samples + size_t(samples == 1 ? 0 : channel)];
        return photometric == PHOTOMETRIC_MINISWHITE ? uint8_t(255 - v) : v;
    }
};

// How far a render is from the reference: the largest and the mean difference of a sample.
struct Difference {
    int largest = 0;
    double mean = 0;
    bool sizeMatches = false;
};

inline Difference Compare(const Rendered& rendered, const Reference& reference) {
    Difference d;
    const int width = int(reference.pixels.width), height = int(reference.pixels.height);
    // The page's size in device pixels may round up by one.
    d.sizeMatches = rendered.width >= width * kRenderScale && rendered.width <= width * kRenderScale + 1 &&
                    rendered.height >= height * kRenderScale && rendered.height <= height * kRenderScale + 1;
    if (!d.sizeMatches) return d;
    double total = 0;
    size_t count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = rendered.Pixel(x * kRenderScale + kRenderScale / 2, y * kRenderScale + kRenderScale / 2);
            for (int c = 0; c < rendered.channels; ++c) {
                int diff = std::abs(int(pixel[c]) - int(reference.Sample(uint32_t(x), uint32_t(y), c)));
                d.largest = std::max(d.largest, diff);
                total += diff;
                ++count;
            }
        }
    }
    d.mean = count ? total / double(count) : 0;
    return d;
}

// The whole PDF file as text, for the layout checks.
inline std::string PdfText(const fs::path& pdf) {
    std::vector<uint8_t> bytes = ReadFile(pdf);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kxcore32::testing

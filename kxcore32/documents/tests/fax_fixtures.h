// Fixtures for the fax document tests, made at test time: raster pages, their T.4 code, the
// suite's document layouts, and the reference tools (netpbm, libtiff's tools) run on them.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kxcore32/documents/fax_doc_header.h"
#include "kxcore32/documents/fax_tiff_header.h"
#include "kxcore32/kxcore32.h"

namespace kxcore32::testing {

namespace fs = std::filesystem;

constexpr int kWidth = 1728;
constexpr int kRowBytes = 216;

// A 1728-pixel page: rows of 216 bytes, leftmost pixel in the top bit, 1 = black (as PBM keeps it).
struct Raster {
    int rows = 0;
    std::vector<uint8_t> bits;
    uint8_t* Row(int r) { return bits.data() + size_t(r) * kRowBytes; }
    const uint8_t* Row(int r) const { return bits.data() + size_t(r) * kRowBytes; }
    bool Pixel(int r, int x) const { return (Row(r)[x >> 3] >> (7 - (x & 7))) & 1; }
    void Set(int r, int x) { Row(r)[x >> 3] |= uint8_t(0x80 >> (x & 7)); }
    bool operator==(const Raster& other) const { return rows == other.rows && bits == other.bits; }
};

inline Raster BlankRaster(int rows) {
    Raster r;
    r.rows = rows;
    r.bits.assign(size_t(rows) * kRowBytes, 0);
    return r;
}

// Rows that look like typed text: lines of letter-sized blobs with word gaps and margins.
inline Raster TextRaster(int rows, uint32_t seed = 7) {
    Raster r = BlankRaster(rows);
    std::mt19937 rng(seed);
    const int glyphW = 14, glyphH = 22, lineStep = 38, left = 120, right = kWidth - 120;
    for (int top = 150; top + glyphH < rows - 150; top += lineStep) {
        int x = left;
        while (x + glyphW < right) {
            int word = 2 + int(rng() % 9);
            for (int g = 0; g < word && x + glyphW < right; ++g, x += glyphW + 3) {
                uint32_t shape = rng();
                for (int gy = 0; gy < glyphH; ++gy) {
                    for (int gx = 0; gx < glyphW; ++gx) {
                        // Strokes: a few vertical and horizontal bars per glyph, 2-3 pixels thick.
                        bool vertical = (shape >> (gx / 3)) & 1 && (gx % 3) != 2;
                        bool horizontal = (shape >> (8 + gy / 4)) & 1 && (gy % 4) < 2;
                        if ((vertical && gy > 2) || (horizontal && gx > 1 && gx < glyphW - 2)) {
                            r.Set(top + gy, x + gx);
                        }
                    }
                }
            }
            x += 18;
        }
    }
    return r;
}

inline Raster RandomRaster(int rows, uint32_t seed, int blackPercent = 50) {
    Raster r = BlankRaster(rows);
    std::mt19937 rng(seed);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (int(rng() % 100) < blackPercent) r.Set(y, x);
        }
    }
    return r;
}

// Every pixel toggles: the longest code a line can have.
inline Raster AlternatingRaster(int rows, bool startBlack) {
    Raster r = BlankRaster(rows);
    for (int y = 0; y < rows; ++y) std::memset(r.Row(y), startBlack ? 0xAA : 0x55, kRowBytes);
    return r;
}

// EOL, every row coded by cod1, and the return-to-control sequence (six EOLs).
inline std::vector<uint8_t> CodePage(const Raster& raster, bool leadingEol = true, int minBits = 0) {
    std::vector<uint8_t> out;
    if (leadingEol) out = {0x00, 0x80};
    uint8_t line[1024];
    for (int y = 0; y < raster.rows; ++y) {
        uint8_t* end = cod1(raster.Row(y), kRowBytes, line, minBits);
        out.insert(out.end(), line, end);
    }
    for (int i = 0; i < 6; ++i) out.insert(out.end(), {0x00, 0x80});
    return out;
}

inline void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

template <typename T>
void Append(std::vector<uint8_t>& out, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

struct KxfPage {
    std::vector<uint8_t> data;
    int16_t lines = 0;
};

// A .kxf document: the header, then the pages one after another from 768.
inline std::vector<uint8_t> MakeKxf(const std::vector<KxfPage>& pages, bool fine = true,
                                    bool lineTable = true, const char* description = "") {
    FaxDocHeader header{};
    std::memcpy(header.magic, FAX_DOC_MAGIC, sizeof FAX_DOC_MAGIC);
    std::memcpy(header.description, description, std::min(std::strlen(description), sizeof header.description));
    header.lineTableMarker = lineTable ? FAX_DOC_LINE_TABLE_MARKER : 0;
    header.pageCount = uint8_t(pages.size());
    header.resolution = fine ? 1 : 0;
    uint32_t offset = sizeof header;
    for (size_t i = 0; i < pages.size(); ++i) {
        header.pageOffsets[i] = offset;
        header.lineCounts[i] = pages[i].lines;
        offset += uint32_t(pages[i].data.size());
    }
    header.pageOffsets[pages.size()] = offset;
    std::vector<uint8_t> out;
    Append(out, header);
    for (const KxfPage& page : pages) out.insert(out.end(), page.data.begin(), page.data.end());
    return out;
}

struct TiffPage {
    std::vector<uint8_t> data;
    uint32_t lines = 0;
    bool fine = true;
};

// A TIFF-kind document as the engine's receiver writes it: the file header, then for every page
// its 214-byte block directly followed by its data. `withPageNumbers` false leaves tag 297 out
// (its entry becomes a harmless private tag).
inline std::vector<uint8_t> MakeFaxTiff(const std::vector<TiffPage>& pages, bool withPageNumbers = true,
                                        uint16_t pageTotal = 0xFFFF) {
    std::vector<uint8_t> out;
    uint32_t blockAt = FAX_TIFF_FIRST_IFD;
    std::vector<FaxTiffPageBlock> blocks;
    for (size_t i = 0; i < pages.size(); ++i) {
        FaxTiffPageValues v;
        v.lines = pages[i].lines;
        v.stripBytes = uint32_t(pages[i].data.size());
        v.fine = pages[i].fine;
        v.pageIndex = uint16_t(i);
        v.pageTotal = pageTotal == 0xFFFF ? uint16_t(pages.size()) : pageTotal;
        uint32_t next = blockAt + FAX_TIFF_PAGE_BLOCK_BYTES + v.stripBytes;
        v.nextIfd = i + 1 < pages.size() ? next : 0;
        FaxTiffPageBlock block = MakeFaxTiffPageBlock(blockAt, v);
        if (!withPageNumbers) block.entries[kFaxTiffPageNumber].tag = 65000;
        blocks.push_back(block);
        blockAt = next;
    }
    FaxTiffHeader header = MakeFaxTiffHeader(FaxTiffPageValues{});
    header.firstPage = blocks.empty() ? header.firstPage : blocks[0];
    std::vector<uint8_t> head(sizeof header);
    std::memcpy(head.data(), &header, sizeof header);
    out.insert(out.end(), head.begin(), head.begin() + FAX_TIFF_FIRST_IFD);
    for (size_t i = 0; i < pages.size(); ++i) {
        Append(out, blocks[i]);
        out.insert(out.end(), pages[i].data.begin(), pages[i].data.end());
    }
    return out;
}

// A private folder for one test, removed with it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kxcore32-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs a shell command line of the test (reference tools on fixture files); its output and exit.
inline int RunTool(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

inline void WritePbm(const fs::path& path, const Raster& raster) {
    std::string head = "P4\n" + std::to_string(kWidth) + " " + std::to_string(raster.rows) + "\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), raster.bits.begin(), raster.bits.end());
    WriteFile(path, bytes);
}

// A raw PBM (P4) of any width, as netpbm writes it; `width` receives its width.
inline Raster ReadPbm(const fs::path& path, int* width = nullptr) {
    std::vector<uint8_t> bytes = ReadFile(path);
    Raster raster;
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string magic;
    int w = 0, h = 0;
    in >> magic;
    auto skipComments = [&] {
        while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
    };
    skipComments();
    in >> w;
    skipComments();
    in >> h;
    in.get();
    if (magic != "P4" || w <= 0 || h <= 0) return raster;
    if (width) *width = w;
    size_t at = size_t(in.tellg());
    int stride = (w + 7) / 8;
    raster = BlankRaster(h);
    for (int y = 0; y < h; ++y) {
        if (at + size_t(stride) * (y + 1) > bytes.size()) break;
        std::memcpy(raster.Row(y), bytes.data() + at + size_t(stride) * y, size_t(std::min(stride, kRowBytes)));
    }
    return raster;
}

}  // namespace kxcore32::testing

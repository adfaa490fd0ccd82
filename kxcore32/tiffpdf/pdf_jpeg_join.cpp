// The strips of a JPEG page as one JPEG stream: PDF's DCT filter takes a single stream, and the
// strips of a TIFF page are consecutive restart intervals of one picture.
#include <stddef.h>

#include <algorithm>

#include "kxcore32/tiffpdf/pdf_page_images.h"

namespace kxcore32::pdf {
namespace {

enum : uint8_t {
    kSof0 = 0xC0, kSof1 = 0xC1, kSof3 = 0xC3, kDht = 0xC4, kSof9 = 0xC9, kSof10 = 0xCA,
    kRst0 = 0xD0, kRst7 = 0xD7, kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDqt = 0xDB, kDri = 0xDD,
    kTem = 0x01,
};

bool IsCopiedFrame(uint8_t marker) {
    return marker == kSof0 || marker == kSof1 || marker == kSof3 || marker == kSof9 || marker == kSof10;
}

void Append(std::vector<uint8_t>* out, const uint8_t* from, size_t count) {
    out->insert(out->end(), from, from + count);
}

// The frame header with the page's height, followed by a restart interval of one strip's MCUs;
// false for a frame too short for its components or an interval over 16 bits.
bool AppendFrame(std::vector<uint8_t>* out, const uint8_t* segment, size_t size, uint32_t pageLength) {
    if (size < 10) return false;
    const uint32_t height = (uint32_t(segment[5]) << 8) | segment[6];
    const uint32_t width = (uint32_t(segment[7]) << 8) | segment[8];
    const size_t components = segment[9];
    if (components == 0 || size < 10 + 3 * components) return false;
    uint32_t hmax = 1, vmax = 1;
    for (size_t i = 0; i < components; ++i) {
        uint8_t sampling = segment[10 + 3 * i + 1];
        hmax = std::max<uint32_t>(hmax, sampling >> 4);
        vmax = std::max<uint32_t>(vmax, sampling & 0x0F);
    }
    const uint64_t interval = uint64_t((height + 8 * vmax - 1) / (8 * vmax)) * ((width + 8 * hmax - 1) / (8 * hmax));
    if (interval == 0 || interval > 0xFFFF || pageLength > 0xFFFF) return false;
    size_t at = out->size();
    Append(out, segment, size);
    (*out)[at + 5] = uint8_t(pageLength >> 8);
    (*out)[at + 6] = uint8_t(pageLength);
    const uint8_t dri[6] = {0xFF, kDri, 0x00, 0x04, uint8_t(interval >> 8), uint8_t(interval)};
    Append(out, dri, sizeof dri);
    return true;
}

}  // namespace

std::vector<uint8_t> JoinJpegStrips(const std::vector<uint8_t>& tables,
                                    const std::vector<std::vector<uint8_t>>& strips, uint32_t pageLength) {
    std::vector<uint8_t> out;
    size_t total = tables.size() + 8;
    for (const auto& strip : strips) total += strip.size();
    out.reserve(total);
    if (tables.size() > 4) Append(&out, tables.data(), tables.size() - 2);
    for (size_t index = 0; index < strips.size(); ++index) {
        const std::vector<uint8_t>& strip = strips[index];
        const bool first = index == 0;
        size_t at = 0;
        bool scan = false, frame = !first;
        while (!scan) {
            while (at < strip.size() && strip[at] == 0xFF && at + 1 < strip.size() && strip[at + 1] == 0xFF) ++at;
            if (at + 2 > strip.size() || strip[at] != 0xFF) return {};
            const uint8_t marker = strip[at + 1];
            if (marker == kSoi) {
                if (out.empty()) Append(&out, strip.data() + at, 2);
                at += 2;
                continue;
            }
            if ((marker >= kRst0 && marker <= kRst7) || marker == kTem) {
                at += 2;
                continue;
            }
            if (marker == kEoi || at + 4 > strip.size()) return {};
            const size_t size = 2 + ((size_t(strip[at + 2]) << 8) | strip[at + 3]);
            if (size < 4 || at + size > strip.size()) return {};
            const uint8_t* segment = strip.data() + at;
            if (marker == kDqt || marker == kDht) {
                if (first) Append(&out, segment, size);
            } else if (IsCopiedFrame(marker)) {
                if (first) {
                    if (!AppendFrame(&out, segment, size, pageLength)) return {};
                    frame = true;
                }
            } else if (marker == kSos) {
                // Progressive and arithmetic frames have no place in the joined stream.
                if (!frame) return {};
                if (first) {
                    Append(&out, segment, size);
                } else {
                    const uint8_t restart[2] = {0xFF, uint8_t(kRst0 + (index - 1) % 8)};
                    Append(&out, restart, 2);
                }
                scan = true;
            }
            at += size;
        }
        // The scan runs to the strip's end marker.
        if (strip.size() < at + 2) return {};
        Append(&out, strip.data() + at, strip.size() - 2 - at);
    }
    if (out.empty()) return {};
    out.push_back(0xFF);
    out.push_back(kEoi);
    return out;
}

}  // namespace kxcore32::pdf

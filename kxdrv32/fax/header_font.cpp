#include "kxdrv32/fax/header_font.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "kxcore32/kxcore32.h"

namespace fax {
namespace {

constexpr int kFontIndexBytes = 1032;
constexpr int kBlankGlyphRow = 5968;  // where the blank row is read for rows a glyph does not store
constexpr size_t kMinFontBytes = 2064, kMaxFontBytes = 6128;

std::atomic<const HeaderFont*> gFont{nullptr};
std::once_flag gFontLoad;

using FindResourceFunction = const uint8_t*(const char* name, uint32_t* size);

// kxcore32's lookup of its compiled-in data resources, found in the module that holds the
// library's exports; null when this build of the library has none.
FindResourceFunction* ResourceLookup() {
    Dl_info module{};
    if (!dladdr(reinterpret_cast<void*>(&GetFaxInfo), &module) || !module.dli_fname) return nullptr;
    void* library = dlopen(module.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return nullptr;
    auto* lookup = reinterpret_cast<FindResourceFunction*>(dlsym(library, "FindImgDataResource"));
    dlclose(library);  // the library stays loaded: the engine links it
    return lookup;
}

}  // namespace

uint8_t HeaderFont::Byte(uint8_t c, int row, int k) const {
    const int b = row * rowBytes;
    const int first = index[520 + c], end = index[776 + c];
    const int offset = index[8 + 2 * c] | (index[9 + 2 * c] << 8);
    if (b < first || b >= end) return glyphs[size_t(kBlankGlyphRow + k)];
    const size_t at = size_t(offset + b - first + k);
    return at < glyphs.size() ? glyphs[at] : 0;
}

int ParseHeaderFont(std::span<const uint8_t> resource, HeaderFont& font) {
    if (resource.size() < kMinFontBytes || resource.size() > kMaxFontBytes) return -1;
    if (resource[0] != 'K' || resource[1] != 'X') return -1;
    const int width = resource[2] | (resource[3] << 8);
    const int height = resource[4] | (resource[5] << 8);
    if (width <= 0 || width > 64 || height <= 0 || height > 64) return -1;
    font.width = width;
    font.height = height;
    font.rowBytes = (width + 7) / 8;
    std::memcpy(font.index, resource.data(), kFontIndexBytes);
    font.glyphs.assign(std::max(resource.size() - kFontIndexBytes, size_t(kBlankGlyphRow + font.rowBytes)), 0);
    std::copy(resource.begin() + kFontIndexBytes, resource.end(), font.glyphs.begin());
    std::fill_n(font.glyphs.begin() + kBlankGlyphRow, font.rowBytes, uint8_t{0});
    return 0;
}

int LoadHeaderFont() {
    FindResourceFunction* lookup = ResourceLookup();
    if (!lookup) return -1;
    uint32_t size = 0;
    const uint8_t* resource = lookup("FONT_R", &size);
    HeaderFont font;
    if (!resource || ParseHeaderFont(std::span<const uint8_t>(resource, size), font) != 0) return -1;
    InstallHeaderFont(font);
    return 0;
}

void InstallHeaderFont(const HeaderFont& font) {
    // The font stays for the process: rendering threads may still hold the one it replaces.
    gFont = new HeaderFont(font);
}

const HeaderFont* EngineHeaderFont() {
    if (const HeaderFont* font = gFont.load()) return font;
    std::call_once(gFontLoad, [] { LoadHeaderFont(); });
    return gFont.load();
}

}  // namespace fax

// Converts one TIFF file to PDF with the library's writer, for whole-process comparisons with
// other converters: tiff2pdf_driver OUTPUT.pdf INPUT.tif [SUBJECT]
#include <cstdio>

#include "kxcore32/kxcore32.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.pdf INPUT.tif [SUBJECT]\n", argv[0]);
        return 2;
    }
    int32_t result = Tiff2Pdf(argv[1], argv[2], argc > 3 ? argv[3] : nullptr, 0, 0);
    if (result != 0) std::fprintf(stderr, "Tiff2Pdf: %d\n", int(result));
    return result == 0 ? 0 : 1;
}

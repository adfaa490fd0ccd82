#include "kxdrv32/fax/sent_header_line.h"

namespace fax {

int RenderHeaderLine(FaxPages& pages, int page) {
    (void)page;
    pages.codedHeaderBytes = 0;
    return 0;
}

}  // namespace fax

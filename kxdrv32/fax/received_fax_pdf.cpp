/*
 * Turns the received TIFF into a PDF beside it and moves the session's paths over to the new file,
 * and logs what TIFF, JPEG and PDF operations report. The paths change after the PDF is written,
 * so a failed conversion leaves them on the TIFF. Exceptions are caught at the public function and
 * become a return code.
 */
#include "kxdrv32/fax/received_fax_pdf.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/fax/received_fax_writer.h"

namespace fax {
namespace {

// The received path with ".pdf" for its extension; a name a file already has gets a number, so
// an earlier message is never written over.
std::string PdfPathFor(const std::string& tiff) {
    // The extension is cut off together with its dot, since \".pdf\" brings its own.
    const std::string extension = LowerExtension(tiff);
    const std::string pdf = tiff.substr(0, tiff.size() - extension.size()) + ".pdf";
    std::error_code error;
    std::string chosen = pdf;
    // Numbers are put on the plain name each time, so they do not pile up: with \"a.pdf\" and \"a
    // (2).pdf\" taken, the result is \"a (3).pdf\".
    for (int n = 2; n < 1000 && std::filesystem::exists(chosen, error); ++n) chosen = NumberedName(pdf, n);
    return chosen;
}

// The TIFF is kept while the reception is still to be printed from it.
bool KeptForPrinting(const FaxPages& pages) {
    const PageSettings& s = pages.settings;
    // Which print setting counts depends on how the call was answered; without quickPrint neither
    // keeps the TIFF.
    const int32_t printOnReception = pages.callAnsweredAutomatically ? s.autoRecPrint : s.manRecPrint;
    return printOnReception != 0 && s.quickPrint != 0;
}

int Convert(FaxPages& pages) {
    PageLog(pages, "Conversion to pdf");
    const std::string tiff = pages.receivedPath;
    const std::string pdf = PdfPathFor(tiff);
    char subject[64];
    std::snprintf(subject, sizeof subject, "From fax: %s", pages.link.session.RemoteId);
    const int32_t r = Tiff2Pdf(pdf.c_str(), tiff.c_str(), subject, 0, 0);
    if (r < 0) {
        PageLog(pages, "Conversion to pdf error %d", int(r));
        return r;
    }
    if (!KeptForPrinting(pages)) {
        PageLog(pages, "Deleting source tif");
        std::error_code error;
        // remove() gives false without an error when the file was already gone, so only a real
        // failure is logged. Either way the PDF becomes the message file.
        if (!std::filesystem::remove(tiff, error) && error) {
            PageLog(pages, "The source tif stays: %s", error.message().c_str());
        }
    }
    pages.receivedPath = pdf;
    pages.currentSource = pdf;
    return 1;
}

}  // namespace

int ConvertReceivedFaxToPdf(FaxPages& pages) {
    if (!pages.settings.convert2Pdf || pages.receivedPath.empty()) return 0;
    try {
        return Convert(pages);
    } catch (...) {
        ReportTiffException(pages, std::current_exception());
        PageLog(pages, "Conversion to pdf error");
        return kPdfConversionException;
    }
}

int ReportTiffException(FaxPages& pages, const std::exception_ptr& exception) {
    try {
        // Rethrowing lets the handlers below sort the exception by type; a null pointer gets the
        // plain message instead.
        if (exception) std::rethrow_exception(exception);
        PageLog(pages, "TiffJpeg Exception");
    } catch (const std::bad_alloc&) {
        PageLog(pages, "TiffJpeg Exception: out of memory");
    } catch (const std::exception& e) {
        PageLog(pages, "TiffJpeg Exception: %s", e.what());
    } catch (...) {
        PageLog(pages, "TiffJpeg Exception: unknown");
    }
    return 1;
}

void ReportTiffError(FaxPages& pages, const char* errorText) {
    if (errorText && *errorText) PageLog(pages, "* TIFFJPEG Error: %s", errorText);
}

}  // namespace fax

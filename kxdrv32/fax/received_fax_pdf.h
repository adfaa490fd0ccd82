// A received fax turned into a PDF document that becomes the message file of the session, and
// the reports every TIFF, JPEG and PDF operation of the engine makes when one fails.
#pragma once

#include <exception>

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

constexpr int kPdfConversionException = -59;

// With Convert2PDF on: writes "<received name>.pdf" from the received TIFF, titled with the
// remote's identification, and makes it the received path. The TIFF is deleted unless it is still
// to be printed. 0 when the conversion is off, 1 when the PDF became the message file, the PDF
// writer's negative result (or kPdfConversionException) when it failed: the TIFF then stays the
// message file.
int ConvertReceivedFaxToPdf(FaxPages& pages);

// Logs an exception out of a TIFF, JPEG or PDF operation. 1.
int ReportTiffException(FaxPages& pages, const std::exception_ptr& exception);

// Logs the error text a TIFF, JPEG or PDF operation left; nothing without one.
void ReportTiffError(FaxPages& pages, const char* errorText);

}  // namespace fax

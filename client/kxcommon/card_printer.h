// The printers of the report card, through CUPS: the sheet a printer prints on, and the job.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/kxcommon/card_pdf.h"

namespace kx {

// The printer's default sheet, printable area and resolution as CUPS reports them; A4 at 600 dots
// per inch where it reports nothing.
TCardPage CupsCardPage(const std::string& printer);

// Prints the PDF file as a job with an empty title; false with `error` set when CUPS refuses it.
bool CupsPrintFile(const std::string& printer, const std::string& file, std::string* error);

}  // namespace kx

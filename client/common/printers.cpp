#include "client/common/printers.h"

#include <cups/cups.h>

#include "client/common/paths.h"
#include "client/common/product_names.h"

namespace kx {

namespace {

template <typename F>
void EachPrinter(F visit) {
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) visit(dests[i]);
  cupsFreeDests(count, dests);
}

}  // namespace

void ListPrinters(std::vector<std::string>& list) {
  EachPrinter([&](const cups_dest_t& dest) {
    list.push_back(dest.instance ? std::string(dest.name) + "/" + dest.instance : std::string(dest.name));
  });
}

void ListPrinterPorts(std::vector<std::string>& list) {
  EachPrinter([&](const cups_dest_t& dest) {
    if (const char* device = cupsGetOption("device-uri", dest.num_options, dest.options)) list.push_back(device);
  });
}

bool GetDefaultPrinterName(std::string& name) {
  const char* printer = cupsGetDefault2(CUPS_HTTP_DEFAULT);
  if (!printer || !*printer) return false;
  name = printer;
  return true;
}

std::optional<std::string> ChoosePrinterNamed(const std::vector<std::string>& printers, const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (const std::string& printer : printers)
    if (printer == name) return printer;
  for (const std::string& printer : printers)
    if (printer.starts_with(name)) return printer;
  return std::nullopt;
}

bool FaxPrinterInstalled() {
  const std::string queue(kFaxPrinterQueue);
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  cupsFreeDests(dest ? 1 : 0, dest);
  return dest != nullptr;
}

int PrintToFaxPrinter(const std::string& file, std::string* error) {
  const std::string queue(kFaxPrinterQueue);
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), file.c_str(), ExtractFileName(file).c_str(), 0,
                                 nullptr);
  if (job <= 0 && error) *error = cupsLastErrorString();
  return job;
}

}  // namespace kx

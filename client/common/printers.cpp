#include "client/common/printers.h"

#include <cups/cups.h>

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

}  // namespace kx

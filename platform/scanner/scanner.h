// Scanners through SANE: the devices, one opened device with the few options a fax scan sets
// (resolution, pixel kind, document feeder), and the pages it delivers. Every call of one opened
// device is made from one thread; only Cancel may come from another.
#pragma once

#include <stdint.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct ScannerDevice {
  std::string name;  // the device name SANE opens it by ("backend:device")
  std::string vendor;
  std::string model;
  std::string type;
};

// The devices SANE finds now; empty when there are none or SANE cannot start.
std::vector<ScannerDevice> ListScanners();

// What a device offers for its resolution: a range (its bounds and step), a list of values, or
// nothing. Values are dots per inch, fractional where the device's values are.
struct ScanResolutionOffer {
  enum Kind { kNone, kRange, kList } kind = kNone;
  double minimum = 0, maximum = 0, step = 0;
  std::vector<double> values;
  double current = 0;
};

// Pixel kinds a fax scan asks for.
enum class ScanPixelKind { kBlackWhite, kGrey, kColour };

// One delivered page, rows top-down without padding. 1 bit: a set bit is black; 8 bits: grey
// levels from 0 black to 255 white; 24 bits: red, green and blue bytes.
struct ScannedImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t xResolution = 0;  // 0 when the device does not say
  int32_t yResolution = 0;
  std::vector<uint8_t> rows;
  int32_t RowBytes() const { return (width * bitsPerPixel + 7) / 8; }
};

enum class ScanStatus {
  kPage,         // a page was delivered
  kNoDocuments,  // the feeder is empty
  kCancelled,
  kFailed,       // the device failed; the error says how
};

class Scanner {
 public:
  // The device opened, or null with `error` filled.
  static std::unique_ptr<Scanner> Open(const std::string& deviceName, std::string* error);
  ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  ScanResolutionOffer Resolution() const;
  // Each setter: true when the device took the value (a device without the option takes none).
  bool SetResolution(int32_t dpi);
  bool SetPixelKind(ScanPixelKind kind);
  // The feeder on: the "source" value that names a document feeder; off: the first other one.
  bool SetFeeder(bool on);
  bool HasFeeder() const;

  // Scans one page into `image`.
  ScanStatus ReadPage(ScannedImage* image, std::string* error);
  // Stops a ReadPage under way (from any thread); the next ReadPage starts afresh.
  void Cancel();

 private:
  explicit Scanner(void* handle);
  int OptionIndex(const char* name) const;
  bool SetString(const char* name, const std::string& value);
  bool SetNumber(const char* name, double value);
  double Number(int index) const;
  ScanStatus Fail(int status, std::string* error);

  void* handle_;
  std::atomic<bool> cancelled_{false};
  std::mutex cancelLock_;
};

}  // namespace platform

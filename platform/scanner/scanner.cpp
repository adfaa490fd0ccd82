/*
 * Drives scanners through SANE: lists devices, sets resolution, colour mode and paper source, and
 * reads pages into packed images. Each open Scanner holds one count on the shared SANE library,
 * taken in Open and given back by the destructor. Settings are found by option name at each call,
 * because changing one option can switch others on or off. ReadPage collects the frames of one
 * page, and Cancel can stop it through a flag and sane_cancel.
 */
#include "platform/scanner/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// SANE is started once for every user in the process and ended with the last one.
std::mutex saneLock;
// Guarded by saneLock; SANE is running exactly while this is above 0.
int saneUsers = 0;

// A failed start leaves the count at 0, so the next caller tries again. Each success must be
// matched by one ReleaseSane.
bool AcquireSane() {
  std::lock_guard<std::mutex> guard(saneLock);
  if (saneUsers == 0) {
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return false;
  }
  ++saneUsers;
  return true;
}

void ReleaseSane() {
  std::lock_guard<std::mutex> guard(saneLock);
  if (--saneUsers == 0) sane_exit();
}

// Looks for the words in any case: "ADF Duplex" and "Automatic Document Feeder" match, "Flatbed"
// does not.
bool IsFeederSource(std::string_view value) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("adf") != std::string::npos || lower.find("feeder") != std::string::npos;
}

// Fixed-point words carry 16 fraction bits: 19660800 is 300.0. Integer words are taken as they
// are.
double WordValue(SANE_Value_Type type, SANE_Word word) {
  return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : word;
}

}  // namespace

std::vector<ScannerDevice> ListScanners() {
  std::vector<ScannerDevice> devices;
  if (!AcquireSane()) return devices;
  const SANE_Device** list = nullptr;
  {
    // SANE owns the list and may replace it at the next query, so the texts are copied under the
    // lock. AcquireSane and ReleaseSane take the same non-recursive lock, so both calls must stay
    // outside this block.
    std::lock_guard<std::mutex> guard(saneLock);
    if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list)
      for (int i = 0; list[i]; ++i)
        devices.push_back({list[i]->name ? list[i]->name : "", list[i]->vendor ? list[i]->vendor : "",
                           list[i]->model ? list[i]->model : "", list[i]->type ? list[i]->type : ""});
  }
  ReleaseSane();
  return devices;
}

// Gives null with the reason in `error` on failure. A failed sane_open returns the count taken
// just before; on success the Scanner keeps it.
std::unique_ptr<Scanner> Scanner::Open(const std::string& deviceName, std::string* error) {
  if (!AcquireSane()) {
    if (error) *error = "SANE cannot start";
    return nullptr;
  }
  SANE_Handle handle = nullptr;
  const SANE_Status status = sane_open(deviceName.c_str(), &handle);
  if (status != SANE_STATUS_GOOD) {
    if (error) *error = sane_strstatus(status);
    ReleaseSane();
    return nullptr;
  }
  return std::unique_ptr<Scanner>(new Scanner(handle));
}

Scanner::Scanner(void* handle) : handle_(handle) {}

Scanner::~Scanner() {
  {
    // The lock keeps Cancel from using the handle while it is being closed; afterwards Cancel
    // finds null and leaves it alone.
    std::lock_guard<std::mutex> guard(cancelLock_);
    sane_cancel(handle_);
    sane_close(handle_);
    handle_ = nullptr;
  }
  // Must come after the close, since the last release shuts SANE down.
  ReleaseSane();
}

// Starts at 1 because option 0 holds the number of options. An option that exists but is inactive
// at the moment is passed over, so -1 also means "not usable now".
int Scanner::OptionIndex(const char* name) const {
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
    if (!d) return -1;
    if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) return i;
  }
}

// Gives 0 when the option is not a number or cannot be read.
double Scanner::Number(int index) const {
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
  if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size < static_cast<SANE_Int>(sizeof(SANE_Word)))
    return 0;
  // An option can be an array, and SANE fills all of it: a size of 8 bytes needs two words, of
  // which the first is returned.
  std::vector<SANE_Word> value(static_cast<size_t>(d->size) / sizeof(SANE_Word));
  if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD) return 0;
  return WordValue(d->type, value[0]);
}

// Without a usable resolution option the offer keeps its initial state. An option with no
// constraint adds nothing to the values and reports only the current number.
ScanResolutionOffer Scanner::Resolution() const {
  ScanResolutionOffer offer;
  const int index = OptionIndex(SANE_NAME_SCAN_RESOLUTION);
  if (index < 0) return offer;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
  if (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) return offer;
  offer.current = Number(index);
  if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
    offer.kind = ScanResolutionOffer::kRange;
    offer.minimum = WordValue(d->type, d->constraint.range->min);
    offer.maximum = WordValue(d->type, d->constraint.range->max);
    offer.step = WordValue(d->type, d->constraint.range->quant);
  } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
    offer.kind = ScanResolutionOffer::kList;
    // The first word of a SANE list is its length: {3, 100, 200, 300} offers 100, 200 and 300.
    for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i)
      offer.values.push_back(WordValue(d->type, d->constraint.word_list[i]));
  } else {
    // An unconstrained number: the device takes what it is given, a list of its current value.
    offer.kind = ScanResolutionOffer::kList;
  }
  return offer;
}

// Passes no place for SANE's info flags, so a value the device rounded still counts as set; the
// number in effect has to be read back with Number.
bool Scanner::SetNumber(const char* name, double value) {
  const int index = OptionIndex(name);
  if (index < 0) return false;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
  if (!SANE_OPTION_IS_SETTABLE(d->cap) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return false;
  SANE_Word word = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(std::lround(value));
  // An array option gets the same value in every element.
  std::vector<SANE_Word> words(std::max<size_t>(1, static_cast<size_t>(d->size) / sizeof(SANE_Word)), word);
  return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, words.data(), nullptr) == SANE_STATUS_GOOD;
}

bool Scanner::SetString(const char* name, const std::string& value) {
  const int index = OptionIndex(name);
  if (index < 0) return false;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
  if (!SANE_OPTION_IS_SETTABLE(d->cap) || d->type != SANE_TYPE_STRING) return false;
  // The buffer has the option's full size, as SANE expects, and at least one zero after the text.
  std::vector<char> text(std::max<size_t>(static_cast<size_t>(d->size), value.size() + 1), '\0');
  std::memcpy(text.data(), value.data(), value.size());
  return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, text.data(), nullptr) == SANE_STATUS_GOOD;
}

bool Scanner::SetResolution(int32_t dpi) {
  bool set = SetNumber(SANE_NAME_SCAN_RESOLUTION, dpi);
  // Devices with separate axes take the vertical one apart.
  SetNumber(SANE_NAME_SCAN_Y_RESOLUTION, dpi);
  // Only the main option decides the result, because many devices have no separate vertical one.
  return set;
}

// The mode is set before the depth, since a device may offer its depth option only in some modes.
bool Scanner::SetPixelKind(ScanPixelKind kind) {
  const int index = OptionIndex(SANE_NAME_SCAN_MODE);
  if (index < 0) return false;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
  std::vector<std::string> modes;
  if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
    for (int i = 0; d->constraint.string_list[i]; ++i) modes.push_back(d->constraint.string_list[i]);
  auto has = [&](const char* mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); };
  switch (kind) {
    // Without line art both steps must succeed, because grey at a greater depth would not be black
    // and white.
    case ScanPixelKind::kBlackWhite:
      if (has(SANE_VALUE_SCAN_MODE_LINEART)) return SetString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_LINEART);
      // Without a line-art mode black and white is grey at one bit.
      return SetString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY) && SetNumber(SANE_NAME_BIT_DEPTH, 1);
    case ScanPixelKind::kGrey:
      if (!SetString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY)) return false;
      // The result is ignored: a device may have no depth to set, and ReadPage reduces 16-bit
      // samples itself.
      SetNumber(SANE_NAME_BIT_DEPTH, 8);
      return true;
    case ScanPixelKind::kColour:
      if (!SetString(SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_COLOR)) return false;
      SetNumber(SANE_NAME_BIT_DEPTH, 8);
      return true;
  }
  return false;
}

bool Scanner::HasFeeder() const {
  const int index = OptionIndex(SANE_NAME_SCAN_SOURCE);
  if (index < 0) return false;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
  if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return false;
  for (int i = 0; d->constraint.string_list[i]; ++i)
    if (IsFeederSource(d->constraint.string_list[i])) return true;
  return false;
}

bool Scanner::SetFeeder(bool on) {
  const int index = OptionIndex(SANE_NAME_SCAN_SOURCE);
  // With no source to choose, "no feeder" already holds, while asking for one fails.
  if (index < 0) return !on;
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, index);
  if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return !on;
  // Takes the first source of the wanted sort: from "Flatbed", "ADF", "ADF Duplex", true picks
  // "ADF" and false picks "Flatbed".
  for (int i = 0; d->constraint.string_list[i]; ++i)
    if (IsFeederSource(d->constraint.string_list[i]) == on) return SetString(SANE_NAME_SCAN_SOURCE, d->constraint.string_list[i]);
  return false;
}

void Scanner::Cancel() {
  // Set before the lock and before sane_cancel, so that a read this call breaks off already finds
  // the flag. With no page being read, it makes the next ReadPage end as cancelled.
  cancelled_ = true;
  std::lock_guard<std::mutex> guard(cancelLock_);
  if (handle_) sane_cancel(handle_);
}

// Ends the scan and turns a SANE status into a result. It also clears the cancel flag, so one
// Cancel does not stop later pages. An empty feeder is reported as such even after a Cancel, and
// `error` is filled only for kFailed.
ScanStatus Scanner::Fail(int status, std::string* error) {
  sane_cancel(handle_);
  const bool wasCancelled = cancelled_.exchange(false);
  if (status == SANE_STATUS_NO_DOCS) return ScanStatus::kNoDocuments;
  if (status == SANE_STATUS_CANCELLED || wasCancelled) return ScanStatus::kCancelled;
  if (error) *error = sane_strstatus(static_cast<SANE_Status>(status));
  return ScanStatus::kFailed;
}

// Each round of the outer loop starts and reads one frame until SANE marks the last one; the
// frames are then joined and copied without padding.
ScanStatus Scanner::ReadPage(ScannedImage* image, std::string* error) {
  *image = ScannedImage();
  // Frames of one page: one for grey and RGB, three for devices that scan each colour apart.
  std::vector<uint8_t> channels[3];
  int32_t width = 0, depth = 0, lines = 0;
  bool colour = false;
  for (;;) {
    if (cancelled_) return Fail(SANE_STATUS_CANCELLED, error);
    SANE_Status status = sane_start(handle_);
    if (status != SANE_STATUS_GOOD) return Fail(status, error);
    // Asked for after sane_start, because before it the parameters are only an estimate.
    SANE_Parameters p{};
    status = sane_get_parameters(handle_, &p);
    if (status != SANE_STATUS_GOOD) return Fail(status, error);
    if (p.depth != 1 && p.depth != 8 && p.depth != 16) {
      if (error) *error = "unsupported depth " + std::to_string(p.depth);
      sane_cancel(handle_);
      return ScanStatus::kFailed;
    }
    width = p.pixels_per_line;
    depth = p.depth;
    std::vector<uint8_t> data;
    // SANE gives -1 lines when the height is not known in advance. The number only saves
    // reallocation; the real height comes from the data.
    if (p.lines > 0) data.reserve(static_cast<size_t>(p.bytes_per_line) * static_cast<size_t>(p.lines));
    uint8_t buffer[32768];
    for (;;) {
      SANE_Int got = 0;
      status = sane_read(handle_, buffer, sizeof buffer, &got);
      // Checked before the status, because a cancelled read may still return data or a plain end
      // of file, which would pass for a whole page.
      if (cancelled_) return Fail(SANE_STATUS_CANCELLED, error);
      if (status == SANE_STATUS_EOF) break;
      if (status != SANE_STATUS_GOOD) return Fail(status, error);
      data.insert(data.end(), buffer, buffer + got);
    }
    // Has to come before the division by this number.
    if (p.bytes_per_line <= 0) return Fail(SANE_STATUS_IO_ERROR, error);
    // Counts whole lines only: 2500 bytes at 1000 per line make 2 lines, and the last 500 bytes
    // are cut off below.
    lines = static_cast<int32_t>(data.size() / static_cast<size_t>(p.bytes_per_line));
    data.resize(static_cast<size_t>(lines) * static_cast<size_t>(p.bytes_per_line));
    // 16-bit samples (in the machine's byte order) keep their high byte.
    auto samples = [&](const std::vector<uint8_t>& raw) {
      if (depth != 16) return raw;
      std::vector<uint8_t> out(raw.size() / 2);
      for (size_t i = 0; i < out.size(); ++i) {
        uint16_t v;
        // Copying avoids reading a 16-bit value from an address that may not be aligned; 0xAB12
        // becomes 0xAB.
        std::memcpy(&v, &raw[2 * i], 2);
        out[i] = static_cast<uint8_t>(v >> 8);
      }
      return out;
    };
    switch (p.format) {
      case SANE_FRAME_GRAY: channels[0] = samples(data); break;
      case SANE_FRAME_RGB: channels[0] = samples(data); colour = true; break;
      case SANE_FRAME_RED: channels[0] = samples(data); colour = true; break;
      case SANE_FRAME_GREEN: channels[1] = samples(data); colour = true; break;
      case SANE_FRAME_BLUE: channels[2] = samples(data); colour = true; break;
      default:
        if (error) *error = "unsupported frame format";
        sane_cancel(handle_);
        return ScanStatus::kFailed;
    }
    // For separate colours the first two frames are not the last, so the loop goes back to
    // sane_start for the next one.
    if (p.last_frame) {
      if (p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE) {
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(lines);
        // Weaves the three planes into RGB triples: the green sample of pixel 1 lands at 1 * 3 + 1
        // = 4. A sample that was not delivered stays 0.
        std::vector<uint8_t> rgb(pixels * 3, 0);
        for (int c = 0; c < 3; ++c)
          for (size_t i = 0; i < pixels && i < channels[c].size(); ++i) rgb[i * 3 + c] = channels[c][i];
        channels[0] = std::move(rgb);
      }
      break;
    }
  }
  sane_cancel(handle_);
  image->width = width;
  image->height = lines;
  // Grey of 8 or 16 bits ends as 8, since the samples were already reduced.
  image->bitsPerPixel = colour ? 24 : (depth == 1 ? 1 : 8);
  const size_t rowBytes = static_cast<size_t>(image->RowBytes());
  // The delivered rows may carry padding past the pixels; the image's rows are packed.
  const size_t delivered = lines > 0 ? channels[0].size() / static_cast<size_t>(lines) : 0;
  if (delivered < rowBytes) {
    if (error) *error = "short rows";
    return ScanStatus::kFailed;
  }
  image->rows.resize(rowBytes * static_cast<size_t>(lines));
  for (int32_t y = 0; y < lines; ++y)
    std::memcpy(&image->rows[rowBytes * static_cast<size_t>(y)], &channels[0][delivered * static_cast<size_t>(y)], rowBytes);
  const int x = OptionIndex(SANE_NAME_SCAN_RESOLUTION);
  const int y = OptionIndex(SANE_NAME_SCAN_Y_RESOLUTION);
  // Read back from the device, which may have rounded the requested value. A device without a
  // vertical option reports the same number for both axes.
  image->xResolution = x >= 0 ? static_cast<int32_t>(Number(x)) : 0;
  image->yResolution = y >= 0 ? static_cast<int32_t>(Number(y)) : image->xResolution;
  // A Cancel that came after the last check is dropped, as this page is complete.
  cancelled_ = false;
  return ScanStatus::kPage;
}

}  // namespace platform

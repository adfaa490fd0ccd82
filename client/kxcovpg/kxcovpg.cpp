// The library frame: what kxcovpg sets up when a process first calls it (folders, language,
// kxcore32's exports), and the exports.
#include "client/kxcovpg/kxcovpg.h"

#include <cstring>
#include <memory>

#include "client/common/export_guard.h"
#include "client/common/file_kinds.h"
#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/lang_unit.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/version_info.h"
#include "client/kxcovpg/bmp_picture.h"
#include "client/kxcovpg/cover_document.h"
#include "platform/binder/binder.h"
#include "platform/paths/data_folders.h"

KX_VERSION_INFO(KX_FILE_VERSION, KX_PRODUCT_VERSION)

namespace kx {

namespace {

// What the exports share within a process: the folders, the language texts and the functions bound
// from kxcore32. The bound functions lie in the loaded library, so kxcore32_ has to stay loaded as
// long as core_ is used.
class TCoverPageLibrary {
 public:
  TCoverPageLibrary();
  ~TCoverPageLibrary() { lang_.FreeLangFile(); }

  const TCoreExports& Core() const { return core_; }
  // Read at every rendering, so a changed setting shows on the next page.
  TCoverRendering Rendering(const TCoverFieldValues* values) const;

 private:
  std::string programPath_;
  std::string dataPath_;
  TLangFile lang_{TLangFile::Build::KxCovPg};
  platform::SharedLibrary kxcore32_;
  TCoreExports core_;
};

// The folders come first, because the settings, the library and the language file are all looked
// up in them. A library that fails to load does not stop the rest; core_ then stays unbound.
TCoverPageLibrary::TCoverPageLibrary() {
  programPath_ = SuiteProgramFolder();
  dataPath_ = SuiteDataFolder();
  const TIniFile settings(dataPath_ + "movrafax.ini");
  if (kxcore32_.Load(programPath_ + platform::SharedLibraryFileName("kxcore32"))) {
    const platform::SharedLibrary::Export exports[] = {
        platform::SharedLibrary::Slot("GlueFaxsExEx", core_.glueFaxsExEx),
        platform::SharedLibrary::Slot("HBitmapFaxPageLoad", core_.hBitmapFaxPageLoad),
        platform::SharedLibrary::Slot("GetFaxInfo", core_.getFaxInfo),
        platform::SharedLibrary::Slot("GetDescription", core_.getDescription),
        platform::SharedLibrary::Slot("GetTiffPageInfo", core_.getTiffPageInfo),
        platform::SharedLibrary::Slot("GetCoverTags", core_.getCoverTags),
    };
    // A missing export stays unbound; what needs it then does nothing.
    kxcore32_.BindAll(exports);
  }
  lang_.LoadLangFile(ChosenLanguageFile(settings, dataPath_, programPath_));
}

TCoverRendering TCoverPageLibrary::Rendering(const TCoverFieldValues* values) const {
  TCoverRendering r;
  r.values = values;
  r.placeholders = CoverPlaceholders(lang_);
  const TIniFile settings(dataPath_ + "movrafax.ini");
  // The user's own formats are the fallback for settings that the ini file lacks.
  r.formats = UserFormats();
  r.formats.ShortDateFormat = settings.ReadString("Send", "HeaderDateFormat", r.formats.ShortDateFormat);
  r.formats.TimeFormat = settings.ReadString("Send", "HeaderTimeFormat", r.formats.TimeFormat);
  // Taken once per rendering, so a date field and a time field cannot fall on different sides of
  // midnight.
  r.now = Now();
  return r;
}

// Built at the first call rather than when the library is loaded. C++ runs the initialisation of a
// local static once, even with several threads calling.
TCoverPageLibrary& Library() {
  static TCoverPageLibrary library;
  return library;
}

HBITMAP Render(const char* file, int32_t page, const TCoverFieldValues* values, int32_t loadFlags) {
  if (!file || !FileExists(file)) return 0;
  // A picture is handled before Library() is touched, so it needs neither kxcore32 nor the
  // language file; page, values and flags play no part.
  if (HasExtension(file, ".bmp")) return LoadMonochromeBmp(file);
  TCoverPageLibrary& library = Library();
  return RenderCoverPage(library.Core(), file, page, loadFlags, library.Rendering(values));
}

// An older values record in the newest form: what it lacks is empty, page 0, the date 0 (the
// caller sets what its form has).
template <typename TOlderValues>
TCoverFieldValues NewestForm(const TOlderValues& older) {
  // Only the pointers are copied, not the texts, so the result may be used no longer than the
  // caller's record lives. The exports below use it within the same call.
  TCoverFieldValues full{};
  full.addressee = older.addressee;
  full.destination = older.destination;
  full.sender = older.sender;
  full.ownFaxId = older.ownFaxId;
  full.pages = older.pages;
  full.remoteNumber = "";
  return full;
}

}  // namespace

}  // namespace kx

using namespace kx;

KX_EXPORT HBITMAP CoverPageToHBITMAPExEx(const char* file, int32_t page, const TCoverFieldValues* values,
                                         int32_t loadFlags) {
  return GuardedExport("kxcovpg", "CoverPageToHBITMAPExEx", HBITMAP{0},
                       [&] { return Render(file, page, values, loadFlags); });
}

KX_EXPORT HBITMAP CoverPageToHBITMAPEx(const char* file, int32_t page, const TCoverFieldValues2* values,
                                       int32_t loadFlags) {
  return GuardedExport("kxcovpg", "CoverPageToHBITMAPEx", HBITMAP{0}, [&] {
    // Null asks for placeholders and must be passed on as null; NewestForm would read through it.
    if (!values) return Render(file, page, nullptr, loadFlags);
    TCoverFieldValues full = NewestForm(*values);
    full.currentPage = values->currentPage;
    // Passed on unchecked, since TCoverValueTexts replaces an impossible moment by the current
    // one.
    full.time = values->time;
    return Render(file, page, &full, loadFlags);
  });
}

KX_EXPORT HBITMAP CoverPageToHBITMAP(const char* file, int32_t page, const TCoverFieldValues1* values,
                                     int32_t loadFlags) {
  return GuardedExport("kxcovpg", "CoverPageToHBITMAP", HBITMAP{0}, [&] {
    if (!values) return Render(file, page, nullptr, loadFlags);
    TCoverFieldValues full = NewestForm(*values);
    // This form has no time of its own. Left at zero it would count as invalid, so the current
    // time is set explicitly.
    full.time = CoverTimeOf(Now());
    return Render(file, page, &full, loadFlags);
  });
}

KX_EXPORT int32_t GetOldCPIFD(const char* file, int32_t page, CoverTagBlock* buffer) {
  return GuardedExport("kxcovpg", "GetOldCPIFD", int32_t{-1}, [&] {
    return file ? ReadCoverRecords(Library().Core(), file, page, buffer) : int32_t{-1};
  });
}

// Without a buffer GetOldCPIFD only counts, so its error results come through here as well.
KX_EXPORT int32_t GetOldCPIFDCount(const char* file, int32_t page) { return GetOldCPIFD(file, page, nullptr); }

KX_EXPORT int32_t GetMemoFieldEx(const char* file, int32_t page, char* buffer, int32_t* size) {
  return GuardedExport("kxcovpg", "GetMemoFieldEx", int32_t{-1}, [&] {
    if (!file || !FileExists(file) || !buffer || !size) return int32_t{-1};
    // Cleared before the fields are read, so the buffer holds no old text even when the page turns
    // out to have no fields. A negative size is skipped, as the cast would make it enormous.
    if (*size > 0) std::memset(buffer, 0, static_cast<size_t>(*size));
    const TCoverFields fields = LoadCoverFields(Library().Core(), file, page);
    // A page without fields gives -1, while a page with fields but no memo among them goes on to
    // the count.
    if (fields.empty()) return int32_t{-1};
    // The size serves twice: its value goes in as the capacity, and its address receives the bytes
    // needed.
    return CollectMemoTexts(fields, buffer, *size, size);
  });
}

KX_EXPORT int32_t SetMemoFieldEx(const char* source, const char* output, int32_t page, const char* texts,
                                 int32_t size, int32_t count) {
  return GuardedExport("kxcovpg", "SetMemoFieldEx", int32_t{0}, [&] {
    // The output is tested for an empty path too, and a count or size of zero or less ends here,
    // before anything is read or written.
    if (!source || !output || !*output || !FileExists(source) || !texts || count <= 0 || size <= 0) return int32_t{0};
    const TCoreExports& core = Library().Core();
    // The fields are read into memory and changed there before the output is written, which
    // matters when output and source are the same file.
    TCoverFields fields = LoadCoverFields(core, source, page);
    if (fields.empty()) return int32_t{0};
    PutMemoTexts(fields, texts, size, count);
    // Success is -1 and failure 0, the reverse of the two functions above, where -1 reports an
    // error.
    return RewriteWithCoverTags(core, source, output, page, fields) ? int32_t{-1} : int32_t{0};
  });
}

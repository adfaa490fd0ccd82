/*
 * Turns a dialog kind and a given file name into the answers the open dialog shows: title,
 * filters, first filter, starting folder, folder tree and status texts. The filter path runs from
 * a kind to a list of filter types, and from each type to its localised text and name patterns.
 * The functions keep no state between calls; settings, language texts and folder paths come in
 * through the place argument, whose lang pointer must be set for the filters and the tree. The
 * order in which filters are listed matters to callers, because the first filter is chosen by its
 * index.
 */
#include "client/kxopen/open_dialog_model.h"

#include <algorithm>

#include "client/common/file_kinds.h"
#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "platform/paths/data_folders.h"

namespace kx {

namespace {

enum class Filter { Faxes, Sounds, AllMessages, Scripts, TextFiles, Documents, AllFiles, Programs, Pictures, CoverPages, Stamps };

std::string Text(const TLangFile& lang, std::string_view def, std::string_view key, std::string_view header) {
  return lang.GetLangStringBySection(def, key, header);
}

// The separator goes in only once text has been gathered, so one item gives no separator and an
// empty list gives an empty string.
std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// A filter whose shown text lists its patterns after the name, "; " apart.
TOpenFilter Listed(std::string name, std::vector<std::string> patterns) {
  // Both arguments are moved from here, so the next line must read filter.patterns and not the
  // emptied parameter. The name "Faxes" with *.tif and *.tiff becomes "Faxes (*.tif; *.tiff)".
  TOpenFilter filter{std::move(name), std::move(patterns)};
  filter.text += " (" + Join(filter.patterns, "; ") + ")";
  return filter;
}

std::vector<std::string> Patterns(std::initializer_list<const char*> extensions) {
  std::vector<std::string> patterns;
  for (const char* extension : extensions) patterns.push_back(std::string("*.") + extension);
  return patterns;
}

// The filter, or none (the documents filter without an application for any document kind).
std::vector<TOpenFilter> Make(Filter which, const TOpenDialogPlace& place) {
  const TLangFile& lang = *place.lang;
  switch (which) {
    case Filter::Faxes:
      return {Listed(Text(lang, "Факсимильные сообщения", "cOpenDialogFilter1", "[movrafax]"),
                     Patterns({"tif", "tiff", "kxf", "qfx", "kxc"}))};
    case Filter::Sounds:
      return {Listed(Text(lang, "Звуковые сообщения", "cOpenDialogFilter2", "[movrafax]"), Patterns({"wav", "mix"}))};
    case Filter::AllMessages:
      return {Listed(Text(lang, "Все сообщения", "cOpenDialogFilter8", "[movrafax]"),
                     Patterns({"tif", "tiff", "kxf", "qfx", "kxc", "wav", "mix"}))};
    case Filter::Scripts:
      return {{Text(lang, "Cценарии дист. управления автоответчиком (*.kxa)", "cOpenDialogFilter7", "[movrafax]"),
               Patterns({"kxa"})}};
    case Filter::TextFiles:
      return {Listed(Text(lang, "Текстовые файлы", "cOpenDialogFilter11", "[movrafax]"), Patterns({"txt"}))};
    case Filter::Documents: {
      std::vector<std::string> patterns;
      for (const std::string& extension : RegisteredDocumentExtensions(place)) patterns.push_back("*." + extension);
      if (patterns.empty()) return {};
      return {Listed(Text(lang, "Документы", "cOpenDialogFilter9", "[movrafax]"), patterns)};
    }
    case Filter::AllFiles:
      return {Listed(Text(lang, "Все файлы", "cOpenDialogFilter3", "[movrafax]"), {"*.*"})};
    case Filter::Programs:
      // Linux programs have no extension of their own: every file is offered, and the dialog
      // lists the executable ones only.
      return {{Text(lang, "Исполняемые файлы (*.exe; *.com; *.bat; *.cmd; *.pif)", "cOpenDialogFilter4", "[scripted]"),
               {"*"}}};
    case Filter::Pictures:
      return {{Text(lang, "Графические файлы (*.bmp; *.jpg; *.gif; *.tif)", "cOpenDialogFilter6", "[movrafax]"),
               Patterns({"bmp", "jpg", "gif", "tif"})}};
    case Filter::CoverPages:
      return {Listed(Text(lang, "Шаблоны титульных листов", "cOpenDialogFilter10", "[movrafax]"), Patterns({"kxc"}))};
    case Filter::Stamps:
      return {Listed(Text(lang, "Печати", "csdStamps", "[movrafax]"), Patterns({"bmp"}))};
  }
  return {};
}

// The order within a list is a contract: the stored KXCommonIndex<kind> counts positions in it,
// and InitialFilterIndex uses fixed positions for kind 0. Inserting an entry in the middle shifts
// both. Kind 1 falls to the default and gets no filters; kind 6 does too, but OpenDialogFilters
// answers it before coming here.
std::vector<Filter> FiltersOfKind(int32_t kind, bool spokenTextFiles) {
  using enum Filter;
  switch (kind) {
    case 0:
      // Text files come last so that sounds stay at index 1 and scripts at index 3 whether or not
      // text is spoken; only index 4 depends on the flag.
      if (spokenTextFiles) return {Faxes, Sounds, AllMessages, Scripts, TextFiles};
      return {Faxes, Sounds, AllMessages, Scripts};
    case 2: return {Faxes};
    case 3: return {Programs};
    case 4: return {Faxes, Sounds, Documents, Scripts, AllFiles};
    case 5: return {Sounds};
    case 7: return {Pictures, Sounds, AllFiles};
    case 8: return {Scripts};
    case 9: return {Faxes, AllFiles};
    case 10: return {CoverPages};
    case 11: return {Faxes, Sounds, CoverPages, Stamps, AllFiles};
    case 12: return {Faxes, Documents, AllFiles};
    case 13: return {Faxes, Sounds, Documents, AllFiles};
    case 14: return {Sounds, TextFiles};
    default: return {};
  }
}

// A text file counts as playable only while the suite speaks text files; otherwise it is treated
// like a document with pages.
bool Playable(std::string_view file, bool spokenTextFiles) {
  return IsWaveFile(file) || (spokenTextFiles && IsTextFile(file));
}

}  // namespace

// The kinds without a case of their own share the closing title, which is not looked up in the
// language file.
std::string OpenDialogTitle(int32_t kind, const TLangFile& lang) {
  if (kind == 0) return Text(lang, "Выбор сообщения", "csdSendChFileBtn", "[movrafax]");
  if (kind == 4 || kind == 8) return Text(lang, "Выбор файла", "cSelectFile", "[movrafax]");
  if (kind == kOpenDialogSaveAs) return Text(lang, "Сохранить как", "cSaveAs", "[common]");
  return "Выбор сообщения";
}

std::vector<std::string> RegisteredDocumentExtensions(const TOpenDialogPlace& place) {
  std::vector<std::string> found;
  // Text and PDF the suite turns into fax pages itself (the fax printer or Ghostscript), with no
  // application of the desktop needed; the others go to the fax printer through theirs.
  for (const char* extension : {"doc", "rtf", "txt", "xls", "pdf"})
    if (std::string_view(extension) == "txt" || std::string_view(extension) == "pdf" ||
        (place.hasFileClass && place.hasFileClass(extension)))
      found.push_back(extension);
  return found;
}

// The save-as kind gets exactly one filter, made from the given file's own extension, since the
// format cannot change while saving. For "letter.tif" the text ends in "(*.tif)" and the pattern
// is "*.tif". The other kinds collect what Make returns for each filter type, in the order of
// FiltersOfKind.
std::vector<TOpenFilter> OpenDialogFilters(int32_t kind, const TOpenDialogPlace& place, std::string_view givenFile) {
  if (kind == kOpenDialogSaveAs) {
    const std::string extension(ExtractFileExt(givenFile));
    return {{Text(*place.lang, "Текущий формат", "cOpenDialogFilter5", "[movrafax]") + " (*" + extension + ")",
             {"*" + extension}}};
  }
  std::vector<TOpenFilter> filters;
  for (Filter which : FiltersOfKind(kind, place.spokenTextFiles))
    for (TOpenFilter& filter : Make(which, place)) filters.push_back(std::move(filter));
  return filters;
}

int InitialFilterIndex(int32_t kind, const TOpenDialogPlace& place, std::string_view givenFile, int filterCount) {
  if (filterCount <= 0 || kind == kOpenDialogPrograms) return 0;
  // The indexes returned here are positions in the kind 0 list of FiltersOfKind: 1 sounds, 3
  // scripts, 4 text files. Index 4 exists only with spokenTextFiles, hence the same test before
  // it. A name of another type, or no name, starts on the faxes.
  if (kind == 0) {
    if (IsWaveFile(givenFile)) return 1;
    if (IsScriptFile(givenFile)) return 3;
    if (place.spokenTextFiles && IsTextFile(givenFile)) return 4;
    return 0;
  }
  // The setting counts from 1 and the result from 0: with 5 filters a stored 3 gives 2, while 0, 6
  // or a missing setting gives 0. The range check keeps the result usable as an index even when
  // the filter list has become shorter since the value was stored.
  const int stored = place.settings ? place.settings->ReadInteger("History", "KXCommonIndex" + std::to_string(kind), 0) : 0;
  return stored >= 1 && stored <= filterCount ? stored - 1 : 0;
}

TOpenStart OpenDialogStart(int32_t kind, const std::string& given, const std::string& messagePath) {
  TOpenStart start;
  const std::string givenFolder = ExtractFilePath(given);
  const std::string sentFolder = messagePath + std::string(platform::kOutFolderName) + "/";
  // A name is kept in two cases: the file exists, or the dialog saves and the name is not a
  // folder. Saving must accept a name that does not exist yet, while opening drops such a name and
  // shows only its folder.
  if ((!given.empty() && FileExists(given)) || (kind == kOpenDialogSaveAs && !given.empty() && !IsDirectory(given))) {
    start.currentFile = given;
    start.fileName = given;
    start.folder = !givenFolder.empty() && IsDirectory(givenFolder) ? givenFolder : sentFolder;
    return start;
  }
  // Reached with a folder, an empty name, or a missing file when opening. A folder is listed
  // itself; a missing file falls back to the folder part of its name, and to the sent folder when
  // that does not exist either. fileName stays empty, so the name box starts blank.
  const std::string folder = IsDirectory(given) ? IncludeTrailingBackslash(given) : givenFolder;
  start.currentFile = !folder.empty() && IsDirectory(folder) ? folder : sentFolder;
  start.folder = start.currentFile;
  return start;
}

// The start folder counts only when the file name is empty. A name that is neither a file nor a
// folder leads straight to the sent folder, without trying startFolder.
std::string OfExecuteStart(const std::string& fileName, const std::string& startFolder,
                           const std::string& messagePath) {
  const std::string start = !fileName.empty() ? fileName : IncludeTrailingBackslash(startFolder);
  if (!start.empty() && (FileExists(start) || IsDirectory(start))) return start;
  return messagePath + std::string(platform::kOutFolderName) + "/";
}

// Builds the top level in a fixed order: received, sent, service, cover pages, stamps, then the
// user's group if there is one. FindFolderItem relies on the group being last, because it enters
// the last item when nothing on a level matches. Both lang and settings must be set.
std::vector<TFolderItem> MessageFolderTree(const TOpenDialogPlace& place) {
  const TLangFile& lang = *place.lang;
  TIniFile& settings = *place.settings;
  const std::string received = Text(lang, "Входящие", "cIn", "[movrafax]");
  const auto receiveFolder = [&](int line) {
    return IncludeTrailingBackslash(settings.ReadString("Receive" + std::to_string(line), "RecPath",
                                                        place.messagePath + std::string(platform::kInFolderName) + "/"));
  };
  std::vector<TFolderItem> tree;
  // A count of zero or less is raised to 1, so there is at least one received folder.
  const int lines = std::max(1, settings.ReadInteger("User", "NLines", 1));
  // Collapsed or single-line setups show one received item, taken from Receive1 even when further
  // lines have folders of their own.
  if (settings.ReadBool("View", "CollapseIn", false) || lines == 1) {
    tree.push_back({received, receiveFolder(1), {}});
  } else {
    const std::string lineWord = Text(lang, "Линия", "cLines", "[movrafax]");
    for (int line = 1; line <= lines; ++line) {
      const std::string name = settings.ReadString("LineName", std::to_string(line), lineWord + " " + std::to_string(line));
      tree.push_back({received + " (" + name + ")", receiveFolder(line), {}});
    }
  }
  tree.push_back({Text(lang, "Исходящие", "cOut", "[movrafax]"),
                  IncludeTrailingBackslash(settings.ReadString(
                      "Send", "SendPath", place.messagePath + std::string(platform::kOutFolderName) + "/")),
                  {}});
  tree.push_back({Text(lang, "Служебные", "cServ", "[movrafax]"),
                  place.dataPath + std::string(platform::kServiceFolderName) + "/", {}});
  tree.push_back({Text(lang, "Шаблоны титульных листов", "cOpenDialogFilter10", "[movrafax]"),
                  place.messagePath + std::string(platform::kCoverPagesFolderName) + "/", {}});
  tree.push_back({Text(lang, "Печати", "csdStamps", "[movrafax]"),
                  place.messagePath + std::string(platform::kStampsFolderName) + "/", {}});
  // The group appears when User1 exists, but its children are read by Folder1, Folder2 and so on
  // up to the first empty one. With Folder1 and Folder3 set and Folder2 missing, only the first is
  // listed.
  if (settings.ValueExists("Folders", "User1")) {
    TFolderItem users{Text(lang, "Пользовательские", "cUsers", "[movrafax]"), {}, {}};
    for (int c = 1;; ++c) {
      const std::string folder = settings.ReadString("Folders", "Folder" + std::to_string(c), "");
      if (folder.empty()) break;
      users.children.push_back(
          {settings.ReadString("Folders", "User" + std::to_string(c), ""), IncludeTrailingBackslash(folder), {}});
    }
    tree.push_back(std::move(users));
  }
  return tree;
}

// An empty text matches nothing, not even another empty text, so a group without a folder is never
// taken for the folder sought.
bool SameFolder(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && IncludeTrailingBackslash(a) == IncludeTrailingBackslash(b);
}

// Suppose no top-level folder matches and the user group is item 5 with the wanted folder as its
// second child. The first pass ends on item 5, the second matches child 1, and the result is {5,
// 1}. Going down continues after a match, so a deeper match replaces a shallower one.
std::vector<int> FindFolderItem(const std::vector<TFolderItem>& tree, const std::string& folder) {
  std::vector<int> found;
  std::vector<int> path;
  const std::vector<TFolderItem>* chain = &tree;
  while (chain && !chain->empty()) {
    int reached = static_cast<int>(chain->size()) - 1;
    for (int i = 0; i < static_cast<int>(chain->size()); ++i) {
      if (SameFolder((*chain)[i].folder, folder)) {
        reached = i;
        // The index is pushed just to copy the full path into found, then popped, because the line
        // after the loop pushes the same index for the way down.
        path.push_back(i);
        found = path;
        path.pop_back();
        break;
      }
    }
    path.push_back(reached);
    chain = &(*chain)[reached].children;
  }
  return found;
}

TSelectedFile DescribeSelectedFile(const std::string& file, const TOpenDialogPlace& place,
                                   const std::function<int32_t(const std::string&)>& packedInfo) {
  TSelectedFile facts;
  // A missing file gets -1, which StatusSizeText turns into an empty text.
  facts.size = FileExists(file) ? GetFileSizeByName(file) : -1;
  facts.playable = Playable(file, place.spokenTextFiles);
  if (HasExtension(file, ".bmp")) {
    facts.pages = 1;
  } else if (packedInfo && !facts.playable) {
    const int32_t info = packedInfo(file);
    // The low 16 bits, read as signed, are negative when there is no usable answer; bits 16 to 23
    // hold the page count. 0x00030001 gives 3 pages, while 0x0000FFFF reads as -1 and leaves pages
    // at 0 and hasResolution false.
    if (static_cast<int16_t>(info & 0xFFFF) >= 0) {
      facts.hasResolution = true;
      facts.pages = (info >> 16) & 0xFF;
    }
  }
  return facts;
}

// Page counts from 1. On page 1 of 3 only next is enabled, on page 2 both are, on page 3 only
// previous.
TPageButtons PageButtonsFor(int page, int pages) {
  TPageButtons buttons;
  buttons.visible = pages >= 2;
  buttons.nextEnabled = buttons.visible && page < pages;
  buttons.previousEnabled = buttons.visible && page > 1;
  return buttons;
}

std::string StatusSizeText(int64_t size, const TLangFile& lang, std::string_view groupSeparator) {
  if (size < 1) return {};
  std::string digits = std::to_string(size);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before a digit when the digits left, itself included, are a multiple of
    // three. For 1234567 that is at i = 1 and i = 4, giving 1,234,567 with a comma; i > 0 prevents
    // a leading separator for 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += groupSeparator;
    grouped += digits[i];
  }
  return Text(lang, "Размер:", "cFileSize", "[movrafax]") + " " + grouped + " bytes";
}

std::string StatusPagesText(int page, int pages, const TLangFile& lang) {
  if (pages < 1) return {};
  return Text(lang, "Страниц", "cNPages", "[movrafax]") + ": " + std::to_string(page) + "/" + std::to_string(pages);
}

std::string StatusResolutionText(bool hasResolution, int horizontalDpi, int verticalDpi, const TLangFile& lang) {
  if (!hasResolution) return {};
  return " " + Text(lang, "Разрешение", "cQuality", "[movrafax]") + ": " + std::to_string(horizontalDpi) + "*" +
         std::to_string(verticalDpi) + " dpi";
}

TPageResolution ResolutionOfDimension(int32_t cx, int32_t cy) {
  constexpr int32_t kDoubledRows = 1 << 24;
  // The marker bit must be cleared before halving, or it would swamp the value. With bit 24 set
  // over 3920, cy becomes 1960 and the result 196 dpi; without the bit, 1960 gives 196 directly.
  if (cy & kDoubledRows) cy = (cy & ~kDoubledRows) / 2;
  return {cx / 10, cy / 10};
}

// A page of 1000 x 2000 is bound by the height and gives 72 x 144; one of 1728 x 2200 is bound by
// the width and gives 108 x 137, the fraction being cut. The lower limit of 1 keeps a very narrow
// or flat page from shrinking to zero, and a page without size gives 0 x 0.
TPreviewSize PreviewSizeFor(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // 108 / width >= 144 / height, without rounding.
  if (int64_t{kPreviewWidth} * height >= int64_t{kPreviewHeight} * width)
    return {std::max(1, static_cast<int>(int64_t{width} * kPreviewHeight / height)), kPreviewHeight};
  return {kPreviewWidth, std::max(1, static_cast<int>(int64_t{height} * kPreviewWidth / width))};
}

}  // namespace kx

// What the open-message dialog decides, apart from its window: the title and file-type filters of
// each dialog kind, the filter it starts on, where it starts, the tree of message folders, and the
// facts and status texts of the file selected. The form (open_fax_dlg.h) shows these answers.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class TIniFile;
class TLangFile;

// The fifteen dialog kinds the callers choose from.
inline constexpr int32_t kOpenDialogKinds = 15;
inline constexpr int32_t kOpenDialogSaveAs = 6;
inline constexpr int32_t kOpenDialogPrograms = 3;

// One file-type filter: the text shown and the name patterns ("*.tif").
struct TOpenFilter {
  std::string text;
  std::vector<std::string> patterns;
};

// What the dialog reads of the suite for one showing.
struct TOpenDialogPlace {
  const TLangFile* lang = nullptr;
  TIniFile* settings = nullptr;  // movrafax.ini
  std::string dataPath;          // with its trailing delimiter
  std::string messagePath;       // with its trailing delimiter
  bool spokenTextFiles = false;  // text files are sent as speech
  // True when the desktop has an application for files of the extension ("pdf").
  std::function<bool(std::string_view extension)> hasFileClass;
};

std::string OpenDialogTitle(int32_t kind, const TLangFile& lang);

// The filters of `kind`, in order; `givenFile` names the current format of kind 6. Empty for kind
// 1 (all files shown).
std::vector<TOpenFilter> OpenDialogFilters(int32_t kind, const TOpenDialogPlace& place, std::string_view givenFile);

// The documents filter's extensions that have an application, in their fixed order.
std::vector<std::string> RegisteredDocumentExtensions(const TOpenDialogPlace& place);

// The 0-based filter selected first: [History] KXCommonIndex<kind> (1 = first filter; 0 and values
// past the end give the first), except kind 0, which follows the given file, and kind 3.
int InitialFilterIndex(int32_t kind, const TOpenDialogPlace& place, std::string_view givenFile, int filterCount);

// Where the dialog starts: the file shown first (or the folder, when no file is given) and the
// folder it lists.
struct TOpenStart {
  std::string currentFile;  // a file, or a folder with its trailing delimiter
  std::string fileName;     // the initial name in the name box; empty when none
  std::string folder;       // the folder listed first, with its trailing delimiter
};
TOpenStart OpenDialogStart(int32_t kind, const std::string& given, const std::string& messagePath);

// The start of OF_Execute: the given file when not empty, else the start folder; the sent folder
// when that is neither a file nor a folder.
std::string OfExecuteStart(const std::string& fileName, const std::string& startFolder,
                           const std::string& messagePath);

// One item of the message folder tree; a group has no folder of its own.
struct TFolderItem {
  std::string text;
  std::string folder;  // with its trailing delimiter; empty for a group
  std::vector<TFolderItem> children;
};
std::vector<TFolderItem> MessageFolderTree(const TOpenDialogPlace& place);

// The item showing `folder`, as the indexes from the top level down; empty when none does. The
// search walks a chain of siblings and goes on with the children of the item it matched or, at the
// chain's end, of the last one, so the user folders (children of the last group) are found too.
std::vector<int> FindFolderItem(const std::vector<TFolderItem>& tree, const std::string& folder);

// Two folder texts name the same folder (a trailing delimiter does not count).
bool SameFolder(std::string_view a, std::string_view b);

// What the dialog shows of the file selected.
struct TSelectedFile {
  int64_t size = -1;
  int pages = 0;
  bool hasResolution = false;
  bool playable = false;  // a sound, or a text file spoken
};
// `packedInfo`: kxcore32's GetFaxInfo of the file, or null when it is not bound.
TSelectedFile DescribeSelectedFile(const std::string& file, const TOpenDialogPlace& place,
                                   const std::function<int32_t(const std::string&)>& packedInfo);

// The page buttons: shown for two or more pages; next and previous enabled away from the ends.
struct TPageButtons {
  bool visible = false;
  bool nextEnabled = false;
  bool previousEnabled = false;
};
TPageButtons PageButtonsFor(int page, int pages);

// The status bar's three parts.
std::string StatusSizeText(int64_t size, const TLangFile& lang, std::string_view groupSeparator);
std::string StatusPagesText(int page, int pages, const TLangFile& lang);
std::string StatusResolutionText(bool hasResolution, int horizontalDpi, int verticalDpi, const TLangFile& lang);

// The resolution a page bitmap's dimension stores (tenths of a dot per inch; bit 24 of the
// vertical part marks doubled rows, whose value is twice the page's).
struct TPageResolution {
  int horizontal = 0;
  int vertical = 0;
};
TPageResolution ResolutionOfDimension(int32_t cx, int32_t cy);

// The preview's size: the page scaled to fit 108 x 144, keeping its proportions.
inline constexpr int kPreviewWidth = 108;
inline constexpr int kPreviewHeight = 144;
struct TPreviewSize {
  int width = 0;
  int height = 0;
};
TPreviewSize PreviewSizeFor(int width, int height);

}  // namespace kx

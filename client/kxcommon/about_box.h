// TAboutBox: the About box of every desktop program, with the program's name and description by
// kind, the product and file versions, and the links to the product's web page and support mail.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace kx {

class TLangFile;

// What kxcommon knows of the product (its library state).
struct TProductState {
  std::string title;    // [History] Title
  std::string version;  // [History] Version
  bool isClient = false;
  bool isServer = false;
  std::string url;     // [History] URL
  std::string mailTo;  // [History] MailTo
};

// The title of the main program's kinds: "Movra4Net <version> Server" (or Client) on the network,
// else the title and the version's first character.
std::string AboutProductTitle(const TProductState& product);

// The name and description a kind shows; none for kind 0 and the kinds above 8 (the design texts
// stay).
struct TAboutKindTexts {
  std::string name;
  std::string description;
};
std::optional<TAboutKindTexts> AboutKindTexts(int32_t kind, const TProductState& product, const TLangFile& lang);

class TAboutBox : public QDialog {
 public:
  // `programFolder` holds movrafax and the picture; `callerFile` is the calling program's file.
  TAboutBox(int32_t kind, const TProductState& product, const TLangFile& lang, const std::string& uiFont,
            const std::string& programFolder, const std::string& callerFile, QWidget* owner = nullptr);

  void lbURLClick();
  void lbMailClick();

  QLabel* Image3;
  QLabel* ProgramName;
  QLabel* lbProgName;
  QLabel* lbVersion;
  QLabel* lbFVersion;
  QLabel* lbCopyright;
  QLabel* lbURL;
  QLabel* lbMail;
  QPushButton* OKBtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string url_;
  std::string mailTo_;
};

}  // namespace kx

#include "client/common/desktop_app.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/wave_threads.h"

namespace kx {

namespace {

// Qt's Russian texts but for the font styles: the font dialog finds a font's style in its list by
// the style's name, and the list holds the names the fonts give, so a translated "Bold" would
// select nothing and lose the bold of the font it opened with.
class TQtRussianTexts : public QTranslator {
 public:
  explicit TQtRussianTexts(QObject* parent) : QTranslator(parent) {}
  bool Load() { return texts_.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)); }
  QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
    if (qstrcmp(context, "QFontDatabase") == 0) return {};
    return texts_.translate(context, sourceText, disambiguation, n);
  }
  bool isEmpty() const override { return texts_.isEmpty(); }

 private:
  QTranslator texts_;
};

// Owned by the application; null until first loaded and after the application ended.
QPointer<TQtRussianTexts> qtRussian;
bool qtRussianInstalled = false;

void DropQtRussian() {
  if (qtRussian && qtRussianInstalled) QCoreApplication::removeTranslator(qtRussian);
  qtRussianInstalled = false;
}

}  // namespace

void FollowLanguageWithQtTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (!qtRussian) qtRussianInstalled = false;
  if (!IsRussian) {
    DropQtRussian();
    return;
  }
  if (qtRussianInstalled) return;
  if (!qtRussian) {
    auto* translator = new TQtRussianTexts(app);
    if (!translator->Load()) {
      delete translator;  // not installed here: Qt's texts stay English
      return;
    }
    qtRussian = translator;
  }
  qtRussianInstalled = QCoreApplication::installTranslator(qtRussian);
}

TDesktopUnits::TDesktopUnits() : pump_(std::make_unique<platform::MessagePump>()) {
  UseSuiteDataAccess();
  InstallMessageBoxSinks();
  BindWaveExports();
  SetLanguageFollower(&FollowLanguageWithQtTexts);
  FollowLanguageWithQtTexts();
}

TDesktopUnits::~TDesktopUnits() {
  SetLanguageFollower(nullptr);
  DropQtRussian();
}

}  // namespace kx

/*
 * Turns one document into a fax TIFF by running an external process while the window loop goes on.
 * StartGhostscriptPages does the immediate part: it reserves scratch files in the destination
 * folder, lays text out as a PDF when needed and starts the process. The finished handler does the
 * rest: it clears the scratch files, publishes the pages under the document's name and writes the
 * hand-over that brings them back. A failure before the start is returned through the reason, a
 * later one goes to ReportFailure, and both roads remove the scratch files they made.
 */
#include "movrafax/ghostscript_pages.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextDocument>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "client/common/file_kinds.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "movrafax/handover.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

namespace {

using kx::lsMovraFax;

// A name of `folder` made for this conversion, 0600; empty with the reason on failure.
std::string ScratchFile(const std::string& folder, const char* extension, std::string* reason) {
  // mkstemps replaces the six X in place and needs the length of what follows them, 4 for ".pdf",
  // so the extension has to stay at the very end of the name.
  std::string name = folder + ".movrafax-gs-XXXXXX" + extension;
  const int fd = mkstemps(name.data(), static_cast<int>(std::strlen(extension)));
  if (fd < 0) {
    *reason = "cannot create a file in " + folder + ": " + std::strerror(errno);
    return {};
  }
  // Only the name is wanted: the empty file keeps it reserved, and the PDF writer or Ghostscript
  // opens it again by path.
  close(fd);
  return name;
}

// Text files of this suite's users are UTF-8 or the single-byte code page of its own files.
bool ReadText(const std::string& file, QString& text, std::string* reason) {
  QFile in(QString::fromStdString(file));
  if (!in.open(QIODevice::ReadOnly)) {
    *reason = in.errorString().toStdString();
    return false;
  }
  const QByteArray bytes = in.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  text = utf8(bytes);
  // One invalid sequence sends the whole file through the code page. The bytes CF F0, two Cyrillic
  // letters in 1251, are no valid UTF-8 pair, while plain ASCII reads the same either way.
  if (utf8.hasError()) text = QString::fromStdString(platform::Cp1251ToUtf8(bytes.toStdString()));
  return true;
}

bool LayOutText(const std::string& file, const std::string& pdf, std::string* reason) {
  QString text;
  if (!ReadText(file, text, reason)) return false;
  QPdfWriter writer(QString::fromStdString(pdf));
  // The same dots per inch as the horizontal half of the -r204x196 given to Ghostscript.
  writer.setResolution(204);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 15),
                                   QPageLayout::Millimeter));
  QTextDocument document;
  QFont font("Liberation Mono");
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(11);
  document.setDefaultFont(font);
  document.setPlainText(text);
  // The document has no page size of its own, so print breaks it into pages that fit the writer's
  // layout.
  document.print(&writer);
  return true;
}

void ReportFailure(const std::string& file, const std::string& reason) {
  kx::ShowErrorMsg(kx::GetLangConst("Невозможно преобразовать файл", "mesUnableConvertFile", lsMovraFax) + ":" + file +
                   (reason.empty() ? "" : " (" + reason + ")"));
}

// The finished pages get the document's name in the send folder, never over an existing file.
bool Publish(const std::string& pages, const std::string& file, const std::string& folder, std::string* path) {
  // Another process may take the name between MakeUniqueFileName and link. link then fails with
  // EEXIST instead of replacing the file, and the next round asks for a new name; other errors
  // would not go away by repeating.
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = kx::MakeUniqueFileName(folder + kx::ExtractFileNameNoExt(file) + ".tif");
    if (path->empty()) return false;
    // A hard link works only within one file system, which holds because the scratch file was made
    // in this same folder.
    if (link(pages.c_str(), path->c_str()) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::string GhostscriptProgram() { return QStandardPaths::findExecutable("gs").toStdString(); }

bool GhostscriptReads(const std::string& file) {
  // StartGhostscriptPages uses the same IsTextFile test to choose the layout step, so the two have
  // to change together.
  return kx::HasExtension(file, ".pdf") || kx::HasExtension(file, ".ps") || kx::HasExtension(file, ".eps") ||
         kx::IsTextFile(file);
}

bool StartGhostscriptPages(const std::string& program, const std::string& file, const std::string& folder,
                           std::string* reason) {
  std::error_code ignored;
  // The error is ignored here because a folder that could not be made shows up as ScratchFile's
  // failure, with a reason.
  std::filesystem::create_directories(folder, ignored);
  const std::string absolute = std::filesystem::absolute(file, ignored).string();
  std::string input = absolute;
  std::string laidOut;
  if (kx::IsTextFile(file)) {
    // laidOut stays empty for documents that go in directly, which tells the later cleanups that
    // there is no scratch PDF; the user's own file is never put in it.
    laidOut = input = ScratchFile(folder, ".pdf", reason);
    if (input.empty()) return false;
    if (!LayOutText(absolute, input, reason)) {
      std::filesystem::remove(laidOut, ignored);
      return false;
    }
  }
  const std::string pages = ScratchFile(folder, ".tif", reason);
  if (pages.empty()) {
    if (!laidOut.empty()) std::filesystem::remove(laidOut, ignored);
    return false;
  }
  // The application object is the parent, so the process outlives this function.
  auto* gs = new QProcess(QCoreApplication::instance());
  gs->setProgram(QString::fromStdString(program));
  // Fax devices widen an A4 row to the fax's 1728 dots; an absolute input name never reads as a switch.
  gs->setArguments({"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffg3", "-r204x196", "-sPAPERSIZE=a4",
                    "-dFIXEDMEDIA", "-dPDFFitPage", "-sOutputFile=" + QString::fromStdString(pages),
                    QString::fromStdString(input)});
  // With the null device as input, a document that makes the interpreter read from standard input
  // gets end of file instead of waiting.
  gs->setStandardInputFile(QProcess::nullDevice());
  // The captures are copies because the handler runs after this function has returned and its
  // arguments are gone.
  QObject::connect(gs, &QProcess::finished, gs, [=](int code, QProcess::ExitStatus status) {
    std::error_code error;
    if (!laidOut.empty()) std::filesystem::remove(laidOut, error);
    std::string path;
    const bool made = status == QProcess::NormalExit && code == 0 && std::filesystem::file_size(pages, error) > 0;
    if (made && Publish(pages, file, folder, &path)) {
      // The published name is a second link to the same data, so removing the scratch name leaves
      // the fax file whole.
      std::filesystem::remove(pages, error);
      // The fax document comes back the way a printed job does.
      if (!WriteHandover({"2", path})) ReportFailure(file, "cannot hand " + path + " over");
    } else {
      // Here made tells the two failures apart: true means the pages exist but Publish found no
      // name, false means the conversion failed. For the latter the last line of output is shown,
      // or "exit 1" when an exit code of 1 came without a word.
      std::filesystem::remove(pages, error);
      const QString said = QString::fromLocal8Bit(gs->readAllStandardError() + gs->readAllStandardOutput()).trimmed();
      ReportFailure(file, made ? "cannot name the fax file in " + folder
                               : "Ghostscript: " + (said.isEmpty() ? "exit " + std::to_string(code)
                                                                    : said.section('\n', -1).toStdString()));
    }
    // Deletion waits for the event loop, since the object is still emitting the signal being
    // handled.
    gs->deleteLater();
  });
  gs->start();
  // Qt emits no finished signal for a process that failed to start, so the cleanup is done here as
  // well. The error text is copied before the object that holds it is deleted.
  if (!gs->waitForStarted()) {
    *reason = program + ": " + gs->errorString().toStdString();
    delete gs;
    std::filesystem::remove(pages, ignored);
    if (!laidOut.empty()) std::filesystem::remove(laidOut, ignored);
    return false;
  }
  return true;
}

}  // namespace movrafax

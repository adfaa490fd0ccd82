/*
 * Gathers the MIME types named in the .desktop files below the applications folders into one set,
 * then looks up each row of the table in it, so the number of extensions adds no further file
 * reading.
 */
#include "client/kxopen/document_classes.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>


namespace kx {

namespace {

// The MIME types each document kind goes by in the shared MIME database.
struct TDocumentType {
  const char* extension;
  const char* mimeType;
};
constexpr TDocumentType kDocumentTypes[] = {
    {"doc", "application/msword"}, {"rtf", "application/rtf"}, {"rtf", "text/rtf"},
    {"txt", "text/plain"},         {"xls", "application/vnd.ms-excel"}, {"pdf", "application/pdf"}};

// A file that cannot be opened adds nothing. "MimeType=application/pdf;text/plain;" adds two
// types: mid(9) drops the key with its equals sign, and the empty part after the last semicolon is
// skipped.
void AddListedTypes(const QString& desktopFile, QSet<QString>& types) {
  QFile file(desktopFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.startsWith("MimeType=")) continue;
    for (const QString& type : line.mid(9).split(';', Qt::SkipEmptyParts)) types.insert(type.trimmed());
  }
}

}  // namespace

std::set<std::string> DocumentExtensionsWithApplication() {
  QSet<QString> types;
  for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    QDirIterator it(folder, {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) AddListedTypes(it.next(), types);
  }
  std::set<std::string> found;
  // Either of the two rtf rows is enough, and the set keeps the extension once.
  for (const TDocumentType& type : kDocumentTypes)
    if (types.contains(type.mimeType)) found.insert(type.extension);
  return found;
}

}  // namespace kx

#include "movrafax/desktop_defaults.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <fstream>

namespace movrafax {

namespace {

// The value of `key` in the [Desktop Entry] group of `desktopFile`, empty when it has none.
std::string EntryValue(const std::string& desktopFile, const std::string& key) {
  std::ifstream in(desktopFile);
  std::string line;
  bool entry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("[")) entry = line == "[Desktop Entry]";
    if (entry && line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

}  // namespace

std::string DesktopEntryCommand(const std::string& desktopFile) {
  QStringList words;
  for (const QString& word : QString::fromStdString(EntryValue(desktopFile, "Exec")).split(' ', Qt::SkipEmptyParts))
    if (!(word.size() == 2 && word[0] == '%')) words << word;
  return words.join(' ').toStdString();
}

std::string DesktopDefaultCommand(const std::string& mimeType) {
  QProcess query;
  query.start("xdg-mime", {"query", "default", QString::fromStdString(mimeType)});
  if (!query.waitForFinished(5000) || query.exitCode() != 0) return {};
  const QString name = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
  if (name.isEmpty() || name.contains('/')) return {};
  const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
  // A program of the terminal (vim, nano) shows nothing when a window starts it.
  if (file.isEmpty() || EntryValue(file.toStdString(), "Terminal") == "true") return {};
  return DesktopEntryCommand(file.toStdString());
}

std::string DefaultTextEditor() {
  // The editor starts on its own, without a file: its program, as a full path.
  const QString command = QString::fromStdString(DesktopDefaultCommand("text/plain")).section(' ', 0, 0);
  if (const QString path = command.isEmpty() ? QString() : QStandardPaths::findExecutable(command); !path.isEmpty())
    return path.toStdString();
  for (const char* name : {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed", "pluma", "featherpad"})
    if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty()) return path.toStdString();
  return {};
}

}  // namespace movrafax

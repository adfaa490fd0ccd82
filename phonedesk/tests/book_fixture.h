// What the phone book's tests share: books written at test time record by record, subscribers
// made from a few texts, and a private suite (registry, data folder, runtime folder, trash).
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"
#include "phonedesk/book_store.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace phonedesk::testing {

namespace fs = std::filesystem;

struct TSubscriber {
  TSubscriber(std::string last = "", std::string first = "", std::string faxNumber = "", std::string phoneNumber = "",
              std::string firm = "", std::string areaCode = "812", std::string countryCode = "7")
      : lastName(std::move(last)), firstName(std::move(first)), fax(std::move(faxNumber)),
        phone(std::move(phoneNumber)), company(std::move(firm)), area(std::move(areaCode)),
        country(std::move(countryCode)) {}
  std::string lastName, firstName, fax, phone, company, area, country, title, middleName, notes;
};

inline TAbonRecord RecordOf(const TSubscriber& s) {
  TAbonRecord record;
  std::memset(&record, 0, sizeof record);
  auto set = [](auto& field, const std::string& text) { kx::SetShortString(field, platform::Utf8ToCp1251(text)); };
  set(record.LastName, s.lastName);
  set(record.FirstName, s.firstName);
  set(record.MiddleName, s.middleName);
  set(record.Fax, s.fax);
  set(record.Phone, s.phone);
  set(record.Company, s.company);
  set(record.AreaCode, s.area);
  set(record.CountryCode, s.country);
  set(record.Title, s.title);
  kx::SetFieldText(record.Notes, platform::Utf8ToCp1251(s.notes));
  record.Priority = 8;
  return record;
}

// A header of the program's own with the given check string.
inline TBookHeader HeaderWith(const std::string& check = "") {
  TBookHeader header;
  InitBookHeader(header, 3);
  kx::SetShortString(header.PasswordCheck, check);
  return header;
}

// Writes a book of `header` and the records, scrambled with the header's key.
inline void WriteBook(const std::string& path, const std::vector<TAbonRecord>& records,
                      const TBookHeader& header = HeaderWith()) {
  fs::create_directories(fs::path(path).parent_path());
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  for (TAbonRecord record : records) {
    kx::ScrambleRecord(record, kx::BookKey(header));
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  kx::ReplaceFileAtomically(path, bytes);
}

inline std::vector<TAbonRecord> Subscribers(const std::vector<TSubscriber>& people) {
  std::vector<TAbonRecord> records;
  for (const TSubscriber& s : people) records.push_back(RecordOf(s));
  return records;
}

// The plain record `index` of a book, read the way every reader does.
inline TAbonRecord ReadBack(const std::string& path, int64_t index) {
  TBookHeader header {};
  TAbonRecord record {};
  kx::ReadBookRecord(path, 0, &header);
  kx::ReadBookRecord(path, index, &record);
  kx::UnscrambleRecord(record, kx::BookKey(header));
  return record;
}

inline std::string Text(const uint8_t* field, size_t size) { return platform::Cp1251ToUtf8(kx::ShortStringText(field, size)); }
#define KX_TEXT(field) ::phonedesk::testing::Text(field, sizeof(field))

inline int64_t RecordsIn(const std::string& path) {
  std::error_code error;
  return static_cast<int64_t>(fs::file_size(path, error) / kBookRecordSize);
}

// The built program folder, linked file by file, with `movrafax` replaced by a script that
// appends its arguments to movrafax.args beside it.
inline std::string MakeProgramFolder(const std::string& folder) {
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(KX_PROGRAM_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name != "movrafax") fs::create_symlink(entry.path(), fs::path(folder) / name);
  }
  const std::string script = folder + "movrafax";
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/movrafax.args\"\n";
  fs::permissions(script, fs::perms::owner_all);
  return folder;
}

enum class TProgramFolder { kBuilt, kStandInMainProgram };

// A private registry naming the program folder (the built one, or one of the built programs with
// the stand-in main program) and a data folder, with this test's own runtime folder, namespace
// and trash.
class PrivateSuite {
 public:
  explicit PrivateSuite(TProgramFolder kind = TProgramFolder::kBuilt) {
    const std::string programFolder = kind == TProgramFolder::kBuilt ? std::string(KX_PROGRAM_DIR) + "/"
                                                                     : MakeProgramFolder(Program());
    data_ = objects_.folder().path() + "/data/";
    fs::create_directories(data_ + "PhoneBooks");
    platform::IniFile(registry_).Update([&](platform::IniEditor& e) {
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", programFolder);
      e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    });
  }
  std::string Program() const { return objects_.folder().path() + "/bin/"; }
  std::string Books() const { return data_ + "PhoneBooks/"; }
  std::string Service() const { return data_ + "PhoneBooks/Service/"; }
  std::string TrashFiles() const { return objects_.folder().path() + "/share/Trash/files/"; }
  std::string Settings() const { return data_ + "movrafax.ini"; }

  platform::testing::IsolatedObjects objects_;
  std::string registry_ = objects_.folder().path() + "/registry.ini";
  platform::testing::ScopedEnv registryFile_{"KX_REGISTRY_FILE", registry_};
  platform::testing::ScopedEnv dataHome_{"XDG_DATA_HOME", objects_.folder().path() + "/share"};
  platform::testing::ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
  std::string data_;
};

}  // namespace phonedesk::testing

/*
 * Tests the check word, the subject text and a whole spool pass. The run tests work on real files
 * in a temporary folder: File writes an attachment, Job writes a spool job naming it, RunMailSpool
 * makes one pass, and the test then looks at which jobs remain and what the Maildir holds. Job
 * stores the header exactly as given, so the count and then the check word must be set before it
 * is called.
 */
#include "companions/mailspool/mail_spool_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/process/run_command.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The check word by an independent, plain reading of its definition.
uint32_t Reference(const unsigned char* b) {
  // The sum rotates left by one bit before each signed byte is added. Bytes 0 to 3 stay out of it.
  // The 64-bit total may go negative; the cast on the next round brings it back to 32 bits.
  int64_t a = 0;
  for (int i = 4; i < 432; ++i) {
    uint32_t u = static_cast<uint32_t>(a);
    u = (u << 1) | (u >> 31);
    a = static_cast<int64_t>(u) + static_cast<int8_t>(b[i]);
  }
  return ~static_cast<uint32_t>(a);
}

TEST(MailSpoolChecksumTest, KnownVectors) {
  // Worked through for 0x80 at offset 4: the byte counts as -128, giving 0xFFFFFF80. The 427 bytes
  // after it rotate that by 427 mod 32 = 11 bits, and the final inversion leaves 0x0003F800. A 1
  // at offset 431 is the last byte summed, so nothing rotates it and the result is ~1.
  struct Case {
    int offset;
    const char* bytes;
    uint32_t check;
  } cases[] = {{4, "", 0xFFFFFFFFu}, {4, "\x80", 0x0003F800u}, {431, "\x01", 0xFFFFFFFEu}, {16, "abc", 0x9FFFFFAAu}};
  for (const Case& c : cases) {
    TMailSpoolHeader h{};
    // strlen leaves out the terminator, so the case at offset 431 changes that one byte and
    // nothing behind it.
    std::memcpy(reinterpret_cast<char*>(&h) + c.offset, c.bytes, std::strlen(c.bytes));
    EXPECT_EQ(MailSpoolChecksum(h), c.check) << c.offset;
    EXPECT_EQ(MailSpoolChecksum(h), Reference(reinterpret_cast<const unsigned char*>(&h)));
  }
  TMailSpoolHeader h{};
  std::strcpy(h.sender, "\xCF\xE5\xF2\xF0\xEE\xE2");  // a Cyrillic name: bytes above 0x7F count negative
  h.count = 3;
  EXPECT_EQ(MailSpoolChecksum(h), Reference(reinterpret_cast<const unsigned char*>(&h)));
}

// A field of blanks adds no part, and neither does a phone made only of x, brackets and a dash.
// With digits in it, the phone goes in exactly as written, brackets included.
TEST(MailSpoolSubjectTest, PartsThatSaySomething) {
  struct Case {
    const char* sender;
    const char* phone;
    const char* faxId;
    const char* subject;
  } cases[] = {
      {"Ivan", "4951234", "OFFICE", "MovraFax, Ivan, Phone: 4951234, FaxID: OFFICE"},
      {"   ", "x[]-x", "  ", "MovraFax"},
      {"", "[495]-x", "", "MovraFax, Phone: [495]-x"},
  };
  for (const Case& c : cases) {
    TMailSpoolHeader h{};
    std::strcpy(h.sender, c.sender);
    std::strcpy(h.phone, c.phone);
    std::strcpy(h.faxId, c.faxId);
    EXPECT_EQ(mailspool::SpoolSubject(h), c.subject);
  }
}

class MailSpoolRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/kx-mailspool-XXXXXX";
    root_ = mkdtemp(pattern);
    data_ = root_ / "data";
    fs::create_directories(data_ / "Spool");
    fs::create_directories(data_ / "In");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Lays a job out as the header followed by one zero-padded slot of kMailSpoolPathSize bytes per
  // path. Each path must fit its slot, and header.count has to match the number of paths because
  // it is not derived here.
  fs::path Job(const std::string& name, const TMailSpoolHeader& header, const std::vector<std::string>& paths) {
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const std::string& p : paths) {
      std::string slot(kMailSpoolPathSize, '\0');
      std::memcpy(slot.data(), p.data(), p.size());
      bytes += slot;
    }
    fs::path path = data_ / "Spool" / name;
    // The temporary stream closes at the end of the statement, so the job is complete on disk
    // before a pass reads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string File(const std::string& name, size_t size) {
    std::string bytes;
    // 13 is odd, so 256 bytes in a row take on every byte value, zero and line ends included. An
    // attachment altered on its way through the mail text would show.
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 13 + 1);
    fs::path path = data_ / "In" / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path root_, data_;
};

TEST_F(MailSpoolRunTest, JobBecomesAnUnreadMaildirMessageThatPythonReads) {
  TMailSpoolHeader h{};
  std::strcpy(h.sender, "\xCF\xE5\xF2\xF0\xEE\xE2");  // Петров
  std::strcpy(h.phone, "4951112233");
  std::strcpy(h.faxId, "OFFICE 1");
  const std::string fax = File("in0001.tif", 5000), voice = File("msg0001.wav", 777);
  h.count = 2;
  h.check = MailSpoolChecksum(h);
  fs::path job = Job("1A2B.MSO", h, {fax, voice});
  const fs::path maildir = root_ / "Maildir";
  // The folder has a trailing slash here and none in the other run test; both forms must work. The
  // Maildir does not exist yet, so the pass has to create it.
  EXPECT_EQ(mailspool::RunMailSpool(data_.string() + "/", maildir.string()), 1);
  EXPECT_FALSE(fs::exists(job));

  // Python's mailbox module serves as an independent reader. With create=False a missing Maildir
  // raises an error instead of being made, and a failed assert reaches the test as a nonzero exit
  // code.
  const std::string script =
      "import mailbox,sys\n"
      "box=mailbox.Maildir(sys.argv[1],factory=None,create=False)\n"
      "keys=box.keys()\n"
      "assert len(keys)==1,keys\n"
      "m=box[keys[0]]\n"
      "from email.header import decode_header,make_header\n"
      "print(str(make_header(decode_header(m['Subject']))))\n"
      "print(str(make_header(decode_header(m['From']))))\n"
      "print(m.get_subdir(), 'S' in m.get_flags())\n"
      "for part in m.walk():\n"
      "  if part.get_filename():\n"
      "    open(sys.argv[2]+'/'+part.get_filename(),'wb').write(part.get_payload(decode=True))\n"
      "    print(part.get_filename())\n";
  platform::CommandOutput out;
  fs::create_directories(root_ / "out");
  ASSERT_EQ(platform::RunCommand({"python3", "-c", script, maildir.string(), (root_ / "out").string()}, &out), 0)
      << out.err;
  EXPECT_EQ(out.out,
            "MovraFax, Петров, Phone: 4951112233, FaxID: OFFICE 1\nПетров <fax@localhost>\nnew False\n"
            "in0001.tif\nmsg0001.wav\n");
  EXPECT_EQ(Bytes(root_ / "out" / "in0001.tif"), Bytes(fax));
  EXPECT_EQ(Bytes(root_ / "out" / "msg0001.wav"), Bytes(voice));
}

TEST_F(MailSpoolRunTest, DamagedJobStaysWithItsErrorAndForeignFilesAreNotSent) {
  TMailSpoolHeader h{};
  h.count = 1;
  std::strcpy(h.sender, "x");
  // Flipping one bit guarantees that the stored check word does not match the header.
  h.check = MailSpoolChecksum(h) ^ 1;
  fs::path damaged = Job("1.mso", h, {File("a.tif", 10)});
  // A good job naming a file outside the data folder: nothing leaves, the job is dropped as
  // one whose message file is not there.
  TMailSpoolHeader outside{};
  outside.count = 1;
  outside.check = MailSpoolChecksum(outside);
  std::ofstream(root_ / "secret", std::ios::binary) << "secret";
  fs::path foreign = Job("2.mso", outside, {(root_ / "secret").string()});
  // The link itself lies inside the data folder, so only the rule against symbolic links can keep
  // its target from being attached.
  fs::create_symlink(root_ / "secret", data_ / "In" / "link.tif");
  fs::path linked = Job("3.mso", outside, {(data_ / "In" / "link.tif").string()});
  // A Maildir that cannot be written: the job stays with the store error and a valid check word.
  TMailSpoolHeader good{};
  good.count = 1;
  good.check = MailSpoolChecksum(good);
  fs::path kept = Job("4.mso", good, {File("b.tif", 10)});
  // A plain file in place of the Maildir makes storing fail for root too, which a mere lack of
  // permissions would not.
  std::ofstream(root_ / "notadir") << "";

  EXPECT_EQ(mailspool::RunMailSpool(data_.string(), (root_ / "notadir").string()), 1);
  ASSERT_TRUE(fs::exists(damaged));
  TMailSpoolHeader back{};
  std::memcpy(&back, Bytes(damaged).data(), sizeof back);
  EXPECT_EQ(back.result, mailspool::kDamagedJob);
  // Both jobs go although this Maildir takes no message at all: an attachment that may not be sent
  // outranks the store error.
  EXPECT_FALSE(fs::exists(foreign));
  EXPECT_FALSE(fs::exists(linked));
  ASSERT_TRUE(fs::exists(kept));
  std::memcpy(&back, Bytes(kept).data(), sizeof back);
  EXPECT_EQ(back.result, mailspool::kStoreFailed);
  // The pass wrote its result into the header, so the check word must fit the header as it is now
  // for a later pass to accept the job.
  EXPECT_EQ(back.check, MailSpoolChecksum(back));
  EXPECT_TRUE(fs::exists(data_ / "In" / "b.tif"));
}

}  // namespace

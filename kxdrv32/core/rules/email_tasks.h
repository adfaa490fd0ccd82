// E-mail tasks: the letters the message rules and the answering script ask for, kept as files
// Spool/<hex>.kxj of whole EmailTaskRecords until a delivery has sent them, failed for good or run
// out of attempts. Each task's outcome goes back into its message's log book record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared_records/email_task_record.h"

struct LineContext;

// Writes the tasks as one new task file: written in full under a private name, then linked into
// place under a name no other file has. The file's path, or empty (logged, and told to the main
// program with event 141) when it cannot be written.
std::string WriteEmailTaskFile(LineContext* ctx, const std::vector<EmailTaskRecord>& tasks);

// Logs a task: From, To, Subject and the attachment.
void LogEmailTask(LineContext* ctx, const EmailTaskRecord& task);

// 1 for the SMTP replies that no retry will mend, and for a server that offers no encryption
// where the settings ask for it (kMailNotEncrypted).
bool IsFinalSmtpError(int32_t code);

// How a delivery reaches the server, from section EMail.
// Without SMTPSSL the connection is encrypted with STARTTLS whenever the server offers it; a
// login goes only over an encrypted connection unless SMTPPlainAuth allows a plain one.
struct MailerSettings {
  std::string host, login, password;  // the password as the settings store keeps it
  int32_t port = 25;
  int32_t option = 0;
  int32_t ssl = 0;  // SMTPSSL: 1 STARTTLS required, 2 TLS from the first byte
  bool plainLogin = false;  // SMTPPlainAuth
  bool verifyPeer = true;
  std::string logFile;     // SMTPLogName: the SMTP exchanges, none when empty
  int32_t logMaxKb = 512;  // SMTPLogMaxSize: a longer log is kept as <name>.OLD and begun anew
  // Where the files a task may attach lie: the suite's message folders.
  std::vector<std::string> messageFolders;
};
MailerSettings ReadMailerSettings();

// The mailer's own code for a server that does not offer the encryption the settings ask for.
constexpr int32_t kMailNotEncrypted = 1064;

// The suite's message folders: In of the data folder and every line's folder of received files.
std::vector<std::string> MessageFolders();
// Opens a file a task attaches, when it is a message inside one of the folders: its descriptor,
// or -1.
int OpenMessageAttachment(const std::vector<std::string>& folders, const std::string& file);
// Opens a file when it lies inside one of the folders (platform::OpenFileInside): its descriptor,
// or -1.
int OpenFileInFolders(const std::vector<std::string>& folders, const std::string& file);

// The folders through which the desktop programs hand a service engine what it sends or plays:
// Out, Spool, Temp and Sounds of the data folder, and the message folders.
std::vector<std::string> SharedOutgoingFolders();

// Sends the kept tasks, filling in each one's result. The engine's sender is SendMailsSmtp; tests
// may bring their own.
using SendMailsFn = std::function<void(const MailerSettings&, std::vector<EmailTaskRecord*>&)>;
void SendMailsSmtp(const MailerSettings& settings, std::vector<EmailTaskRecord*>& tasks);

// Delivers every task file of the Spool folder once. 0, or -11 when memory runs out.
int SendEmailTasks(LineContext* ctx, const SendMailsFn& send = SendMailsSmtp);

// A task file waits in the Spool folder.
bool EmailTasksPending();

// Starts a delivery on a thread of its own: 0 started, 1 the dial-up connection it needs is not
// available here, 2 a delivery runs already or the engine is ending, 4 delivery is off
// (EMailOption bit 0), 5 no SMTP host. The delivery speaks only to the network: a call on any
// line goes on undisturbed.
int StartEmailDelivery(LineContext* ctx);
bool EmailDeliveryRunning();
// At the engine's end, before the lines and libraries go: no delivery starts any more, a letter
// under way is broken off and stays waiting (its attempt not counted), and the delivery's thread
// has ended on return.
void EndEmailDelivery();
// The line thread's hook after each job: starts a delivery when tasks wait and the repeat interval
// (EMailRepInterval minutes) since the last one has passed.
void DeliverWaitingEmail(LineContext* ctx);

// Puts a task's final result into its log book record: flags2 bit 27 when sent, else
// " (<to> err<code>)" appended to the comment.
void WriteBackEmailResult(LineContext* ctx, const EmailTaskRecord& task);

// The hand-over of a send job to the engine: the current line's document and number become one
// command text (" /g", " /s:", " /t:", " /tc:" or " /o:"), the addressee and company go into the
// line record for the session's log book entry, and the automatic redial is armed.
#pragma once

#include <stdint.h>

#include <string>

namespace movrafax {

enum TSendJobMode : int { sjAutoSend = 1, sjManualSend = 2, sjPolling = 3 };

// The send wizard's page choice while it is open: "selected pages" and the two page numbers.
struct TSendPageChoice {
  bool selected = false;
  int first = 1;
  int last = 1;
};

// Program-wide inputs of the main program that the send path reads (set by the command line,
// the hand-over of documents and the main window before the wizard opens).
struct TSendRequestState {
  int32_t StartMode = 0;          // 0 none, 1 a document named, 2 a print job
  bool CommandLineFileMode = false;  // several files given together are being joined
  bool ForwardRequest = false;    // a file was handed to the program for the next send
  int32_t ForwardPage = 0;        // a page preset for the next document, 0 none
  bool ScanRequest = false;
  bool RestoreRecipient = false;
  bool RestoreNumber = false;
  bool PreparedDocumentKept = false;  // the wizard keeps the prepared document (saved as)
  int32_t FileMissingChecks = 0;  // consecutive document checks that found the file gone
  bool DemoMode = false;
};
extern TSendRequestState SendRequest;

// The current line has a session that is not finished (sending or receiving and not waiting for
// the user's Start or Stop).
bool WT_LineBusyWithSession();
// The command text of a job of `mode` for the current line, as WT_SetParamAndSend builds it
// (the lists of numbers are filled on the way for mode 1).
std::string WT_BuildSendCommand(int mode, int viewScale, const TSendPageChoice* wizardPages);
// Refuses with "Не завершен предыдущий сеанс" while the line is busy (false, nothing sent);
// otherwise sends the job and returns true.
bool WT_SetParamAndSend(int mode, int viewScale, const TSendPageChoice* wizardPages);

}  // namespace movrafax

/*
 * Recognises a request for help and supplies the usage text as one fixed string; printing it and
 * ending the program are left to the caller.
 */
#include "movrafax/command_line_help.h"

namespace movrafax {

// Looks at the first argument alone, so a file name followed by --help is no help request. The
// list must not include the program's own name, which would otherwise be the argument tested.
bool IsHelpRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  // front() on an empty vector is undefined, so the empty check above has to come first.
  const std::string& first = arguments.front();
  // The comparison is exact and respects case, which keeps "-h" apart from the /H switch that
  // minimises the window.
  return first == "--help" || first == "-h" || first == "/?";
}

// The text does not follow the interface language, unlike the messages built with GetLangConst. It
// has to be kept in step by hand with the code that reads the switches; for /SA and /SM that
// includes SendSwitchFault, which demands the same /T: and /F: shown here.
std::string CommandLineHelp() {
  // In a raw string each blank and line break is printed as it stands, so the columns are aligned
  // with blanks. A closing parenthesis directly followed by a double quote would end the literal
  // early.
  return R"(Usage: movrafax [FILE | NUMBER FILE | START-FORM | SWITCH...]

Sends, receives and answers faxes and voice calls through the engine kxdrv32.
A second start hands its arguments to the running window and ends.

Start forms:
  FILE                 open the send wizard with FILE (a document that is not a fax
                       or TIFF is printed to the fax printer first)
  /D                   demonstration mode
  /S                   the send wizard for the last addressee
  /S1                  dial the last addressee
  /S2                  send the last document to the last addressee
  /> [PAGE]            forward the last received document
  --help, -h, /?       print this help and exit

Switches (upper or lower case; an argument in quotes may hold blanks):
  /SA /T:NUMBER /F:FILE   send FILE to NUMBER without the wizard
  /SM /F:FILE             send FILE into the connection already made
  /C:TEXT /N1:TEXT../N4:TEXT  the addressee's company and name parts
  /TD:NUMBER           dial NUMBER
  /R, /R-              receive now (and close afterwards, or not)
  /A1, /A1-, /A1:K     automatic answering on, off, after K rings (/AUTO alike)
  /RINGS:K             rings before answering
  /AON, /AON-          caller ID on, off (/CID alike); /SPEAKAON, /SPEAKAON- speak it
  /GR, /GR-, /GR:FILE  greeting on, off, its file; /REC, /REC- record messages
  /GRFX, /GRVM (+/-/:FILE)  the fax and voice-message greetings
  /CONCL (+/-/:FILE)   the concluding reply
  /AA-, /AA1, /AA2, /AAD, /AAF  what an answered call is taken for
  /SCRPT:FILE          the answering script
  /POLL, /POLL-, /POLL:FILE  polling
  /INIT:TEXT           the modem's initialisation string
  /SOUND, /SOUND-      the sound after a send
  /AS, /AS-            put sends into the schedule, or not
  /MS, /MS-            manual sending into an established connection
  /RECON, /RECOFF      recording from the line on, off
  /A                   record the line
  /B                   break the session on the line
  /PFL:NAME            restore a settings profile from the Service folder
  /E:FILE              run the switch lines of FILE
  /H                   minimise the window
  /U, /CLOSE           close (the engine stays as [MovraDrv] AlwaysInMemory says)
  /U1, /U0            close and end the engine; close and leave it running
  /U2, /U3             receive when the line is ready (/U3: only during a session, else /U1)

Files: the data folder ~/.local/share/movrafax (movrafax.ini, Spool/, Service/, In/, Out/).
)";
}

}  // namespace movrafax

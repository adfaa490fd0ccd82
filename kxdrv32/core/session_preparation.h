// Before the line thread starts a job it brings the line to a clean state: the per-session fields
// cleared, the working copies of the settings restored, the texts the main program left for the
// next session taken, the dialling location chosen and the voice message of a voice job found.
#pragma once

#include <cstdint>
#include <string>

struct LineContext;

// Clears the session part of the context and restores the working copies from the settings.
// Called by the line thread before each job, and by the voice code before a session of its own.
void ResetSessionState(LineContext* ctx);

// Takes the company and addressee the main program left in the line record for the next session;
// the record then shows them in their taken form (one byte on, the first byte 0).
void TakeSessionTexts(LineContext* ctx);
// The session's addressee and company become the cover page's addressee and destination.
void SetCoverTexts(LineContext* ctx);

// The line's dialling location for the call: the setting, or the telephony stand-in's current
// one. 0, or the stand-in's error (the previous location stays).
int ResolveDialLocation(LineContext* ctx);

// The line window message that runs the context's command code.
struct JobMessage {
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
};
// 1 and the message when the command code has a window command, else 0.
int JobCommandMessage(const LineContext* ctx, JobMessage* out);

// Finds the voice message of a voice job: the job's file itself, or the file of the subscriber
// of a phonebook who matches the number dialled and the session's addressee and company. 1 when
// one was found (it is the session's voice message), else 0 and the message is empty.
int ResolveVoiceMessage(LineContext* ctx, const std::string& file, const std::string& number, int32_t jobFlags);

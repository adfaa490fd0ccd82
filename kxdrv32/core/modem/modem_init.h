// Bringing a line's modem into a known state and taking it out of a call again: the
// initialisation with the settings' strings and the class and chipset detection, preparing to
// wait for calls, and the hang-up that finds the modem whatever state and speed it is in.
//
// Only the line's own thread runs these.
#pragma once

#include "kxdrv32/core/modem/modem_state.h"

struct LineContext;

// A requested class or profile id of -1 asks for detection.
constexpr int kDetect = -1;
// The modem-ready marks: after a hang-up whose data class was taken, and after a telephony call.
constexpr int kReadyAfterHangUp = 162;
constexpr int kReadyAfterTapiCall = 36;

// Resets the status block of the line record, initialises the modem and probes the class the
// initialisation gives. The class code (1..5), 0 (no fax class), or a negative result.
int ModemInitialize(LineContext* ctx, int faxClass, int profileId);
// Class -1 detects the fax classes, 0 puts the modem in data mode, other values keep the class;
// a negative profile id detects the voice chipset. The completed class code or a negative result.
int InitializeModem(LineContext* ctx, int faxClass, int profileId);
// The initialisation strings; with `pause` every string that was taken is followed by two ticks.
// 0, kPortOpenFailed (result detail 35: the additional string was refused) or a negative result.
int ModemInitCommands(LineContext* ctx, int faxClass, int profileId, int pause);
// Loads the chipset profile of the line's profile id and makes its side settings; 0.
int LoadVoiceCommandSet(LineContext* ctx, bool atInitialisation);
// The initialisation strings again, without detection, and the class probe: 0, 1 when the probe
// failed, or the first error.
int PrepareWaiting(LineContext* ctx, int faxClass);
// Leaves data, fax or voice mode, hangs up and resets the modem, falling back through port speeds
// and a line break when it does not answer. Always 0.
int ModemHangUp(LineContext* ctx);
// A line break with a DTR drop; 0.
int ModemBreakReset(LineContext* ctx);
// Groups `digits` for speaking: each pattern digit 1-9 takes that many digits and ends the group
// with a blank. With `zeroFlag` a digit after a '0' gets a blank before it. At most 255
// characters; returns the length.
int FormatDigitGroups(char* destination, const char* digits, const char* pattern, int zeroFlag);

// The command layer over the modem's byte stream: response lines, AT commands and their final
// results, and the DLE-shielded events of voice and V.34 fax modems.
#pragma once

#include "kxdrv32/core/modem/modem_state.h"

struct LineContext;

// Reads one line into ctx->modem.responseLine (upper case, at most 127 characters); 0,
// kModemTimeout (what came is kept), kModemPortError or kModemAborted.
int ReadModemResponse(LineContext* ctx, int timeout);
// Drains and examines unsolicited input, waits the command pause and sends the command with a
// CR. A command is one line: control characters are dropped, and a dial command keeps only
// dialling characters. The result of the write.
int ModemSendCommand(LineContext* ctx, const char* command);
// A 20 ms guard, then ModemSendCommand.
int ModemCommand(LineContext* ctx, const char* command);
// Sends and waits for OK or VCON: 0, kModemRejected, kModemTimeout (also when only other lines,
// a RING flood say, came within the wait), kModemPortError or kModemAborted. An empty command
// gives 0 unsent.
int ModemCommandOk(LineContext* ctx, const char* command);
// As ModemCommandOk without the guard, parallel-telephone events and "+CME ERROR".
int ModemCommandOkNoGuard(LineContext* ctx, const char* command);
// Sends without the guard and waits for CONNECT.
int ModemCommandConnect(LineContext* ctx, const char* command);
// "AT+FTS=8" and its answer; 0 or kModemAborted.
int ModemSendSilence(LineContext* ctx);
// "AT" and its answer; 0 or kModemAborted.
int ModemAttention(LineContext* ctx);

// Acts on the byte that followed a DLE.
void HandleDleEvent(LineContext* ctx, int code);
// True when the code was taken as a DTMF key.
bool CollectDtmfDigit(LineContext* ctx, int code);
// True when the code was taken as a digit of a parallel telephone.
bool CollectDialledDigit(LineContext* ctx, int code);
// The kEventDtmfComplete bit of the event word after the completion test.
int DtmfInputComplete(LineContext* ctx);
// The dialled digits with pulse (P) and tone (T) markers, cut to length - 1 characters.
char* FormatPulseToneDigits(char* destination, const char* source, int length);
// The dial characters a dial command may carry: digits, the DTMF keys A-D, * # + , ; ! @ and the
// dial modifiers W P T.
bool IsDialCharacter(char c);

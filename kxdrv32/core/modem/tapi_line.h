// Lines without a COM port: a telephony line of the suite's telephony stand-in, which is a named
// modem device, driven in pass-through mode exactly as a COM port; and the dial strings of every
// line. The stand-in announces no calls, so a telephony line answers only when asked to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LineContext;

// Starts the telephony for the engine: 0, or 1 with result detail 100 on the main context.
int StartEngineTapi(LineContext* mainContext);
// The modem driver's flow-control text ready for a class command to follow: "+IFC=1,1" and
// "+IFC=2,2" get a ';'.
std::string TapiFlowControlText(std::string_view text);
// Chooses the line (the first attached to `attachedPort` when given, else the one the line's
// ModemName names) and reads its modem's values; 0, or 1 with result detail 101.
int SelectTapiLine(LineContext* ctx, const char* attachedPort);
// 0 when the line is open, else 1 (result detail 101 or 102).
int OpenTapiLine(LineContext* ctx);
// 0 when a pass-through call exists, else 1 (result detail 103).
int TapiMakeCall(LineContext* ctx);
// Waits for the call of the open line, `ticks` at most (0: until a request); the call handle, or 0
// with the result detail set.
uint32_t WaitTapiCallHandle(LineContext* ctx, int ticks);
// Opens the modem port of the line's call into ctx->modem.tapiPort; 0 or kPortOpenFailed.
int OpenTapiCallPort(LineContext* ctx);
// Closes the call and the line.
void CloseTapiLine(LineContext* ctx);
// Waits for a call: 0 connected (the port opened), 1 error (result detail set), 3 start waiting
// again, or kModemAborted.
int WaitForTapiCall(LineContext* ctx);
// The dial string of a number: translated by the dialling rules when the session asks for it,
// else without blanks, brackets and dashes; '$' waits for a second dial tone in commas of the
// modem's pause, 'W' becomes WaitDialtoneChars, and nothing but dialling characters passes.
// Stored for the session and shown in the line record. 0, 1 (the translation failed; result
// detail 110-113) or a negative result.
int PrepareDialString(LineContext* ctx, std::string* dialString, const char* number);

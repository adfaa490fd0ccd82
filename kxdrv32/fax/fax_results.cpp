/*
 * Turns a session result code into a short fixed text by a linear search through one constant
 * table.
 */
#include "kxdrv32/fax/fax_results.h"

namespace fax {
namespace {

struct ResultName {
    int32_t code;
    const char* name;
};

// Code 21 has no enumerator: it is what PortFailureResult makes of kPortFailed, 20 - (-1). The two
// relay codes share one text, so a name cannot be turned back into its code.
constexpr ResultName kResultNames[] = {
    {kResultOk, "normal end"},
    {kResultReadError, "read error"},
    {kResultFileCreate, "file cannot be created"},
    {kResultFileWrite, "received file cannot be written"},
    {kResultUserAbort, "interrupted by the user"},
    {kResultCoding, "coding error"},
    {kResultNoPage, "no page"},
    {kResultNoMemory, "no memory"},
    {kResultNoAnswer, "no answer"},
    {kResultBusy, "busy"},
    {kResultNoFaxConnection, "fax connection not established"},
    {kResultDisconnected, "disconnection error"},
    {21, "modem input or output error"},
    {kResultOutputTimeout, "modem output time-out"},
    {kResultErrorAnswer, "modem command not recognised"},
    {kResultEchoAnswer, "modem echoed the command"},
    {kResultNoDialtone, "no dial tone"},
    {kResultInputTimeout, "modem input time-out"},
    {kResultTooManyErrors, "too many reception errors"},
    {kResultEcmRetransmission, "ECM retransmission limit exceeded"},
    {kResultNoFaxAnswer, "no answer from the fax"},
    {kResultRelayInit, "relay initialisation failed"},
    {kResultRelayInit2, "relay initialisation failed"},
    {kResultNoLogBook, "no log book"},
    {kResultPageView, "page view error"},
    {kResultImageException, "TIFF or JPEG error"},
    {kResultNoFaxAfterAnswer, "the called party answered but did not start fax reception"},
    {kResultBitmapWrite, "bitmap write error"},
    {kResultAdaptiveAnswer, "wrong adaptive answer command"},
};

}  // namespace

// Returns a string literal, so the result is never null and needs no freeing.
const char* FaxResultName(int32_t code) {
    for (const ResultName& entry : kResultNames)
        if (entry.code == code) return entry.name;
    // Unlisted codes end here, such as 10019, which PortFailureResult gives for kPortAbort: 20 +
    // 9999.
    return "unknown";
}

}  // namespace fax

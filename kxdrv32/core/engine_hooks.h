// What the engine shell calls of the layers built beside it: the port, modem and telephony layer,
// the fax and voice session code, the schedule, the service and the visible windows. Each layer
// fills its row when the engine starts (or a test fills it); an empty row means the layer is not
// in this engine, and the shell takes the path the system has for it being unavailable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LineContext;

struct ModemLayerCalls {
  // Engine-wide buffers and locks of the port layer: 0, or a negative code (-11/-12 no memory,
  // -1 a file could not be read, its name in *failedFile).
  int (*allocEngineBuffers)(std::string* failedFile) = nullptr;
  void (*freeEngineBuffers)() = nullptr;
  // The telephony lines: 0 when ready.
  int (*startEngineTapi)() = nullptr;
  void (*shutdownTapi)() = nullptr;
  // Closes the line's port and telephony line; bits as the session end gives them.
  void (*closePortAndLine)(LineContext* ctx, int bits) = nullptr;
  // Lets go of a telephony call held while rings are counted.
  void (*releaseHeldCall)(LineContext* ctx) = nullptr;
  // Gives DTMF keys to the line's collector as if the modem had reported them.
  void (*injectDtmfKeys)(LineContext* ctx, const std::string& keys) = nullptr;
  // The current dialling location of the telephony stand-in; 0 and the location, or an error.
  int (*currentDialLocation)(LineContext* ctx, int32_t* location) = nullptr;
};
extern ModemLayerCalls gModemLayer;

// The parts of the session reset that belong to the fax and the voice code.
struct SessionResetCalls {
  void (*fax)(LineContext* ctx) = nullptr;    // the fax code's fields beyond the session parameters
  void (*voice)(LineContext* ctx) = nullptr;  // silence threshold and the voice working fields
};
extern SessionResetCalls gSessionReset;

// The send schedule.
struct ScheduleCalls {
  void (*loadTimeTables)() = nullptr;
  void (*tick)() = nullptr;                       // the schedule step of the engine step
  void (*holdBack)(int seconds) = nullptr;        // no scheduled send before now + seconds
  void (*resetCheckTime)() = nullptr;             // the scheduler was switched on
};
extern ScheduleCalls gSchedule;

// Running as the system's service: the service side fills it.
struct ServiceCalls {
  // Runs this process as the service engine: nonzero when it ran (the process then ends), 0 when
  // a service engine runs already.
  int (*runAsService)(std::string_view commandLine) = nullptr;
  // True for the command line with which the service manager starts the service.
  bool (*isServiceStart)(std::string_view commandLine) = nullptr;
  // Stops and removes the installed service; 0 when done.
  int (*removeService)() = nullptr;
  // The engine serves its lines: start-up is over.
  void (*engineReady)() = nullptr;
  // Every engine step: the service's stop request is taken up here.
  void (*tick)() = nullptr;
  // A desktop engine ends on SIGTERM (a session's logout), SIGINT and SIGHUP as on " /e" too;
  // called before its lines start.
  void (*watchStopSignals)() = nullptr;
};
extern ServiceCalls gService;

// The telephony side of closing a line's devices: the call is dropped and deallocated, the line
// closed with the modem's telephony keys put back.
struct TelephonyCloseCalls {
  void (*dropCall)(LineContext* ctx, bool lineToo) = nullptr;
  void (*closeLine)(LineContext* ctx) = nullptr;
};
extern TelephonyCloseCalls gTelephonyClose;

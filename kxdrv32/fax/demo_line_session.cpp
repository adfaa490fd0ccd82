/*
 * Runs the played sessions on an engine line by giving each a LineFaxSession, whose Call feeds the
 * run and whose Finish turns the run's result into the one returned. The last page and the
 * omission of the header line are set before the run starts.
 */
#include "kxdrv32/fax/demo_line_session.h"

#include <memory>
#include <string>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/demo_line.h"
#include "kxdrv32/fax/line_fax_session.h"

namespace fax {

int SendOnDemoLine(LineContext* ctx, int firstPage, int lastPage, int mode, std::string_view dialString,
                   std::string_view document) {
  auto session = std::make_unique<LineFaxSession>(ctx);
  session->SendUpTo(lastPage);
  const int result = RunDemoSend(session->Call(), firstPage, mode, dialString, std::string(document));
  return session->Finish(result, firstPage > 0 ? firstPage : 1, mode == kSendPoll);
}

int ReceiveOnDemoLine(LineContext* ctx) {
  auto session = std::make_unique<LineFaxSession>(ctx);
  session->LeaveOutHeaderLine();
  std::string received;
  // The folder name is appended without a separator, so dataFolder has to end with one.
  const int result = RunDemoReceive(session->Call(), gEngine.dataFolder + "In/", &received);
  // The played file stands for the received one.
  ctx->session.receivedFile = received;
  return session->Finish(result, 0, true);
}

void InstallDemoLineCalls() {
  gLineJobs.runDemoReceive = &ReceiveOnDemoLine;
  // A voice job on the demonstration line shows the message the job resolved to.
  gLineJobs.runDemoSend = [](LineContext* ctx, std::string_view number) {
    // Sends from page 1 to the end; an empty number leaves out the dialling step.
    return SendOnDemoLine(ctx, 1, 0, kSendDial, number, ctx->session.voiceMessage);
  };
}

}  // namespace fax

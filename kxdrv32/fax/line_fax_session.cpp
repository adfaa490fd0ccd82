#include "kxdrv32/fax/line_fax_session.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/core/settings/settings_writers.h"
#include "kxdrv32/fax/colour_page_receiver.h"
#include "kxdrv32/fax/bitmap_page_sender.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/class2_sessions.h"
#include "kxdrv32/fax/demo_line_session.h"
#include "kxdrv32/fax/ecm_receiver.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/page_line_coder.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/send_pages.h"
#include "kxdrv32/voice/voice_message_job.h"

namespace fax {
namespace {

// The line's fax classes that the sessions tell apart.
constexpr int32_t kClass2 = 2;
constexpr int32_t kClass20 = 3;
constexpr int32_t kG3ExSupported = 0x1 | kG3ExColour | kG3ExFullColour;

// A setting of 0 is one the line does not have; the session keeps its own default then.
void TakeIfSet(int32_t& field, int32_t value) {
    if (value > 0) field = value;
}

void LoadCallSettings(LineContext* ctx, FaxCall& call, voice::ModemCallLine& line) {
    std::lock_guard lock(ctx->settingsLock);
    const LineSettings& s = ctx->settings;
    FaxCallSettings& c = call.settings;
    c.localId = s.phone;
    TakeIfSet(c.waitConnect, s.waitConnect);
    TakeIfSet(c.waitAnswer, s.waitAnswer);
    c.maxSendRate = s.maxSendRate;
    c.maxRecRate = s.maxRecRate;
    TakeIfSet(c.modemCmdPause, s.modemCmdPause);
    TakeIfSet(c.maxPagesRep, s.maxPagesRep);
    c.rtnRotatePage = s.rtnRotatePage;
    TakeIfSet(c.testQuality, s.testQuality);
    TakeIfSet(c.rtnQuality, s.rtnQuality);
    TakeIfSet(c.faxCarrierLossTimeout, s.faxCarrierLossTimeout);
    c.options = s.options;
    c.ecmMaxRepOut = s.ecmMaxRepOut;
    c.ecmMaxErrFrameOut = std::max(s.ecmMaxErrFrameOut, 0);
    TakeIfSet(c.ecmMaxRepInp, s.ecmMaxRepInp);
    c.ecmMaxErrFrameInp = std::max(s.ecmMaxErrFrameInp, 0);
    c.capabilities.ecm64 = s.ecm64;
    // Two-dimensional coding and colour (JPEG) pages both ways where the line allows them; the
    // 300 x 300 resolution is neither offered nor sent.
    c.capabilities.g3ExEnableIn = s.g3ExEnableIn & kG3ExSupported;
    c.capabilities.g3ExEnableOut = s.g3ExEnableOut & kG3ExSupported;
    c.direction = s.direction;
    c.pollingFile = s.pollingFile;
    c.demoLine = ctx->demoJob != 0;
    c.modemEcm = ctx->modem.setup.ecmCap;
    c.hardwareFlow = (ctx->modem.flowControlMode & 0x2) != 0;
    call.link.session.PageLengthCode = ctx->modem.setup.pageLengthCap;
    call.link.minSendIndex = std::clamp(s.minSendRate, 0, 13);
    call.link.minRecIndex = std::clamp(s.minRecRate, 0, 13);

    line.dialSettings.waitAnswer = c.waitAnswer;
    TakeIfSet(line.dialSettings.maxPhoneLen, s.maxPhoneLen);
    if (!s.handSend.empty()) line.dialSettings.handSend = s.handSend;
    line.dialSettings.busyOff = s.busyOff != 0;
    line.dialSettings.addDialAtd = s.addDialAtd != 0;
    line.dialSettings.dataModeDialing = s.dataModeDialing != 0;
    line.dialSettings.afterOnLineDialing = s.afterOnLineDialing != 0;
    const size_t types = std::min(line.waitSettings.ringLimitOfType.size(), s.rings.size());
    for (size_t i = 0; i < types; ++i) TakeIfSet(line.waitSettings.ringLimitOfType[i], s.rings[i]);
}

// The modem runs T.30 itself: the engine drives it with the command set of its class.
bool ModemRunsT30(int32_t faxClass) { return faxClass == kClass2 || faxClass == kClass20; }

}  // namespace

// --- PipelineSendPages ---

int PipelineSendPages::CheckDocument(const std::string& file, int firstPage) {
    pages_.transferMode = kTransferSend;
    // A preload of the document before has ended with it.
    if (pages_.calls.stopPreload) pages_.calls.stopPreload();
    return CheckDocumentPages(pages_, firstPage, file);
}

int PipelineSendPages::LoadPage(const std::string& file, int page) {
    // Every page a send loads carries the header line, unless the settings or the job leave it out.
    pages_.headerPending = pages_.settings.headerOn && pages_.jobMode != 1 ? 1 : 0;
    return LoadPageToSend(pages_, file, page);
}

int PipelineSendPages::SendPageData(CodedPageOutput* ecm) {
    pages_.transferMode = kTransferSend;
    pages_.modemOutput = &output_;
    pages_.ecmOutput = ecm;
    output_.StartPage();
    int r = pages_.pageFromBitmap ? SendBitmapPage(pages_)
                                  : TransferPageScanlines(pages_, pages_.pageBuffer.data(), pages_.counters.pageDataBytes);
    int flushed = output_.Flush();
    return r != 0 ? r : flushed;
}

void PipelineSendPages::ReleasePageBitmaps() {
    if (pages_.calls.releasePageBitmaps) pages_.calls.releasePageBitmaps();
}

// --- PipelineReceivePages ---

int PipelineReceivePages::CreateFile() {
    pages_.transferMode = kTransferReceive;
    int r = CreateReceivedFaxFile(pages_);
    if (r == 0) keptFile_ = pages_.receivedPath;
    return r;
}

int PipelineReceivePages::BeginPage() {
    return BeginReceivedPage(pages_);
}

int PipelineReceivePages::ReceivePageData() {
    pages_.transferMode = kTransferReceive;
    const FaxSessionParams& session = pages_.link.session;
    if (session.SessionFlags & kSessionColour) return ReceiveColourPage(pages_);
    // Two-dimensional and 300 dpi pages are logged as the TIFF pages they are kept as.
    const bool tiffPage = (session.SessionFlags & kSessionMr) || session.ResolutionCode >= 2;
    if (tiffPage) PageLog(pages_, "Getting 2D page is started");
    int r = TransferPageScanlines(pages_, nullptr, 0);
    // Frames corrected in place came after the line decoder had passed their place.
    if (r >= 0 && pages_.received.pageCorrected && RecountReceivedPageLines(pages_) != 0) return kSessionEndedByRemote;
    if (tiffPage) PageLog(pages_, "Getting tiff page is stopped: %d lines", pages_.counters.pageLines);
    return r;
}

int PipelineReceivePages::WritePage() {
    return WriteReceivedPageData(pages_, 1);
}

void PipelineReceivePages::FinishPage() {
    AddPageLineTotals(pages_);
    FinishReceivedPage(pages_);
}

ReceivedPageFacts PipelineReceivePages::Facts() {
    const FaxPageCounters& c = pages_.counters;
    ReceivedPageFacts facts;
    facts.pages = c.documentPages;
    const int n = std::clamp(c.documentPages, 0, kPageTableEntries);
    if (n > 0) facts.pageBytes = std::max(c.pageOffsets[n] - c.pageOffsets[n - 1] - kPageDirectoryBytes, 0);
    facts.documentBytes = c.pageDataBytes;
    facts.lines = c.pageLines;
    facts.badLines = c.pageBadLines;
    facts.failed = pages_.link.session.PostPageCode == kPostPageFailed;
    return facts;
}

int PipelineReceivePages::DiscardPage() { return DiscardReceivedPage(pages_); }

void PipelineReceivePages::DeleteFile() {
    pages_.receivedMark.Release();
    if (!pages_.receivedPath.empty()) std::remove(pages_.receivedPath.c_str());
    if (keptFile_ == pages_.receivedPath) keptFile_.clear();
    pages_.receivedPath.clear();
}

void PipelineReceivePages::SetModemCorrects(bool corrects) { pages_.received.modemCorrects = corrects ? 1 : 0; }

void PipelineReceivePages::CloseDocument() {
    pages_.receivedMark.Release();
    if (!pages_.receivedPath.empty()) keptFile_ = pages_.receivedPath;
    pages_.receivedPath.clear();
}

// MakeMessageFileName's kind of a received fax (.tif).
constexpr int kReceivedFaxNameKind = 2;

// --- LineFaxSession ---

LineFaxSession::LineFaxSession(LineContext* ctx)
    : ctx_(ctx),
      port_(ctx),
      link_(port_, ctx->faxSession),
      line_(link_, ctx),
      pages_(link_, ctx->faxPageCounters),
      sendPages_(pages_),
      receivePages_(pages_),
      call_(link_, line_) {
    call_.sendPages = &sendPages_;
    call_.receivePages = &receivePages_;
    line_.AttachPages(&pages_);
    PreparePages(pages_, *ctx);
    pages_.calls.nextReceivedFileName = [ctx] {
        // The name the user chose on the naming page, when there is one; else the numbered name.
        int32_t format;
        {
            std::lock_guard lock(gEngine.settingsLock);
            format = gEngine.settings.inpFileNameFormat;
        }
        if (format != 0) {
            std::string path;
            MakeMessageFileName(ctx, &path, kReceivedFaxNameKind, static_cast<uint32_t>(format));
            if (!path.empty()) {
                ctx->messageFilePath = path;
                return path;
            }
        }
        return NextFaxFileName(ctx) == 0 ? ctx->messageFilePath : std::string();
    };
    LoadCallSettings(ctx, call_, line_);
    if (ModemRunsT30(ctx->faxSession.FaxClassInUse))
        line_.callType = ctx->faxSession.FaxClassInUse == kClass2 ? voice::kCallClass2Fax : voice::kCallClass20Fax;
    ecmLimits_.maxRepeats = call_.settings.ecmMaxRepInp;
    ecmLimits_.maxBadFrames = call_.settings.ecmMaxErrFrameInp;
    ecmLimits_.minSpeedIndex = link_.minRecIndex;
    pages_.calls.receiveEcmBlock = [this](int timeoutTicks) {
        return ReceiveEcmBlock(pages_, line_, ecmLimits_, timeoutTicks);
    };
}

int LineFaxSession::Finish(int result, int firstPage, bool received) {
    if (pages_.calls.stopPreload) pages_.calls.stopPreload();
    SessionState& w = ctx_->session;
    w.resultCode = link_.sessionResult;
    // The session's end maps the line's result code into the record and the main program's
    // event: the fax layer's outcome is that code (0 when the call went through).
    ctx_->resultDetail = link_.sessionResult;
    // Sending, the count is the pages the remote confirmed, plus the one the session's end takes
    // off again for a result that is not 0.
    // A message the answering machine took keeps its length (tenths of a second) in the count.
    if (received && MessageFileKind(w.receivedFile) != 1)
        w.pagesReceived = call_.pagesDone;
    else
        w.pagesSent = firstPage - 1 + call_.pagesDone + (w.resultCode != 0 ? 1 : 0);
    if (!receivePages_.KeptFile().empty()) ctx_->session.receivedFile = receivePages_.KeptFile();
    return result;
}

// --- The dispatchers ---

int SendFax(LineContext* ctx, int firstPage, int lastPage, int mode, std::string_view dialString,
            std::string_view document) {
    if (ctx->demoJob) {
        return SendOnDemoLine(ctx, firstPage, lastPage, mode, dialString, document);
    }
    const int32_t faxClass = ctx->faxSession.FaxClassInUse;
    auto session = std::make_unique<LineFaxSession>(ctx);
    session->SendUpTo(lastPage);
    const std::vector<std::string> documents{std::string(document)};
    const int r = ModemRunsT30(faxClass)
                      ? Class2FamilySend(session->Call(), DialectOfClass(faxClass), firstPage, mode, dialString, documents)
                      : Class1Send(session->Call(), firstPage, mode, dialString, documents);
    return session->Finish(r, firstPage, mode == kSendPoll);
}

int ReceiveFax(LineContext* ctx, int mode) {
    int result;
    const int32_t faxClass = ctx->faxSession.FaxClassInUse;
    if (ctx->demoJob) {
        if (gLineJobs.runDemoReceive) {
            result = gLineJobs.runDemoReceive(ctx);
        } else {
            LogText(ctx, "!! Receiving a fax: the demonstration line is not available");
            ctx->resultDetail = kDetailFaxNotAvailable;
            result = 1;
        }
    } else {
        auto session = std::make_unique<LineFaxSession>(ctx);
        const int r = ModemRunsT30(faxClass) ? Class2FamilyReceive(session->Call(), DialectOfClass(faxClass), mode)
                                             : Class1Receive(session->Call(), mode);
        result = session->Finish(r, 0, true);
    }
    SaveNextMessageNames(ctx);
    return result;
}

void InstallFaxSessionCalls() {
    gLineJobs.sendFax = [](LineContext* ctx, int firstPage, int lastPage, int polling, std::string_view number,
                           std::string_view document) {
        return SendFax(ctx, firstPage, lastPage, polling ? kSendPoll : kSendDial, number, document);
    };
    gLineJobs.receiveFax = &ReceiveFax;
    gLineJobs.sendVoiceMessage = [](LineContext* ctx, std::string_view file, std::string_view number, int kind) {
        auto session = std::make_unique<LineFaxSession>(ctx);
        ctx->sessionLog.sentDocument = std::string(file);
        // A scheduled job that forwards a received message names its log book record.
        const ScheduleJobDetail& detail = ctx->scheduleJob.detail;
        const int32_t forwarded =
            (kind & kKindScheduled) && (detail.options & 1) ? static_cast<int32_t>(detail.logSerial) : 0;
        int r = voice::SendVoiceMessage(session->Line(), std::string(file), number, forwarded);
        ctx->resultDetail = session->Link().sessionResult;
        if (voice::VoiceLine* v = session->Line().Voice(); v && v->hangUp) v->hangUp();
        return r;
    };
}

}  // namespace fax

// The fax sessions of a line: SendFax and ReceiveFax pick the protocol by the line's fax class and
// run it on the line's modem, with the line's dialling and ring wait, and the pages going through
// the page pipeline (the page loader and line coder sending, the received-fax writer receiving).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kxdrv32/core/modem/line_fax_port.h"
#include "kxdrv32/fax/ecm_receiver.h"
#include "kxdrv32/fax/engine_fax_line.h"
#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/fax/fax_pages.h"

struct LineContext;

namespace fax {

// The documents to send, page by page, through the page loader and the line coder.
class PipelineSendPages final : public SendPages {
public:
    explicit PipelineSendPages(FaxPages& pages) : pages_(pages), output_(pages.link.port) {}
    int CheckDocument(const std::string& file, int firstPage) override;
    int PageCount() override { return pages_.counters.documentPages; }
    int LoadPage(const std::string& file, int page) override;
    int SendPageData(CodedPageOutput* ecm) override;
    int PageLines() override { return pages_.counters.pageLines; }
    void ReleasePageBitmaps() override;

private:
    FaxPages& pages_;
    ModemPageOutput output_;
};

// The received document, written page by page by the received-fax writer into the line's
// receive folder under the line's naming rule.
class PipelineReceivePages final : public ReceivePages {
public:
    explicit PipelineReceivePages(FaxPages& pages) : pages_(pages) {}
    int CreateFile() override;
    bool HasFile() override { return !pages_.receivedPath.empty(); }
    std::string FilePath() override { return pages_.receivedPath; }
    int BeginPage() override;
    int ReceivePageData() override;
    int WritePage() override;
    void FinishPage() override;
    ReceivedPageFacts Facts() override;
    int DiscardPage() override;
    void DeleteFile() override;
    void CloseDocument() override;
    void SetModemCorrects(bool corrects) override;
    // The received file the call kept last (the PDF made of it, where one was); empty when it
    // kept none.
    const std::string& KeptFile() const { return pages_.receivedPath.empty() ? keptFile_ : pages_.receivedPath; }

private:
    FaxPages& pages_;
    std::string keptFile_;
};

// Everything one fax session of a line works with, made from the line's context and settings.
class LineFaxSession {
public:
    explicit LineFaxSession(LineContext* ctx);
    FaxCall& Call() { return call_; }
    FaxLink& Link() { return link_; }
    EngineFaxLine& Line() { return line_; }
    // The session's result, pages and received file go to the line's session state, where the
    // session's end finds them for the log book. `firstPage` is the first page a send began with,
    // 0 for a reception.
    int Finish(int result, int firstPage, bool received);
    // A send stops after `lastPage` of its document; 0 sends to the document's end.
    void SendUpTo(int lastPage) { pages_.lastPageToSend = lastPage; }
    // The pages go without the header line (a document played as a received one).
    void LeaveOutHeaderLine() { pages_.jobMode = 1; }

private:
    LineContext* ctx_;
    LineFaxPort port_;
    FaxLink link_;
    EngineFaxLine line_;
    FaxPages pages_;
    PipelineSendPages sendPages_;
    PipelineReceivePages receivePages_;
    FaxCall call_;
    EcmReceiveLimits ecmLimits_;
};

// Mode 0 dials and sends, 1 dials and polls, 3 sends on the call already made; a send goes from
// `firstPage` to `lastPage` (0: the document's end). 0, 1 with the session result stored, or a
// negative code.
int SendFax(LineContext* ctx, int firstPage, int lastPage, int mode, std::string_view dialString,
            std::string_view document);
// Mode 0 answers now, 1 answers a prepared modem, 2 waits for a call, 3 turns this station's call
// around. 0, 1 with the session result stored, or a negative code.
int ReceiveFax(LineContext* ctx, int mode);

// Fills the line thread's fax session rows.
void InstallFaxSessionCalls();

}  // namespace fax

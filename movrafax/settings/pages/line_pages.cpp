#include "movrafax/settings/pages/line_pages.h"

#include "movrafax/settings/pages/adaptive_answer_page.h"
#include "movrafax/settings/pages/aon_display_page.h"
#include "movrafax/settings/pages/aon_general_page.h"
#include "movrafax/settings/pages/aon_request_page.h"
#include "movrafax/settings/pages/aon_signal_page.h"
#include "movrafax/settings/pages/auto_receive_page.h"
#include "movrafax/settings/pages/cid_fields_page.h"
#include "movrafax/settings/pages/dial_rules_page.h"
#include "movrafax/settings/pages/line_devices_page.h"
#include "movrafax/settings/pages/list_filter_page.h"
#include "movrafax/settings/pages/manual_receive_page.h"
#include "movrafax/settings/pages/memory_modem_page.h"
#include "movrafax/settings/pages/ring_mode_page.h"
#include "movrafax/settings/pages/service_files_page.h"
#include "movrafax/settings/pages/snoop_display_page.h"
#include "movrafax/settings/pages/snoop_modem_page.h"
#include "movrafax/settings/pages/snoop_page.h"
#include "movrafax/settings/pages/snoop_signals_page.h"
#include "movrafax/settings/pages/subst_page.h"
#include "movrafax/settings/pages/tts_page.h"
#include "movrafax/settings/pages/tts_phrases_page.h"
#include "movrafax/settings/pages/voice_general_page.h"
#include "movrafax/settings/pages/voice_record_page.h"
#include "movrafax/settings/pages/voice_signals_page.h"

namespace movrafax {

TLinePages CreateLinePages(TPageContext& context, TSnoopMode& snoopMode, QWidget* parent) {
  TLinePages line;
  std::vector<TSettingsPage*>& pages = line.pages;
  pages.push_back(new TManualReceivePage(context, parent));
  pages.push_back(new TAutoReceivePage(context, parent));
  pages.push_back(new TAdaptiveAnswerPage(context, parent));
  pages.push_back(new TRingModePage(context, parent));
  pages.push_back(new TSubstPage(context, parent));
  pages.push_back(new TMemoryModemPage(context, parent));
  auto* listFilter = new TListFilterPage(context, parent);
  pages.push_back(listFilter);
  pages.push_back(new TAonSignalPage(context, parent));
  pages.push_back(new TVoiceSignalsPage(context, parent));
  pages.push_back(new TVoiceGeneralPage(context, parent));
  line.voiceDetect = new TVoiceDetectPage(context, parent);
  pages.push_back(line.voiceDetect);
  pages.push_back(new TVoiceRecordPage(context, parent));
  pages.push_back(new TLineDevicesPage(context, parent));
  // The kind and format page before the display page: its check of the groupings at save comes
  // first.
  auto* aonDisplay = new TAonDisplayPage(context, parent);
  auto* aonGeneral = new TAonGeneralPage(context, *aonDisplay, parent);
  auto* aonRequest = new TAonRequestPage(context, *aonGeneral, parent);
  aonGeneral->requestBit = [aonRequest](int32_t loadedBit) { return aonRequest->RequestBit(loadedBit); };
  aonDisplay->resetGroups = [aonGeneral] { aonGeneral->SetDefaultDigitGroups(); };
  aonDisplay->filterMode = [listFilter] { return listFilter->FilterMode(); };
  context.callerIdKind = [aonGeneral] { return aonGeneral->CallerIdKind(); };
  pages.push_back(aonGeneral);
  pages.push_back(aonDisplay);
  pages.push_back(aonRequest);
  pages.push_back(new TCidFieldsPage(context, parent));
  // After the recognition page: it adds its bits to the answer-mode words that page stores.
  pages.push_back(new TServiceFilesPage(context, parent));
  pages.push_back(new TSnoopDisplayPage(context, parent));
  pages.push_back(new TTTSPage(context, parent));
  pages.push_back(new TTTSPhrasesPage(context, parent));
  auto* snoopModem = new TSnoopModemPage(context, snoopMode, parent);
  auto* snoopSignals = new TSnoopSignalsPage(context, [snoopModem] { return snoopModem->HiddenConnection(); }, parent);
  snoopModem->onHookChanged = [snoopSignals] { snoopSignals->cbSNOOP_OnHookClick(); };
  pages.push_back(snoopModem);
  pages.push_back(snoopSignals);
  pages.push_back(new TDialRulesPage(context, snoopMode, parent));
  // Last: it stores the mode word the other registration pages add their bits to.
  pages.push_back(new TSnoopPage(context, snoopMode, parent));
  return line;
}

}  // namespace movrafax

/*
 * Builds one labelled edit per row of kPhrases and moves the phrases between those edits and the
 * speech section of the settings. One index ties together kPhrases, edits_ and loaded_, so the
 * order of the rows matters. LoadPage fills loaded_ and the edits, SavePage hands the batch the
 * loaded and the present text, and PageSaved then makes the present text the new basis for
 * comparison.
 */
#include "movrafax/settings/pages/tts_phrases_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "shared_records/tts_phrases.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

struct TPhrase {
  const char* edit;
  const char* key;     // null: not stored
  const char* phrase;  // its default's key in the shared table
};
// The rows with a key come first and fill loaded_ (six); the loops over loaded_ pass the key on
// without testing it for null. The whole table must have as many rows as edits_ (eight).
const TPhrase kPhrases[] = {
    {"edTTSNumber", "number", "number"},
    {"edNotDefine", "nonumber", "nonumber"},
    {"edAllwavin", "allwavin", "allwavin"},
    {"edNewwavin", "newwavin", "newwavin"},
    {"edRefrain", "refrain", "refrain"},
    {"edTTSCallerData", "aonform", "aonform"},
    {"edAllFaxIn", nullptr, "allfaxin"},
    {"edNewfaxin", nullptr, "newfaxin"},
};

// The default in the user's language, as the engine speaks it while the key is absent.
const char* DefaultText(const TPhrase& phrase) { return TtsPhraseDefaultText(phrase.phrase, !kx::IsRussian); }

const TControlText kTexts[] = {
    {"lb_edTTSNumber", "Перед номером", "cpdTTSNumber", lsMovraFax},
    {"lb_edNotDefine", "Номер не определен", "cpdNotDefined", lsMovraFax},
    {"lb_edAllwavin", "Всего голосовых сообщений", "cpdAllWavIn", lsMovraFax},
    {"lb_edNewwavin", "Новых голосовых сообщений", "cpdNewWavIn", lsMovraFax},
    {"lb_edRefrain", "Перед каждым сообщением", "cpdTTSRefrain", lsMovraFax},
    {"lb_edTTSCallerData", "Данные звонящего", "cpdCallerInfo", lsMovraFax},
    {"lb_edAllFaxIn", "Всего факсов", "cpdAllFaxIn", lsMovraFax},
    {"lb_edNewfaxin", "Новых факсов", "cpdNewFaxIn", lsMovraFax},
    {"DefaultBtn", "По умолчанию", "cDefault", lsCommon},
};

}  // namespace

TTTSPhrasesPage::TTTSPhrasesPage(const TPageContext& context, QWidget* parent) : TLinePage("shTTS1", context, parent) {
  for (size_t i = 0; i < edits_.size(); ++i) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(this);
    label->setObjectName(QString("lb_") + kPhrases[i].edit);
    label->setMinimumWidth(220);
    edits_[i] = new QLineEdit(this);
    edits_[i]->setObjectName(kPhrases[i].edit);
    label->setBuddy(edits_[i]);
    row->addWidget(label);
    row->addWidget(edits_[i], 1);
    pageLayout()->addLayout(row);
  }
  auto* defaults = new QPushButton(this);
  defaults->setObjectName("DefaultBtn");
  pageLayout()->addWidget(defaults, 0, Qt::AlignLeft);
  pageLayout()->addStretch(1);
  connect(defaults, &QPushButton::clicked, this, [this] { SetDefaultTTSPhrases(); });
}

std::span<const TControlText> TTTSPhrasesPage::Texts() const { return kTexts; }

void TTTSPhrasesPage::LoadPage() {
  for (size_t i = 0; i < loaded_.size(); ++i) {
    // An absent key reads as the default phrase, so loaded_ holds the text shown, and a page left
    // alone has equal old and new texts.
    loaded_[i] = kx::ReadIniString(WT_TTSSection(), kPhrases[i].key, DefaultText(kPhrases[i]));
    edits_[i]->setText(QString::fromStdString(loaded_[i]));
  }
  // Starts at row 6, the first without a key: each load shows the default there again.
  for (size_t i = loaded_.size(); i < edits_.size(); ++i) edits_[i]->setText(DefaultText(kPhrases[i]));
}

bool TTTSPhrasesPage::SavePage(TSettingsBatch& batch) {
  for (size_t i = 0; i < loaded_.size(); ++i)
    batch.Text(WT_TTSSection(), kPhrases[i].key, loaded_[i], edits_[i]->text().toStdString());
  return true;
}

void TTTSPhrasesPage::PageSaved() {
  // Without this a second save would compare with the texts from before the first.
  for (size_t i = 0; i < loaded_.size(); ++i) loaded_[i] = edits_[i]->text().toStdString();
}

void TTTSPhrasesPage::SetDefaultTTSPhrases() {
  // loaded_ stays as it was, so SavePage still sees the defaults as a change against the stored
  // phrases.
  for (size_t i = 0; i < edits_.size(); ++i) edits_[i]->setText(DefaultText(kPhrases[i]));
}

}  // namespace movrafax

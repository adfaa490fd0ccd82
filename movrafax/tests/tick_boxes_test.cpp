// The main window's tick goes on while a box that work asked for by the tick shows is open: the
// first start's tip and set-up, the box of a bad document handed over from another start, and the
// question of a close asked for during a session. The box stands in for the real one and keeps a
// loop of its own going, as a modal box does, and counts the ticks meanwhile.
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>

#include "movrafax/engine_events.h"
#include "movrafax/handover.h"
#include "movrafax/main_texts.h"
#include "movrafax/tests/main_window_fixture.h"

namespace movrafax {
namespace {

class TickBesideBoxes : public testing::TMainWindowFixture {
 protected:
  void TearDown() override {
    TKXForm1::OpenSettingsDialog = nullptr;
    TipHooks.box = {};
    TMainWindowFixture::TearDown();
  }
  // The ticks of the window while a box is open.
  uint32_t TicksWhileOpen() {
    const uint32_t before = form_->Ticks();
    QTest::qWait(600);
    return form_->Ticks() - before;
  }
};

TEST_F(TickBesideBoxes, TheTickGoesOnWhileABoxItAskedForIsOpen) {
  struct TCase {
    const char* what;
    std::function<void()> ask;
  };
  static uint32_t during = 0;
  static bool shown = false;
  const TCase cases[] = {
      {"the first start's set-up",
       [] {
         TKXForm1::OpenSettingsDialog = [](TSettingsHost& host, QWidget*, bool firstRun) {
           EXPECT_TRUE(firstRun);
           auto& form = dynamic_cast<TKXForm1&>(host);
           shown = true;
           const uint32_t before = form.Ticks();
           QTest::qWait(600);
           during = form.Ticks() - before;
           return true;
         };
       }},
      {"a bad document handed over",
       [this] {
         const std::string empty = data_ + "empty.tif";
         std::ofstream{empty};
         ASSERT_TRUE(WriteHandover({empty}));
       }},
      {"a close asked for during a session",
       [this] {
         Record()->lineState = kLineStateSending;
         answer_ = kx::mrNo;
         EventRequests.CloseRequested = true;
       }},
  };
  kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
    boxes_.push_back(request.text);
    shown = true;
    during = TicksWhileOpen();
    return answer_;
  });
  TipHooks.box = [this](int32_t tip, int32_t, int32_t, const std::string&) {
    boxes_.push_back("tip " + std::to_string(tip));
    return 1;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    shown = false;
    during = 0;
    boxes_.clear();
    c.ask();
    EXPECT_TRUE(QTest::qWaitFor([] { return shown; }, 10000)) << "no box";
    EXPECT_GT(during, 3u) << "the tick stood still while the box was open";
    EXPECT_TRUE(form_->isVisible());
    Record()->lineState = kLineStateNone;
  }
}

}  // namespace
}  // namespace movrafax

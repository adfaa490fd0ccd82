// The line window's face during real fax calls on the faxsim bench: the session runs on its own
// thread as a line thread does, the face follows it on the Qt thread, and its texts and page are
// looked at while a page is received and while one is sent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

#include "client/common/tests/widgets_test_support.h"
#include <spandsp.h>

#include "kxdrv32/core/desktop/line_face.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/tests/line_session_fixture.h"
#include "platform/testing/test_env.h"

namespace fax {
namespace {

constexpr int kPageRows = 600;

class LineFaceLine : public test::LineSession {
protected:
    void SetUp() override {
        kx::testing::App();
        LineSession::SetUp();
        ctx_->statusRecord = &record_;
    }
    void TearDown() override {
        ctx_->statusRecord = nullptr;
        LineSession::TearDown();
    }

    // Runs the job on a thread of its own while the face refreshes; `look` is called on the Qt
    // thread once a page has drawn more than `lines` display lines.
    template <class Job, class Look>
    void WhileAPageIsDrawn(Job job, int32_t lines, Look look) {
        TLineFace face(ctx_);
        face.show();
        std::atomic<bool> done{false};
        int result = -1;
        std::thread line([&] {
            result = job();
            done = true;
        });
        bool looked = false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(200);
        while (!done && std::chrono::steady_clock::now() < limit) {
            QTest::qWait(20);
            if (!looked && ctx_->pageView.linesDrawn > lines) {
                face.Refresh();
                look(face);
                looked = true;
            }
        }
        line.join();
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(looked) << "no page was drawn";
    }

    platform::testing::IsolatedObjects objects_;  // the page views of this test's own
    LineRecord record_{};
};

TEST_F(LineFaceLine, TheWindowFollowsAReceptionWithItsTextsAndThePageArriving) {
    std::string source = folder_.File("source.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 1, kPageRows));
    Start({"--mode", "call", "--tx", source, "--ident", "REMOTE 7"});
    WhileAPageIsDrawn([&] { return gLineJobs.receiveFax(ctx_, kReceiveWaitForCall); }, 40, [&](TLineFace& face) {
        EXPECT_TRUE(face.windowTitle().startsWith("MovraEngine: Прием - ")) << face.windowTitle().toStdString();
        EXPECT_TRUE(face.windowTitle().endsWith(".tif")) << face.windowTitle().toStdString();
        EXPECT_EQ(face.FieldText(kCtlResolution), "Standart") << "a fine page";
        EXPECT_FALSE(face.FieldText(kCtlSpeed).isEmpty());
        EXPECT_EQ(face.FieldText(kCtlPage), "1");
        EXPECT_EQ(face.ButtonState(kCtlReceive), kButtonDisabled);
        EXPECT_FALSE(face.findChild<QToolButton*>("control104")->isEnabled());
        EXPECT_FALSE(kx::testing::SaveGrab(face, "kxdrv32_line_window_real_reception").empty());
    });
    EXPECT_EQ(ctx_->session.resultCode, kResultOk);
    EXPECT_EQ(RemoteResult().Number("completion"), T30_ERR_OK);
}

TEST_F(LineFaceLine, TheWindowFollowsASendWithItsTextsAndThePageGoingOut) {
    std::string source = folder_.File("letter.tif");
    ASSERT_TRUE(test::WritePatternTiff(source, 1, kPageRows));
    Start({"--rx", folder_.File("remote.tif"), "--ident", "REMOTE 8"});
    WhileAPageIsDrawn([&] { return gLineJobs.sendFax(ctx_, 1, 0, 0, "5551234", source); }, 40, [&](TLineFace& face) {
        EXPECT_EQ(face.windowTitle(), "MovraEngine: Передача - letter.tif");
        EXPECT_EQ(face.FieldText(kCtlResolution), "Standart");
        EXPECT_FALSE(face.FieldText(kCtlSpeed).isEmpty());
        EXPECT_EQ(face.FieldText(kCtlPage), "1");
        EXPECT_FALSE(kx::testing::SaveGrab(face, "kxdrv32_line_window_real_send").empty());
    });
    EXPECT_EQ(RemoteResult().Number("completion"), T30_ERR_OK);
}

}  // namespace
}  // namespace fax

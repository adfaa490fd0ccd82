// What the wizards' tests share: clicks as a user makes them, the message boxes answered and kept,
// files read and written, and grabs of the windows kept in test-artifacts/.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "client/common/message_dialogs.h"
#include "client/common/tests/widgets_test_support.h"
#include "install/common/tests/install_test_support.h"

namespace kxsetup::testing {

using kxinstall::testing::Read;
using kxinstall::testing::Write;

template <class W>
W* Find(QWidget* parent, const char* name) {
    W* widget = parent->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A click on a visible, enabled button of `parent`; false when it cannot be clicked.
inline bool Click(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QAbstractButton*>(name);
    if (!button || !button->isEnabled() || !button->isVisible()) {
        ADD_FAILURE() << name << (button ? " cannot be clicked" : " is missing");
        return false;
    }
    // Near the left edge: a box's or a radio button's mark, inside a push button.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(std::min(8, button->width() / 2), button->height() / 2));
    return true;
}

// The message boxes of a run: each kept, answered by `answer` (or with its first button, the
// default one).
class TBoxes {
public:
    using Answer = std::function<int(const kx::TMessageBoxRequest&)>;
    TBoxes() {
        kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
            seen.push_back(request);
            if (answer) {
                if (const int result = answer(request)) return result;
            }
            return request.buttons.empty() ? kx::mrOk : request.buttons.front().result;
        });
    }
    ~TBoxes() { kx::SetMessageBoxDouble({}); }
    std::string Texts() const {
        std::string all;
        for (const kx::TMessageBoxRequest& box : seen) all += "[" + box.caption + "] " + box.text + "\n";
        return all;
    }
    std::vector<kx::TMessageBoxRequest> seen;
    Answer answer;  // 0: the default
};

inline void Grab(QWidget& widget, const std::string& name) {
    EXPECT_FALSE(kx::testing::SaveGrab(widget, name).empty()) << name;
}

}  // namespace kxsetup::testing

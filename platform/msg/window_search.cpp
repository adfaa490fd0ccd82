// Finding windows of every process of the user by class name and caption.
#include "platform/msg/window_folder.h"

namespace platform {

void EnumWindows(const std::function<bool(const WindowInfo&)>& visit) {
    // The list is complete before the first visit, so windows created or destroyed by the visitor
    // do not change this walk. It belongs to the loop alone, which is why the strings can be moved
    // out.
    for (msg_detail::WindowRecord& record : msg_detail::LiveWindowRecords()) {
        WindowInfo info{record.window, record.processId, std::move(record.className), std::move(record.caption)};
        if (!visit(info)) return;
    }
}

std::vector<WindowId> FindWindows(std::string_view className, std::string_view captionPrefix) {
    std::vector<WindowId> found;
    EnumWindows([&](const WindowInfo& info) {
        if (info.className == className && std::string_view(info.caption).starts_with(captionPrefix))
            found.push_back(info.window);
        return true;
    });
    return found;
}

WindowId FindWindow(std::string_view className, std::string_view captionPrefix) {
    WindowId found = 0;
    EnumWindows([&](const WindowInfo& info) {
        if (info.className == className && std::string_view(info.caption).starts_with(captionPrefix))
            found = info.window;
        // Stops at the first match, the lowest id. Comparing with 0 works because no window has
        // that id.
        return found == 0;
    });
    return found;
}

}  // namespace platform

// The picture of a page being sent from the line's page bitmap, published into the line's page
// view: the header band, unless it is drawn into the page, above the page, both reduced by the
// view's scale into grey rows.
#pragma once

struct LineContext;

namespace fax {

// Copies the scaled page bitmap (and header band) into the line's PageViewShared while one is
// published. Standard pages are shown only at scales above 3: below that the session's
// redraw-later flag is set instead. 0; a scaled page that cannot be read sets the session result
// kResultPageView and is logged.
int UpdatePageViewImage(LineContext* ctx);

}  // namespace fax

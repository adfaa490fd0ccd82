// An X server of the test's own (Xvfb) on a display number it finds free, for tests that need the
// program on a real X display rather than offscreen.
#pragma once

#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/test_env.h"

namespace movrafax::testing {

// Ended with the object.
class TVirtualDisplay {
 public:
  TVirtualDisplay() {
    if (!server_.started()) return;
    if (const auto number = server_.ReadLine(30000); number && !number->empty()) name_ = ":" + *number;
  }
  ~TVirtualDisplay() {
    server_.Kill(SIGTERM);
    server_.Wait();
  }
  TVirtualDisplay(const TVirtualDisplay&) = delete;
  TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;
  // ":<n>", or empty when the server did not start.
  const std::string& Name() const { return name_; }
  std::string Log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  platform::testing::TempFolder folder_;
  std::string log_ = folder_.path() + "/xvfb.log";
  // The server tells the number it took on its standard output.
  platform::testing::Child server_{{"/bin/sh", "-c",
                                    "exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 2>" + log_}};
  std::string name_;
};

}  // namespace movrafax::testing

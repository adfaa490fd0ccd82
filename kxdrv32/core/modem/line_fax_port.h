// The fax protocol's port on a line's modem: every call goes through the line's port layer, so the
// fax sessions keep the abort rule, the logs and the errors of every other modem conversation.
#pragma once

#include "kxdrv32/fax/fax_port.h"

struct LineContext;

class LineFaxPort final : public fax::FaxPort {
 public:
  explicit LineFaxPort(LineContext* ctx) : ctx_(ctx) {}
  // The line whose modem this port is.
  LineContext* Line() const { return ctx_; }

  int ReadByte(int ticks) override;
  int WriteBytes(std::span<const uint8_t> bytes) override;
  int SendCommand(std::string_view text) override;
  int ReadResponse(int ticks, std::string& line) override;
  int Sleep(int ms) override;
  uint32_t Ticks() override;
  int SetFlowMode(bool sending) override;
  void PurgeInput() override;
  void PurgeOutput() override;
  uint32_t BytesWritten() override;
  void SetLineRate(int bitsPerSecond) override;
  void HandleDleEvent(int code) override;
  void Log(std::string_view text) override;
  void LogBytes(bool sent, std::span<const uint8_t> bytes) override;

 private:
  LineContext* ctx_;
};

/*
 * Passes a line's status text and touch-tone keys between threads, by copy and under textsLock, so
 * no caller holds a reference into the context.
 */
#include "kxdrv32/core/line_context.h"

#include <new>
#include <utility>

#include "platform/clock/clock.h"

void SetStatusText(LineContext* ctx, std::string_view text) {
  std::lock_guard lock(ctx->textsLock);
  ctx->statusText = text;
}

std::string StatusText(LineContext* ctx) {
  std::lock_guard lock(ctx->textsLock);
  return ctx->statusText;
}

namespace {
constexpr size_t kMostGivenKeys = 31;
constexpr uint32_t kGivenKeysKeptMs = 9000;
}  // namespace

void GiveDtmfKeys(LineContext* ctx, const std::string& keys) {
  std::lock_guard lock(ctx->textsLock);
  const uint32_t now = platform::TickCount();
  // Unsigned subtraction survives the counter's wrap: from 4294967000 to 4704 is 5000 ms, so those
  // keys are kept.
  if (now - ctx->givenKeysMs > kGivenKeysKeptMs) ctx->givenKeys.clear();
  for (char c : keys) {
    const bool key = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#';
    if (key && ctx->givenKeys.size() < kMostGivenKeys) ctx->givenKeys += c;
  }
  ctx->givenKeysMs = now;
}

std::string TakeGivenDtmfKeys(LineContext* ctx) {
  std::lock_guard lock(ctx->textsLock);
  if (ctx->givenKeys.empty()) return {};
  std::string keys = std::exchange(ctx->givenKeys, {});
  // Keys are removed even when too old to return; the age counts from the latest giving.
  return platform::TickCount() - ctx->givenKeysMs > kGivenKeysKeptMs ? std::string() : keys;
}

// The rule file is compiled and every rule tested against each message at every session end.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "kxdrv32/core/rules/message_rules.h"

namespace {

// Rule 1 gets the patterns 495001* to 495120* in steps of 17. With 50 rules, 495111* turns up in
// rules 9, 26 and 43 (p = 6, 5 and 4), so the caller number of the matching benchmark meets three
// rules and the others have no pattern for it.
std::string RuleText(int rules) {
  std::string text;
  for (int i = 1; i <= rules; ++i) {
    text += "[FILTER" + std::to_string(i) + "]\r\nSource=LastSession\r\nMsgType=fax,voice\r\nMsgOption=New\r\n";
    for (int p = 0; p < 8; ++p) text += "Phone=" + std::to_string(495000 + p * 17 + i) + "*\r\n";
    text += "FaxID=All\r\nUserIdentif=All\r\nTarget=SendMailSource\r\nTargetText=%NP, %FaxID, %Time, %Len\r\n"
            "TargetSubj=%NP, %FaxID, %Time, %Len\r\nTargetToAddress=office@example.org\r\n";
  }
  return text;
}

void BM_ParseRules(benchmark::State& state) {
  const std::string text = RuleText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ParseRuleText(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseRules)->Arg(1)->Arg(50);

// Parsing happens once, ahead of the timed loop, so the figure covers the matching of 50 rules
// plus one subject expansion per iteration.
void BM_MatchAndExpand(benchmark::State& state) {
  RuleFile file = ParseRuleText(RuleText(50));
  TLogRecord record{};
  std::strcpy(record.Phone, "4951112233");
  std::strcpy(record.RemoteId, "OFFICE 1");
  std::strcpy(record.FileName, "/data/In/in0001.tif");
  RuleTextContext context{true, 1};
  for (auto _ : state) {
    int met = 0;
    for (const MessageRule& rule : file.rules)
      met += RuleUserMatches(rule, 0) && RuleTypeAndStationMatch(rule, false, record.RemoteId) &&
             RuleCallerMatches(rule, record.Phone);
    // Without this the compiler could drop the matching loop, since its count is used nowhere
    // else.
    benchmark::DoNotOptimize(met);
    benchmark::DoNotOptimize(ExpandRuleText(file.rules[0].actions[0].subject, record, context, 256));
  }
}
BENCHMARK(BM_MatchAndExpand);

}  // namespace

#include "platform/ini/ini.h"

#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <map>

namespace platform {
namespace {

// What a reader finds in the file at one moment: the number of keys of each writer, or a fault.
struct Reading {
    std::map<std::string, int> keys;
    std::string fault;
};

Reading ReadWhole(const std::string& path, const std::vector<std::string>& sections) {
    Reading reading;
    std::ifstream in(path, std::ios::binary);
    if (!in) return reading;  // not written yet
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!bytes.empty() && bytes.back() != '\n') reading.fault = "file ends inside a line";
    auto snapshot = IniSnapshot::Parse(bytes);
    for (const std::string& section : sections) {
        for (const auto& [key, value] : snapshot->ReadSection(section)) {
            if (value != section + "-" + key.substr(3)) reading.fault = "bad entry " + key + "=" + value;
            ++reading.keys[section];
        }
    }
    return reading;
}

TEST(IniConcurrency, TwoProcessesWriting1000KeysEachLoseNoneAndReadersSeeWholeFiles) {
    testing::TempFolder folder;
    const std::string path = folder / "movrafax.ini";
    const std::vector<std::string> sections = {"WriterA", "WriterB"};
    testing::Child a({KX_INI_WRITER, path, "WriterA", "1000"});
    testing::Child b({KX_INI_WRITER, path, "WriterB", "1000"});
    ASSERT_TRUE(a.started() && b.started());

    // Read all along: every file seen is whole, and no writer's keys ever go missing.
    std::map<std::string, int> seen;
    int readings = 0;
    std::optional<std::string> doneA, doneB;
    for (;;) {
        Reading reading = ReadWhole(path, sections);
        ++readings;
        ASSERT_EQ(reading.fault, "") << "reading " << readings;
        for (const std::string& section : sections) {
            ASSERT_GE(reading.keys[section], seen[section]) << section << " lost keys";
            seen[section] = reading.keys[section];
        }
        if (seen["WriterA"] == 1000 && seen["WriterB"] == 1000) break;
        ASSERT_LT(readings, 10000000) << "writers stalled";
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(a.ReadLine(), "done");
    EXPECT_EQ(b.ReadLine(), "done");
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    EXPECT_GT(readings, 1);

    IniFile file(path);
    for (const std::string& section : sections)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(file.ReadString(section, "Key" + std::to_string(i), ""), section + "-" + std::to_string(i));
}

TEST(IniConcurrency, ThreadsOfOneProcessWritingAtOnceLoseNoKey) {
    testing::TempFolder folder;
    const std::string path = folder / "movrafax.ini";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&path, t] {
            IniFile file(path);
            for (int i = 0; i < 50; ++i)
                ASSERT_TRUE(file.WriteString("Line" + std::to_string(t), "Key" + std::to_string(i), std::to_string(i)));
        });
    }
    for (std::thread& thread : threads) thread.join();
    auto snapshot = IniFile(path).Snapshot();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(snapshot->Keys("Line" + std::to_string(t)).size(), 50u) << t;
}

}  // namespace
}  // namespace platform

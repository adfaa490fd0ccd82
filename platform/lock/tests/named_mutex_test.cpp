/*
 * Runs the mutexes against real lock files. A helper program holds a lock in a child process, so
 * that a test can kill the holder or let it end, while other tests use threads or several mutex
 * objects in this process. The result tells a clean hand-over (kAcquired) from a dead holder
 * (kAbandoned) by the mark in byte 0 of the lock file. The rest covers prefixes, refused names,
 * file modes and the single-instance lock.
 */
#include "platform/lock/named_mutex.h"

#include "platform/lock/object_names.h"
#include "platform/testing/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

class NamedMutexTest : public ::testing::Test {
protected:
    // A fixture member, so it is set up before the test body and outlives the mutexes and children
    // declared there.
    testing::IsolatedObjects objects_;

    // A child that holds the mutex until killed.
    std::unique_ptr<testing::Child> StartHolder(const std::string& name) {
        auto child = std::make_unique<testing::Child>(std::vector<std::string>{KX_LOCK_HOLDER, name});
        EXPECT_TRUE(child->started());
        // The helper prints this only after its Acquire succeeded. Without the read, a test could
        // take the mutex before the child does.
        EXPECT_EQ(child->ReadLine(), "held");
        return child;
    }
};

TEST_F(NamedMutexTest, TimedOutWaitIsReportedAsFailureAndHoldsNothing) {
    auto holder = StartHolder("KXLockLogMutex");
    NamedMutex mutex;
    EXPECT_EQ(mutex.Acquire("KXLockLogMutex", 200), LockResult::kTimedOut);
    EXPECT_FALSE(mutex.held());
    // With 0 the wait ends after the first F_OFD_SETLK, with no timer; the 200 ms wait above
    // blocks and is ended by the timer.
    EXPECT_EQ(mutex.Acquire("KXLockLogMutex", 0), LockResult::kTimedOut);
    EXPECT_FALSE(IsAcquired(LockResult::kTimedOut));
    EXPECT_FALSE(IsAcquired(LockResult::kFailed));
}

TEST_F(NamedMutexTest, TimedWaitEndsInAThreadThatBlocksEverySignal) {
    auto holder = StartHolder("KXLockLogMutex");
    auto result = std::async(std::launch::async, [] {
        // The mask belongs to this thread alone, hence a thread of its own. WaitTimer has to
        // unblock its signal here, or the signal would stay pending and the blocked fcntl would
        // last as long as the holder.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        NamedMutex mutex;
        return mutex.Acquire("KXLockLogMutex", 200);
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(result.get(), LockResult::kTimedOut);
}

TEST_F(NamedMutexTest, HolderKilledWithSigkillFreesTheLockForTheWaiterAtOnce) {
    auto holder = StartHolder("KXLockLogMutex");
    // The waiter would give up after 60 s; the kill must hand it the lock long before.
    auto waiter = std::async(std::launch::async, [] {
        NamedMutex mutex;
        LockResult result = mutex.Acquire("KXLockLogMutex", 60000);
        // Taken in the waiter's thread, right after the lock arrives.
        return std::make_pair(result, Clock::now());
    });
    // Also gives the waiter 300 ms to get into its blocking wait before the kill.
    ASSERT_EQ(waiter.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the waiter got the lock while its holder lived";
    const auto killed = Clock::now();
    holder->Kill(SIGKILL);
    auto [result, acquired] = waiter.get();
    // The killed holder never ran Release, so byte 0 still reads '1'.
    EXPECT_EQ(result, LockResult::kAbandoned);
    EXPECT_LT(acquired - killed, std::chrono::seconds(10));
}

TEST_F(NamedMutexTest, HolderThatEndsNormallyHandsOverWithoutAbandon) {
    // The third argument makes the helper return from main after 300 ms. Its mutex is then
    // destroyed, which writes '0' before the lock drops, so the waiter finds no abandoned mark.
    testing::Child holder({KX_LOCK_HOLDER, "KXLockLogMutex", "300"});
    ASSERT_EQ(holder.ReadLine(), "held");
    NamedMutex mutex;
    EXPECT_EQ(mutex.Acquire("KXLockLogMutex", 60000), LockResult::kAcquired);
    EXPECT_EQ(holder.Wait(), 0);
}

TEST_F(NamedMutexTest, ReleasedMutexIsAcquiredAgainNotAbandoned) {
    NamedMutex mutex;
    ASSERT_EQ(mutex.Acquire("Global\\KXLockLogMutex", 0), LockResult::kAcquired);
    mutex.Release();
    EXPECT_FALSE(mutex.held());
    // Release wrote '0' over the '1' of the first Acquire; a '1' left there would give kAbandoned.
    EXPECT_EQ(mutex.Acquire("Global\\KXLockLogMutex", 0), LockResult::kAcquired);
}

TEST_F(NamedMutexTest, ThreadsOfOneProcessExcludeEachOther) {
    NamedMutex first;
    ASSERT_EQ(first.Acquire("KXLockLogMutex", 0), LockResult::kAcquired);
    NamedMutex second;
    // Each Acquire opens the file anew and the lock belongs to that open, so two objects conflict
    // even within one thread.
    EXPECT_EQ(second.Acquire("KXLockLogMutex", 0), LockResult::kTimedOut);
    // Needed before the threads start: they wait without limit and would never get past a lock
    // still held here.
    first.Release();

    // A critical section that a second thread inside it would break.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    // A plain int guarded by the mutex alone; overlapping increments could lose updates and leave
    // it short of 4 * 50 = 200.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                NamedMutex mutex;
                ASSERT_TRUE(IsAcquired(mutex.Acquire("KXLockLogMutex", kWaitForever)));
                // fetch_add returns the value before the addition, so anything but 0 means another
                // thread is inside.
                if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
                ++counter;
                inside.fetch_sub(1);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, 200);
}

TEST_F(NamedMutexTest, GlobalAndLocalNamesAreDifferentMutexes) {
    NamedMutex local;
    ASSERT_EQ(local.Acquire("KXLockLogMutex", 0), LockResult::kAcquired);
    NamedMutex global;
    EXPECT_EQ(global.Acquire("Global\\KXLockLogMutex", 0), LockResult::kAcquired);
    NamedMutex sameLocal;
    // "Local\" is stripped, which leads to the same lock file as the bare name, while "Global\"
    // leads to another folder.
    EXPECT_EQ(sameLocal.Acquire("Local\\KXLockLogMutex", 0), LockResult::kTimedOut);
}

TEST_F(NamedMutexTest, BadNamesFailWithoutWaiting) {
    // The second is empty once its prefix is gone; the third has no known prefix and keeps its
    // backslash. ResolveObjectName refuses them before a lock file is opened, so the 1000 ms never
    // start.
    for (const char* name : {"", "Global\\", "a\\b"}) {
        NamedMutex mutex;
        int error = 0;
        EXPECT_EQ(mutex.Acquire(name, 1000, &error), LockResult::kFailed) << name;
        EXPECT_EQ(error, EINVAL) << name;
    }
}

TEST_F(NamedMutexTest, SingleInstanceLockAdmitsOneInstanceUntilReleased) {
    SingleInstanceLock first;
    ASSERT_TRUE(first.Acquire("movrafax"));
    SingleInstanceLock second;
    // Starts at -1 so that the 0 expected below must have been written by Acquire.
    int error = -1;
    EXPECT_FALSE(second.Acquire("movrafax", &error));
    EXPECT_EQ(error, 0);
    SingleInstanceLock other;
    EXPECT_TRUE(other.Acquire("kxmanager"));
    first.Release();
    EXPECT_TRUE(second.Acquire("movrafax"));
}

TEST_F(NamedMutexTest, SingleInstanceLockOfAKilledProgramIsFreeAgain) {
    // The name SingleInstanceLock derives for "movrafax", so the helper stands for a running
    // instance.
    auto holder = StartHolder("movrafax.instance");
    SingleInstanceLock lock;
    EXPECT_TRUE(SingleInstanceLock::HeldElsewhere("movrafax"));
    EXPECT_FALSE(lock.Acquire("movrafax"));
    holder->Kill(SIGKILL);
    // The kernel frees the lock as the process ends, which may be after Kill returns.
    holder->Wait();
    EXPECT_FALSE(SingleInstanceLock::HeldElsewhere("movrafax")) << "a dead holder holds nothing";
    EXPECT_TRUE(lock.Acquire("movrafax"));
    // HeldElsewhere opens the file itself, so a lock taken through another open in this process
    // conflicts too.
    EXPECT_EQ(SingleInstanceLock::HeldElsewhere("movrafax"), true) << "this process's own instance is seen too";
}

// Looking at an instance lock takes nothing and makes no lock file, so that no look, however
// often, turns away an instance that starts meanwhile.
TEST_F(NamedMutexTest, ALookAtAnInstanceLockNeverKeepsAnInstanceFromIt) {
    EXPECT_FALSE(SingleInstanceLock::HeldElsewhere("kxphone"));
    EXPECT_FALSE(std::filesystem::exists(objects_.folder() / "movrafax/kxphone.instance.lock"));
    std::atomic<bool> done{false};
    std::thread looker([&] {
        while (!done) SingleInstanceLock::HeldElsewhere("kxphone");
    });
    int refused = 0;
    // Each round's lock is released as it leaves scope, and F_OFD_GETLK only asks, so none of the
    // 2000 single tries may be refused.
    for (int i = 0; i < 2000; ++i) {
        SingleInstanceLock lock;
        if (!lock.Acquire("kxphone")) ++refused;
    }
    // Must come before the join, since the looker loops until it sees it.
    done = true;
    looker.join();
    EXPECT_EQ(refused, 0);
}

TEST_F(NamedMutexTest, ServiceWideMutexIsSharedWithTheServiceGroup) {
    testing::TempFolder service;
    // ServiceFolder accepts only a folder that others cannot write into; 02770 gives them no
    // access.
    chmod(service.path().c_str(), 02770);
    testing::ScopedEnv env("KX_SERVICE_RUNTIME_DIR", service.path());
    NamedMutex mutex;
    ASSERT_EQ(mutex.Acquire("Global\\KXLockLogMutex", 0), LockResult::kAcquired);
    struct stat st {};
    ASSERT_EQ(stat((service / "KXLockLogMutex.lock").c_str(), &st), 0);
    // OpenLockFile sets the mode with fchmod after creating the file, so the umask does not narrow
    // 0660. The 0777 masks off the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0660u);
}

TEST_F(NamedMutexTest, UserMutexIsPrivate) {
    NamedMutex mutex;
    ASSERT_EQ(mutex.Acquire("KXLockLogMutex", 0), LockResult::kAcquired);
    struct stat st {};
    ASSERT_EQ(stat((objects_.folder() / "movrafax/KXLockLogMutex.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace platform

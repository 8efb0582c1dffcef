// The save store: typed values in two key spaces, batches that survive a kill, recovery from a damaged file, the
// preference store beside it, and the --print-save dump.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/storage/SaveStore.h"

using namespace Tavrix::Platform;
namespace fs = std::filesystem;

namespace {

// A directory of its own per test, removed afterwards.
class TempDir {
public:
    // The process id separates test programs running at once, and the counter separates
    // directories within one: the first ends in -1, the next in -2.
    TempDir() {
        static int counter = 0;
        path = fs::temp_directory_path() /
               ("tavrix-storage-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Uses the overload that reports through an error code, since an exception leaving a
    // destructor would end the whole test program.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
    // Only builds the path of the save file. Whether a file exists there is up to the test.
    std::string Db() const { return (path / SaveStore::fileName).string(); }
};

// Lists the saves that were set aside. Matching log and shared-memory files that moved along are
// skipped, so one damaged save counts once.
std::vector<fs::path> DamagedFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("save.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

// Binary mode keeps every byte as it is for comparing files. A file that cannot be opened reads as
// empty text.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One key with two values, one for each save file, so a mix-up between the spaces shows.
struct ValueCase {
    std::string key;
    SaveValue one;
    SaveValue two;
};

// Covers each storable type at its edges: the smallest and largest int, infinity, empty text and
// empty lists, a list with an empty row. NaN is left to another test, because it is not equal to
// itself and would fail the comparison.
std::vector<ValueCase> EveryType() {
    // The quarter second checks that parts of a second are kept; the second date lies before 1970,
    // where a count of seconds turns negative.
    DateTime when = DateTime::FromParts(2026, 12, 23, 10, 0, 5).AddSeconds(0.25);
    return {
        {"level", 4, std::numeric_limits<int>::min()},
        {"coins", std::numeric_limits<int>::max(), -1},
        {"PlayTime", 420.125f, 0.1f},
        {"tiny", -3.5e-8f, std::numeric_limits<float>::infinity()},
        {"FirstRewardedWatched", true, false},
        {"name", std::string("Ünïcode \"quoted\"\ttab\nline"), std::string()},
        {"unlockCarNextTime", when, DateTime::FromParts(1969, 7, 20, 20, 17, 40)},
        {"carsLocked", std::vector<int>{0, 1, 1, -7}, std::vector<int>{}},
        {"adUnlockableCars", std::vector<bool>{true, false, true}, std::vector<bool>{}},
        {"weights", std::vector<float>{1.5f, -0.25f, 1e30f}, std::vector<float>{0.f}},
        {"carList", std::vector<std::vector<int>>{{1, 2, 3}, {}, {4, 5}}, std::vector<std::vector<int>>{}},
        {"currentChallenges", SaveRecord{R"([{"type":2,"goal":5,"done":false}])"}, SaveRecord{R"({"a":null})"}},
        // A key that would break a statement built from text: it must be just a key.
        {"x'); DROP TABLE save_values; --", 1, 2},
    };
}

}  // namespace

TEST(SaveStoreTest, EveryTypeRoundTripsInBothSpacesAndSurvivesReopening) {
    TempDir dir;
    auto cases = EveryType();
    {
        // This store is closed at the end of the block, so the values below can only come from
        // disk.
        SaveStore store(dir.Db());
        for (const auto& c : cases) {
            store.Put(c.key, c.one, SaveFile::One);
            store.Put(c.key, c.two, SaveFile::Two);
        }
    }
    ScopedLogCapture log;
    SaveStore store(dir.Db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        for (auto [file, expected] : {std::pair{SaveFile::One, c.one}, std::pair{SaveFile::Two, c.two}}) {
            SaveValue loaded;
            ASSERT_TRUE(store.Get(c.key, file, loaded));
            EXPECT_EQ(loaded, expected) << SaveValueTypeName(expected);
        }
    }
    // One entry per case, the odd SQL-like key included, so none was lost or merged.
    EXPECT_EQ(store.Keys(SaveFile::One).size(), cases.size());
    EXPECT_EQ(log.ErrorCount(), 0);
}

TEST(SaveStoreTest, TypedLoadsAndSpecialFloats) {
    // SQLite's name for a database without a file; it disappears with the store.
    SaveStore store(":memory:");
    store.Save("level", 7);
    store.Save("ratio", 2.5);  // a double literal is kept as float
    store.Save("nan", std::numeric_limits<float>::quiet_NaN(), SaveFile::Two);
    store.Save("text", "plain");
    store.SaveRecordJson("record", R"({"k":[1,2]})", SaveFile::Two);

    EXPECT_EQ(store.Load("level", 1), 7);
    EXPECT_FLOAT_EQ(store.Load("ratio", 0.f), 2.5f);
    // NaN needs its own check and must come back as NaN, not as the default 0.
    EXPECT_TRUE(std::isnan(store.Load("nan", 0.f, SaveFile::Two)));
    EXPECT_EQ(store.Load("text", ""), "plain");
    EXPECT_EQ(store.LoadRecordJson("record", "[]", SaveFile::Two), R"({"k":[1,2]})");
    // The default also chooses the type to read, and an absent key returns it as given.
    EXPECT_EQ(store.Load("absent", 11), 11);
    EXPECT_EQ(store.Load("absent", std::vector<int>{3}), std::vector<int>{3});
}

TEST(SaveStoreTest, KeySpacesNeverShareKeys) {
    SaveStore store(":memory:");
    store.Save("remoteConfigs", true, SaveFile::Two);
    store.Save("level", 12, SaveFile::One);

    struct Row {
        const char* key;
        SaveFile file;
        bool exists;
    };
    const Row rows[] = {
        {"remoteConfigs", SaveFile::Two, true},
        {"remoteConfigs", SaveFile::One, false},
        {"level", SaveFile::One, true},
        {"level", SaveFile::Two, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(store.Exists(r.key, r.file), r.exists) << r.key << " in " << (r.file == SaveFile::One ? 1 : 2);
    }

    // Same name in both: two entries, and deleting one leaves the other.
    store.Save("level", 3, SaveFile::Two);
    EXPECT_EQ(store.Load("level", 0, SaveFile::One), 12);
    EXPECT_EQ(store.Load("level", 0, SaveFile::Two), 3);
    EXPECT_TRUE(store.Delete("level", SaveFile::One));
    EXPECT_FALSE(store.Exists("level", SaveFile::One));
    EXPECT_EQ(store.Load("level", 0, SaveFile::Two), 3);
    // The return value tells whether an entry was there, so deleting twice gives false the second
    // time.
    EXPECT_FALSE(store.Delete("level", SaveFile::One));
}

TEST(SaveStoreTest, LoadingAnotherTypeLogsAndGivesTheDefault) {
    SaveStore store(":memory:");
    store.Save("flag", true);
    store.Save("count", 3);
    store.Save("name", "x");

    ScopedLogCapture log;
    // The type comes from the default passed in: here a list is asked for where a bool is stored.
    EXPECT_EQ(store.Load("flag", std::vector<int>{9}), std::vector<int>{9});
    EXPECT_FLOAT_EQ(store.Load("count", 1.5f), 1.5f);  // no silent int → float
    EXPECT_EQ(store.Load("name", 0), 0);
    EXPECT_EQ(store.Load("count", false), false);
    // One error for each of the four mismatched loads.
    EXPECT_EQ(log.ErrorCount(), 4);
    EXPECT_TRUE(log.Contains("\"flag\" in save file 1 holds bool, read as int[]"));
    // The stored value is untouched.
    EXPECT_TRUE(store.Load("flag", false));
}

TEST(SaveStoreTest, AnEditedValueThatDoesNotFitItsTypeReadsAsDefault) {
    TempDir dir;
    { SaveStore(dir.Db()).Save("coins", 50); }
    {
        // Edits the file behind the store's back. The type column still says int while the value
        // is now the JSON text "lots", something the store itself would not write.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.Db().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE save_values SET value = '\"lots\"' WHERE key = 'coins'", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        // Closed before the store opens, so the edit is complete and no other connection is in the
        // way.
        sqlite3_close(db);
    }
    ScopedLogCapture log;
    SaveStore store(dir.Db());
    // The row's type matches the request, so the fault only shows when the value is parsed, and
    // that too must end in the default.
    EXPECT_EQ(store.Load("coins", 0), 0);
    EXPECT_TRUE(log.Contains("\"coins\" in save file 1 is not a readable int"));
}

TEST(SaveStoreTest, RecordsMustBeJson) {
    SaveStore store(":memory:");
    ScopedLogCapture log;
    store.SaveRecordJson("currentChallenges", "{not json");
    // The bad text is refused when saving, not found out at the next load.
    EXPECT_FALSE(store.Exists("currentChallenges"));
    EXPECT_TRUE(log.Contains("not JSON"));
}

TEST(SaveStoreBatchTest, CommitCancelAndNesting) {
    TempDir dir;
    SaveStore store(dir.Db());
    {
        // Leaving the scope without a call commits the batch, which is why coins is 100 at the
        // end.
        auto batch = store.BeginBatch();
        store.Save("level", 5);
        store.Save("coins", 100);
        EXPECT_TRUE(store.InBatch());
        EXPECT_EQ(store.Load("level", 0), 5);  // the batch reads its own writes
    }
    EXPECT_FALSE(store.InBatch());
    {
        auto outer = store.BeginBatch();
        store.Save("level", 6);
        {
            auto inner = store.BeginBatch();
            store.Save("coins", 999);
            // Undoes only what the inner batch wrote. The outer one still commits level 6, and
            // coins goes back to 100.
            inner.Cancel();
        }
        EXPECT_TRUE(outer.Commit());
    }
    {
        auto dropped = store.BeginBatch();
        store.Save("level", 7);
        // Without this the end of the scope would commit level 7.
        dropped.Cancel();
    }
    // A second connection sees only committed data, so it shows what a restart would find.
    SaveStore reopened(dir.Db());
    EXPECT_EQ(reopened.Load("level", 0), 6);
    EXPECT_EQ(reopened.Load("coins", 0), 100);
}

// The child process begins a batch, writes half of a large save (large enough that SQLite spills pages to the log
// before the commit) and is killed. The previous save must come back whole.
TEST(SaveStoreBatchTest, KillMidBatchLeavesThePreviousSaveComplete) {
    TempDir dir;
    constexpr int kKeys = 2000;
    {
        SaveStore store(dir.Db());
        // One transaction for 2000 writes. The store closes before the fork below, because an
        // SQLite connection must not be carried into a child process.
        auto batch = store.BeginBatch();
        for (int i = 0; i < kKeys; ++i) store.Save("key" + std::to_string(i), i);
    }

    // Through this pipe the child says that its half is written, so the kill comes at a known
    // point and not after a guessed delay.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        SaveStore store(dir.Db());
        auto batch = store.BeginBatch();
        const std::string big(4096, 'x');
        // 1000 values of 4096 bytes, about 4 MB, replace the ints of the first half.
        for (int i = 0; i < kKeys / 2; ++i) store.Save("key" + std::to_string(i), big);
        // A key the previous save does not have, so finding it later would prove that part of the
        // batch got through.
        store.Save("level", 99);
        char c = 'w';
        if (write(ready[1], &c, 1) != 1) _exit(3);
        // Stays here with the batch open. Returning would run the batch's destructor and commit.
        for (;;) pause();
    }
    // The parent drops its copy of the write end; otherwise the read would wait forever if the
    // child died without writing.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the child died before writing half the save";
    close(ready[0]);
    // The child's writes really reached the log file before it died.
    EXPECT_TRUE(fs::exists(dir.Db() + "-wal"));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Proves the child was killed while waiting and did not leave by itself with code 3.
    ASSERT_TRUE(WIFSIGNALED(status));

    ScopedLogCapture log;
    SaveStore store(dir.Db());
    EXPECT_TRUE(store.DamagedFileMovedTo().empty());
    EXPECT_FALSE(store.Exists("level"));
    int wrong = 0;
    // Counts mismatches so that a failure gives one line instead of thousands. A leftover big text
    // would load as the default -1 and be counted.
    for (int i = 0; i < kKeys; ++i) wrong += store.Load("key" + std::to_string(i), -1) != i;
    EXPECT_EQ(wrong, 0);
    // The unfinished batch was in the log: dropping it is said, and is the only thing said.
    EXPECT_TRUE(log.Contains("write-ahead log"));
    EXPECT_EQ(log.ErrorCount(), 1);
}

// What a player's disk can hold in place of a save: each is moved aside, kept byte for byte, and a fresh store
// starts.
TEST(SaveStoreRecoveryTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
    struct Damage {
        const char* name;
        std::function<void(const std::string& db)> make;
    };
    // Each entry builds its file in an empty directory, and any connection it uses is closed
    // before the store under test opens the file.
    const Damage damages[] = {
        {"garbage bytes",
         [](const std::string& db) {
             std::ofstream out(db, std::ios::binary);
             // A fixed pattern, the same on every run: it starts 0, 239, 222 and has no SQLite
             // header.
             for (int i = 0; i < 8192; ++i) out.put(static_cast<char>((i * 7919) & 0xff));
         }},
        {"pages overwritten in a real save",
         [](const std::string& db) {
             {
                 SaveStore store(db);
                 auto batch = store.BeginBatch();
                 for (int i = 0; i < 3000; ++i) store.Save("key" + std::to_string(i), std::string(100, 'a'));
             }
             std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
             // Overwrites bytes 12288 to 28671. The SQLite header at the start stays whole, so
             // looking at the header alone would take this file for a good save.
             f.seekp(4096 * 3);
             for (int i = 0; i < 4096 * 4; ++i) f.put(static_cast<char>(0xA5 ^ (i & 0x3f)));
         }},
        {"a save of some other program",
         [](const std::string& db) {
             sqlite3* raw = nullptr;
             sqlite3_open(db.c_str(), &raw);
             // A sound database with a table of the expected name but other columns, so only a
             // look at the columns can tell that it is no save.
             sqlite3_exec(raw, "CREATE TABLE save_values(x INTEGER)", nullptr, nullptr, nullptr);
             sqlite3_close(raw);
         }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        damage.make(dir.Db());
        // Taken before the store opens the file, to prove later that the copy set aside was not
        // altered.
        std::string original = ReadAll(dir.Db());

        ScopedLogCapture log;
        {
            SaveStore store(dir.Db());
            EXPECT_FALSE(store.DamagedFileMovedTo().empty());
            // The overwritten save did hold this key, so its absence shows that the store began
            // empty and did not salvage rows.
            EXPECT_FALSE(store.Exists("key1"));
            store.Save("level", 2);
        }
        EXPECT_TRUE(log.Contains("cannot be used"));
        EXPECT_TRUE(log.Contains("kept as"));

        auto moved = DamagedFiles(dir.path);
        ASSERT_EQ(moved.size(), 1u);
        // Compared inside EXPECT_TRUE so that a failure prints the message and not kilobytes of
        // binary data.
        EXPECT_TRUE(ReadAll(moved[0]) == original) << "the moved file differs from the damaged one";
        // The fresh file is a good save from then on.
        SaveStore again(dir.Db());
        // The new file must pass the same checks on the next start, or each launch would set
        // another save aside.
        EXPECT_TRUE(again.DamagedFileMovedTo().empty());
        EXPECT_EQ(again.Load("level", 0), 2);
    }
}

namespace {

// A second connection that holds the file as another program would: an exclusive lock kept until Release.
class FileHolder {
public:
    explicit FileHolder(const std::string& db) {
        EXPECT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        // BEGIN EXCLUSIVE alone still lets others read a database that uses a write-ahead log. The
        // exclusive locking mode shuts them out entirely.
        EXPECT_EQ(sqlite3_exec(raw, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~FileHolder() { Release(); }
    // Committing is not enough, because the exclusive locking mode keeps its lock after the
    // transaction; closing gives it up. A second call does nothing, so the destructor may follow
    // an explicit release.
    void Release() {
        if (!raw) return;
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        raw = nullptr;
    }

private:
    sqlite3* raw = nullptr;
};

// Runs `check` in a child process without root's right to read every file; its exit code is the result.
int AsUnprivileged(const std::function<int()>& check) {
    pid_t child = fork();
    if (child == 0) {
        // Only root needs to change its user; 90 reports that this failed, so it is not mistaken
        // for an answer from the check.
        if (getuid() == 0 && setuid(65534) != 0) _exit(90);
        // _exit ends the child without running the test program's own exit work a second time.
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 99 stands for a child that did not exit normally, such as one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace

// What is not damage must not cost the player their save: each case below once set a healthy save aside and started
// over at level 1. Now the file is waited for or left exactly as it was, and the store says why it stops.
TEST(SaveStoreRecoveryTest, OnlyRealDamageIsSetAside) {
    // Short, so the case where the file stays locked gives up after 300 ms.
    SaveStore::SetBusyWait(std::chrono::milliseconds(300));
    struct Case {
        const char* name;
        std::function<void(const std::string& db)> arrange;
        // Runs on a second thread, because the store's constructor blocks while it waits; null
        // means no thread is started.
        std::function<void()> during;  // while the store opens
        bool usable;                   // the store comes up with the save in it
        const char* reason;            // otherwise OpenError says this
    };
    // Lives outside the cases because one function takes the lock and another, on the side thread,
    // gives it up.
    std::unique_ptr<FileHolder> holder;
    // In the second case the lock goes after 250 ms and the store may wait 5000, so it must open.
    // In the last case a directory sits where SQLite wants its log file, so opening fails although
    // the save is healthy.
    const Case cases[] = {
        {"held by another program throughout",
         [&](const std::string& db) { holder = std::make_unique<FileHolder>(db); }, nullptr, false,
         "held by another program"},
        {"held for a moment",
         [&](const std::string& db) {
             holder = std::make_unique<FileHolder>(db);
             SaveStore::SetBusyWait(std::chrono::milliseconds(5000));
         },
         [&] {
             std::this_thread::sleep_for(std::chrono::milliseconds(250));
             holder->Release();
         },
         true, ""},
        {"journal path is a directory", [](const std::string& db) { fs::create_directories(db + "-wal"); }, nullptr,
         false, "cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            SaveStore store(dir.Db());
            store.Save("level", 7);
        }
        // Read before the lock is taken: closing any descriptor of a file drops this process's
        // POSIX locks on it, so reading afterwards could free the holder's lock unnoticed.
        const std::string original = ReadAll(dir.Db());
        c.arrange(dir.Db());
        ScopedLogCapture log;
        std::thread side;
        if (c.during) side = std::thread(c.during);
        {
            SaveStore store(dir.Db());
            // The opening is over by now, and joining before the checks makes sure the side thread
            // is done with the holder.
            if (side.joinable()) side.join();
            EXPECT_EQ(store.Usable(), c.usable) << store.OpenError();
            // A usable store shows the saved 7. An unusable one knows nothing of the file and
            // gives the default 1.
            EXPECT_EQ(store.Load("level", 1), c.usable ? 7 : 1);
            if (!c.usable) {
                EXPECT_NE(store.OpenError().find(c.reason), std::string::npos) << store.OpenError();
            }
            EXPECT_TRUE(store.DamagedFileMovedTo().empty());
            // In the usable case this changes the file, which is why the byte comparison below is
            // made only for the unusable ones.
            store.Save("level", 2);  // an unusable store keeps this in memory only
        }
        holder.reset();
        EXPECT_TRUE(DamagedFiles(dir.path).empty());
        if (!c.usable) {
            EXPECT_TRUE(ReadAll(dir.Db()) == original) << "the file was changed";
        }
        // The second case raised the wait to 5000 ms, so the next case gets the short one back.
        SaveStore::SetBusyWait(std::chrono::milliseconds(300));
    }

    // A file this user may not read.
    TempDir dir;
    {
        SaveStore store(dir.Db());
        store.Save("level", 7);
    }
    fs::permissions(dir.Db(), fs::perms::owner_read | fs::perms::owner_write);
    // Everyone may write in the directory, so moving the file aside would be possible; the store
    // has to decide against it by itself.
    fs::permissions(dir.path, fs::perms::all);
    if (getuid() != 0) fs::permissions(dir.Db(), fs::perms::none);
    const std::string original = ReadAll(dir.Db());
    // Expectations that fail in a child do not reach the parent's results, so each outcome gets
    // its own exit code and is judged below.
    const int verdict = AsUnprivileged([&] {
        SaveStore store(dir.Db());
        if (store.Usable()) return 1;
        if (store.OpenError().find("cannot be opened") == std::string::npos) return 2;
        if (!store.DamagedFileMovedTo().empty() || !DamagedFiles(dir.path).empty()) return 3;
        return 0;
    });
    EXPECT_EQ(verdict, 0) << "1: opened anyway, 2: no reason given, 3: set aside as damaged";
    fs::permissions(dir.Db(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ReadAll(dir.Db()) == original);
    // The wait applies to every store in the process, so the short one set for this test must not
    // stay behind.
    SaveStore::SetBusyWait(std::chrono::milliseconds(10000));
}

// Progress lives in the main file: after a checkpoint the file alone holds it, and a log damaged after that costs
// only what came later, with a line in the log that says so.
TEST(SaveStoreRecoveryTest, CheckpointsKeepProgressInTheMainFile) {
    TempDir dir;
    {
        SaveStore store(dir.Db());
        store.Save("level", 5);
        // Moves the logged writes into the main file and leaves the log empty, as the size check
        // shows.
        EXPECT_TRUE(store.Checkpoint());
        EXPECT_EQ(fs::file_size(dir.Db() + "-wal"), 0u);
        // Copies the main file without its log while the store is still open, so the copy can only
        // show what the checkpoint moved.
        TempDir copy;
        fs::copy_file(dir.Db(), copy.Db());
        EXPECT_EQ(SaveStore(copy.Db()).Load("level", 0), 5) << "the main file alone does not hold the save";
    }
    // A later write that only reached the log, then the process dies.
    pid_t child = fork();
    if (child == 0) {
        SaveStore store(dir.Db());
        store.Save("level", 6);
        _exit(0);  // no close, no checkpoint: as a kill leaves it
    }
    int status = 0;
    waitpid(child, &status, 0);
    // An SQLite log begins with a 32-byte header, so a larger file means that the child's write is
    // in it.
    ASSERT_GT(fs::file_size(dir.Db() + "-wal"), 32u);
    {
        std::fstream wal(dir.Db() + "-wal", std::ios::binary | std::ios::in | std::ios::out);
        // Header 32, frame header 24, then 100 bytes into the first page: offset 156. Changing
        // bytes there breaks that frame's checksum, and SQLite ignores the frame and all that
        // follow it.
        wal.seekp(32 + 24 + 100);
        for (int i = 0; i < 64; ++i) wal.put('\x5a');
    }
    ScopedLogCapture log;
    SaveStore store(dir.Db());
    EXPECT_TRUE(store.Usable());
    EXPECT_TRUE(store.DamagedFileMovedTo().empty());
    // The damaged log held level 6, so the last checkpointed value, 5, is what remains.
    EXPECT_EQ(store.Load("level", 0), 5);
    EXPECT_TRUE(log.Contains("write-ahead log")) << "the discarded log was not mentioned";
}

// A run killed after a complete write leaves it in the log: it is kept, and nothing is reported as discarded.
TEST(SaveStoreRecoveryTest, AKilledRunsCompleteLogIsKeptWithoutAWord) {
    TempDir dir;
    {
        SaveStore store(dir.Db());
        store.Save("level", 5);
    }
    pid_t child = fork();
    if (child == 0) {
        // Both writes finish before the process ends, so the log is complete though it was never
        // moved into the main file.
        SaveStore store(dir.Db());
        store.Save("level", 6);
        store.Save("coins", 40);
        _exit(0);  // no close, no checkpoint: as a kill leaves it
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Makes sure the values really are in the log; otherwise the test would pass without replaying
    // anything.
    ASSERT_GT(fs::file_size(dir.Db() + "-wal"), 32u);
    ScopedLogCapture log;
    SaveStore store(dir.Db());
    EXPECT_EQ(store.Load("level", 0), 6);
    EXPECT_EQ(store.Load("coins", 0), 40);
    EXPECT_FALSE(log.Contains("write-ahead log")) << "a complete log was reported as discarded";
    // Replaying a whole log is normal after a kill and must not look like a loss to whoever reads
    // the messages.
    EXPECT_EQ(log.ErrorCount(), 0);
}

TEST(SaveStoreRecoveryTest, AnUnwritablePlaceStillGivesAWorkingStore) {
    ScopedLogCapture log;
    // Nothing can be created under /proc, so the open fails for root as well.
    SaveStore store("/proc/tavrix-no-such-dir/save.db");
    store.Save("level", 3);
    EXPECT_EQ(store.Load("level", 0), 3);
    EXPECT_TRUE(log.Contains("in memory only"));
    // Saving and loading work as usual here, so this flag is how a caller can tell that the values
    // will be lost.
    EXPECT_FALSE(store.Usable()) << "the application must learn that nothing is kept";
}

TEST(PreferenceStoreTest, IntsAndStringsByKeyBesideTheSave) {
    TempDir dir;
    {
        SaveStore store(dir.Db());
        PreferenceStore& prefs = store.Preferences();
        prefs.SetInt("LastReward", 3);
        prefs.SetString("LastRewardTime", "2026-12-23T10:00:00.0000000");
        prefs.SetInt("DebugTime", 0);
        prefs.SetInt("MY_REWARD_KEY", 1);
        // The same name as the preference above but with 42 instead of 3; both are checked after
        // reopening.
        store.Save("LastReward", 42);  // the save's key space is another place
        prefs.DeleteKey("DebugTime");
        EXPECT_TRUE(prefs.Save());
    }
    SaveStore store(dir.Db());
    PreferenceStore& prefs = store.Preferences();
    EXPECT_EQ(prefs.GetInt("LastReward"), 3);
    EXPECT_EQ(prefs.GetString("LastRewardTime"), "2026-12-23T10:00:00.0000000");
    EXPECT_FALSE(prefs.HasKey("DebugTime"));
    // A deleted key behaves like one never set, so the caller's default comes back and not the old
    // 0.
    EXPECT_EQ(prefs.GetInt("DebugTime", -5), -5);
    EXPECT_EQ(store.Load("LastReward", 0), 42);

    ScopedLogCapture log;
    // Reading a string as an int, or an int as a string, gives the default and logs one error
    // each, without converting.
    EXPECT_EQ(prefs.GetInt("LastRewardTime", 7), 7);
    EXPECT_EQ(prefs.GetString("LastReward", "none"), "none");
    EXPECT_EQ(log.ErrorCount(), 2);

    prefs.SetString("LastReward", "over");  // a key holds one value, whatever its type
    EXPECT_EQ(prefs.GetString("LastReward"), "over");
}

TEST(SaveStoreAccessTest, CurrentStoreOpensReopensAndFallsBackToMemory) {
    // Starts without a current store, whatever an earlier test left open.
    SaveStore::CloseCurrent();
    {
        ScopedLogCapture log;
        // Asking for the current store when none is open makes one in memory, and the log says so.
        SaveStore::Current().Save("level", 9);
        EXPECT_TRUE(log.Contains("in memory", LogLevel::Info));
    }
    TempDir dir;
    // The nested directory does not exist yet; the values found after reopening show that Open
    // created it.
    SaveStore::Open(dir.path / "nested");
    // What was saved in memory is not carried over into the opened file.
    EXPECT_FALSE(SaveStore::Current().Exists("level"));
    SaveStore::Current().Save("level", 5);
    // Goes to the current save store's preferences, so it is closed and reopened together with the
    // save.
    PreferenceStore::Current().SetInt("LastReward", 2);
    SaveStore::CloseCurrent();
    EXPECT_FALSE(SaveStore::HasCurrent());

    SaveStore::Open(dir.path / "nested");
    EXPECT_EQ(SaveStore::Current().Load("level", 0), 5);
    EXPECT_EQ(PreferenceStore::Current().GetInt("LastReward"), 2);
    // Replaces the current store without a CloseCurrent call first.
    SaveStore::OpenInMemory();
    EXPECT_FALSE(SaveStore::Current().Exists("level"));
    // Leaves no current store behind for the tests that follow.
    SaveStore::CloseCurrent();
}

TEST(SaveStorePrintTest, PrintsEveryEntryAsSpaceKeyTypeJson) {
    TempDir dir;
    {
        SaveStore store(dir.Db());
        store.Save("level", 4);
        store.Save("carsLocked", std::vector<int>{0, 1});
        store.Save("unlockCarNextTime", DateTime::FromParts(2026, 12, 23, 10, 0, 0));
        store.Save("remoteConfigs", true, SaveFile::Two);
        store.Save("carList", std::vector<std::vector<int>>{{1, 2}, {3}}, SaveFile::Two);
        // Saved with extra spaces on purpose: the dump prints records in compact form.
        store.SaveRecordJson("currentChallenges", "[ {\"a\": 1} ]", SaveFile::Two);
        store.Preferences().SetString("LastRewardTime", "tab\there");
        store.Preferences().SetInt("LastReward", 2);
    }
    std::ostringstream out;
    ASSERT_TRUE(SaveStore::PrintSave(dir.path, out));
    // The order is save file 1, save file 2, then preferences, each sorted by key and not by time
    // of saving: level was saved first but follows carsLocked. A tab inside a value prints as \t,
    // so real tabs only separate the columns.
    EXPECT_EQ(out.str(),
              "save1\tcarsLocked\tint[]\t[0,1]\n"
              "save1\tlevel\tint\t4\n"
              "save1\tunlockCarNextTime\tdatetime\t\"2026-12-23T10:00:00\"\n"
              "save2\tcarList\tint[][]\t[[1,2],[3]]\n"
              "save2\tcurrentChallenges\trecord\t[{\"a\":1}]\n"
              "save2\tremoteConfigs\tbool\ttrue\n"
              "prefs\tLastReward\tint\t2\n"
              "prefs\tLastRewardTime\tstring\t\"tab\\there\"\n");

    // While the game has the file open, the dump sees what it committed.
    {
        SaveStore running(dir.Db());
        running.Save("coins", 250);
        std::ostringstream live;
        // Reads beside the open store, whose latest write may still be in the log.
        ASSERT_TRUE(SaveStore::PrintSave(dir.path, live));
        EXPECT_NE(live.str().find("save1\tcoins\tint\t250\n"), std::string::npos) << live.str();
    }

    // Nothing there: nothing printed, and no file made.
    TempDir empty;
    std::ostringstream none;
    // A missing save is no failure, so the result is true with empty output.
    EXPECT_TRUE(SaveStore::PrintSave(empty.path, none));
    EXPECT_EQ(none.str(), "");
    EXPECT_FALSE(fs::exists(empty.Db()));
}

TEST(SaveStorePrintTest, EveryValuePrintsWhateverBytesItHolds) {
    TempDir dir;
    { SaveStore(dir.Db()).Save("name", std::string("ok")); }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir.Db().c_str(), &raw), SQLITE_OK);
    const std::string bad = "\"caf\xc3\xa9 \xff\xfe\"";  // valid UTF-8, then two bytes that are not
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE save_values SET value = ?1 WHERE key = 'name'", -1, &update, nullptr);
    // Bound as a parameter because the bytes are not valid text; SQLITE_TRANSIENT makes SQLite
    // take its own copy.
    sqlite3_bind_text(update, 1, bad.data(), static_cast<int>(bad.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
    sqlite3_finalize(update);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Save file 1, then key, type and value. The brackets are balanced, so only their depth stands
    // in the way of reading this record.
    sqlite3_exec(raw, ("INSERT INTO save_values VALUES(1, 'deep', 'record', '" + deep + "')").c_str(), nullptr, nullptr,
                 nullptr);
    sqlite3_close(raw);

    std::ostringstream out;
    ASSERT_TRUE(SaveStore::PrintSave(dir.path, out));
    // A value that cannot be read as JSON is printed as quoted text: its quotes gain backslashes,
    // the bad bytes become \xff and \xfe, and the valid é stays as it is.
    EXPECT_NE(out.str().find("save1\tname\tstring\t\"\\\"caf\xc3\xa9 \\xff\\xfe\\\"\"\n"), std::string::npos)
        << out.str().substr(0, 300);
    // The deep record takes the same way out, printed as text between quotes and not as nested
    // JSON.
    EXPECT_NE(out.str().find("save1\tdeep\trecord\t\"[[[["), std::string::npos);
    // The game reads neither: each falls back to its default.
    ScopedLogCapture log;
    SaveStore store(dir.Db());
    EXPECT_EQ(store.Load("name", std::string("default")), "default");
    EXPECT_EQ(store.LoadRecordJson("deep", "[]"), "[]");
}

TEST(SaveStorePrintTest, ADamagedFileIsReportedAndLeftAlone) {
    TempDir dir;
    { std::ofstream(dir.Db(), std::ios::binary) << std::string(4096, '\x7f'); }
    ScopedLogCapture log;
    std::ostringstream out;
    // Unlike opening a store, which would set the file aside and start afresh, the dump only
    // reports failure.
    EXPECT_FALSE(SaveStore::PrintSave(dir.path, out));
    EXPECT_TRUE(log.Contains("cannot read the save file"));
    EXPECT_TRUE(DamagedFiles(dir.path).empty());
    // Same name and same bytes as before, so a later start can still find and keep the damaged
    // file.
    EXPECT_TRUE(ReadAll(dir.Db()) == std::string(4096, '\x7f'));
}

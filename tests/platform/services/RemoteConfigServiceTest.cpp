// The remote configuration service against real sources: a loopback HTTP server (127.0.0.1 only), JSON files and
// no source at all. Completions must arrive on the main thread, from the frame loop.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/services/RemoteConfigService.h"
#include "support/TestWorld.h"

using namespace Tavrix::Platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A small HTTP server on a free loopback port. "/stall" holds its answer until the server goes away.
class LoopbackServer {
public:
    // Registers each handler before the listening thread starts, so no request can arrive at a
    // half-built server. Every handler counts its request first, which lets a test tell that a
    // request has arrived, or that none was made.
    LoopbackServer() {
        server.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            // One value of each JSON kind: text, fraction, whole number, boolean, array and null.
            // The tests rely on these six keys.
            res.set_content(R"({"CAR_SPEED_MAX":"10_12.5_14","OBSTACLE_CAR_SPEED":7.5,"REWARDED_MONEY":300,)"
                            R"("ENABLE_BLOWER":true,"LEVELS_ORDER":[3,1,2],"UNSET":null})",
                            "application/json");
        });
        server.Get("/error", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = 500;
            res.set_content("{}", "application/json");
        });
        server.Get("/malformed", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            // The object breaks off after a comma, so the answer is a good HTTP response with a
            // body that cannot be parsed.
            res.set_content(R"({"CAR_SPEED_MAX": "10_12", )", "application/json");
        });
        server.Get("/array", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content("[1, 2, 3]", "application/json");
        });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            std::unique_lock lock(mutex);
            // The predicate covers a release that came before the wait began as well as spurious
            // wake-ups. The 10 second limit keeps a forgotten handler from hanging the test run.
            released.wait_for(lock, 10s, [this] { return release; });
            res.set_content("{}", "application/json");
        });
        // Binding here, not in the thread, means the port is known and Url works as soon as the
        // constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // The order matters: stalled handlers are released first, because the listening thread waits
    // for running handlers before it ends. Stopping and joining first could block until the 10
    // second wait ran out.
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        server.stop();
        thread.join();
    }
    // The path must begin with a slash, as it follows the port directly.
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Handlers count on server threads while the test reads on the main thread, hence atomic.
    std::atomic<int> requests{0};

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards the release flag, which the destructor sets and stalled handlers read.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

class RemoteConfigTest : public Tavrix::Testing::TestWorld {
protected:
    // Points the shared service at a source and returns it. Calls within one test reconfigure the
    // same object, so a reference from an earlier call sees the new settings too.
    RemoteConfigService& Service(const std::string& source, double totalTimeout = 5.0) {
        RemoteConfigService& service = RemoteConfigService::Instance();
        RemoteConfigSettings s;
        s.source = source;
        s.connectTimeoutSeconds = 2.0;
        s.totalTimeoutSeconds = totalTimeout;
        service.SetSettings(s);
        return service;
    }

    // Runs frames until `done` holds; the worker runs on real time, so frames are spaced by a little real time.
    template <class Done>
    bool RunUntil(Done done, std::chrono::seconds bound = 10s) {
        // The limit is in real time on a steady clock, because the download is real and the game
        // clock only moves with Step.
        auto deadline = std::chrono::steady_clock::now() + bound;
        // Tested before the first frame, so a condition that already holds costs no frame, and no
        // further frame runs once it becomes true.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step(1);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // What a callback saw: that it ran, its result and the thread it ran on, which the tests
    // compare with their own.
    struct Completion {
        bool done = false;
        TaskResult result;
        std::thread::id thread;
    };

    // Starts a fetch and runs frames until its callback has answered. The default expiration of 0
    // always asks the source, so earlier fetches do not influence a test unless it wants them to.
    Completion Fetch(RemoteConfigService& service, double cacheExpiration = 0.0) {
        Completion c;
        service.FetchAsync(
            [&c](const TaskResult& r) {
                c.done = true;
                c.result = r;
                c.thread = std::this_thread::get_id();
            },
            cacheExpiration);
        // Checked before any frame runs: a callback called straight from FetchAsync would already
        // have set the flag.
        EXPECT_FALSE(c.done) << "a completion must never run inside FetchAsync";
        EXPECT_TRUE(RunUntil([&] { return c.done; })) << "the fetch never completed";
        return c;
    }

    std::string TempFile(const std::string& name, const std::string& content) {
        fs::path p = fs::temp_directory_path() / ("tavrix-rc-" + std::to_string(getpid()) + "-" + name);
        // The temporary stream is closed at the end of this statement, so the content is in the
        // file before the path is handed to the service.
        std::ofstream(p) << content;
        files.push_back(p);
        return p.string();
    }

    ~RemoteConfigTest() override {
        for (const auto& f : files) fs::remove(f);
    }

    // Files made by TempFile, removed when the fixture is destroyed, even if the test failed
    // halfway.
    std::vector<fs::path> files;
};

}  // namespace

TEST_F(RemoteConfigTest, HttpFetchCompletesOnTheMainThreadAndValuesAppearAfterActivate) {
    LoopbackServer server;
    auto& service = Service(server.Url("/config"));
    Completion c = Fetch(service);

    ASSERT_TRUE(c.result.IsCompletedSuccessfully()) << c.result.reason;
    // The request is made on a worker, yet the callback must run on the thread that steps the
    // frames.
    EXPECT_EQ(c.thread, std::this_thread::get_id());
    EXPECT_EQ(service.Info().lastFetchStatus, LastFetchStatus::Success);
    // Exact equality works because RunUntil stops right after the frame that delivered the result,
    // so the clock has not moved since.
    EXPECT_EQ(service.Info().fetchTime, Clock::Now());

    EXPECT_FALSE(service.GetValue("REWARDED_MONEY").IsDefined()) << "fetched values are not active before Activate";
    EXPECT_TRUE(service.Activate());
    // The first call used up the fetched values; the return value tells whether anything changed
    // over, not whether values exist.
    EXPECT_FALSE(service.Activate()) << "nothing new to activate";

    EXPECT_EQ(service.GetValue("CAR_SPEED_MAX").StringValue(), "10_12.5_14");
    EXPECT_DOUBLE_EQ(service.GetValue("OBSTACLE_CAR_SPEED").DoubleValue(), 7.5);
    // The whole-number view drops the fraction: 7.5 reads as 7, not 8.
    EXPECT_EQ(service.GetValue("OBSTACLE_CAR_SPEED").LongValue(), 7);
    EXPECT_EQ(service.GetValue("REWARDED_MONEY").LongValue(), 300);
    EXPECT_EQ(service.GetValue("REWARDED_MONEY").StringValue(), "300");
    EXPECT_TRUE(service.GetValue("ENABLE_BLOWER").BooleanValue());
    // Arrays have no view of their own and are kept as compact JSON text for the caller to parse.
    EXPECT_EQ(service.GetValue("LEVELS_ORDER").StringValue(), "[3,1,2]");
    EXPECT_EQ(service.GetValue("UNSET").StringValue(), "");
    // The null entry reads as empty text but still counts as a key, which makes six.
    EXPECT_EQ(service.AllKeys().size(), 6u);

    // A key the source never sent can be read in every view and gives empty text, zero or false,
    // so callers need no check first.
    ConfigValue missing = service.GetValue("AD_FREQUENCY_LEVELS");
    EXPECT_EQ(missing.StringValue(), "");
    EXPECT_EQ(missing.DoubleValue(), 0.0);
    EXPECT_EQ(missing.LongValue(), 0);
    EXPECT_FALSE(missing.BooleanValue());
}

TEST_F(RemoteConfigTest, HttpFailuresFaultTheTaskWithALoggedReason) {
    LoopbackServer server;
    struct Case {
        const char* path;
        double totalTimeout;
        const char* reason;
    };
    // The stall case allows 0.3 seconds against a handler that holds on for up to 10, so the total
    // timeout must end it. No handler is registered for "/missing", so the server itself answers
    // 404.
    const Case cases[] = {
        {"/error", 5.0, "HTTP 500"},  {"/malformed", 5.0, "not valid JSON"}, {"/array", 5.0, "not a JSON object"},
        {"/stall", 0.3, "timed out"}, {"/missing", 5.0, "HTTP 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto& service = Service(server.Url(c.path), c.totalTimeout);
        // A new capture per case, so a message logged for an earlier path cannot satisfy this one.
        ScopedLogCapture log;
        Completion done = Fetch(service);
        EXPECT_TRUE(done.result.IsFaulted());
        EXPECT_NE(done.result.reason.find(c.reason), std::string::npos) << done.result.reason;
        EXPECT_TRUE(log.Contains(c.reason));
        EXPECT_EQ(done.thread, std::this_thread::get_id());
        EXPECT_EQ(service.Info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(service.Info().lastFetchFailureReason, FetchFailureReason::Error);
        // A failed fetch must leave nothing waiting to be activated.
        EXPECT_FALSE(service.Activate());
    }
}

TEST_F(RemoteConfigTest, JsonFileSourcesPlainAndAsFileUrl) {
    std::string path = TempFile("config.json", R"({"CAMERA_VARIANT": 2, "OLD_GARAGE": false, "TEXT": "a b"})");
    for (const std::string& source : {path, "file://" + path}) {
        SCOPED_TRACE(source);
        auto& service = Service(source);
        Completion c = Fetch(service);
        ASSERT_TRUE(c.result.IsCompletedSuccessfully()) << c.result.reason;
        service.Activate();
        EXPECT_EQ(service.GetValue("CAMERA_VARIANT").LongValue(), 2);
        EXPECT_FALSE(service.GetValue("OLD_GARAGE").BooleanValue());
        EXPECT_EQ(service.GetValue("TEXT").StringValue(), "a b");
    }
}

TEST_F(RemoteConfigTest, LocalSourcesAnswerInTheNextFrameWhateverTheMachine) {
    // A headless run must take the same frames everywhere: only a download may take real time.
    for (const std::string& source : {TempFile("quick.json", R"({"A": 1})"), std::string()}) {
        SCOPED_TRACE(source);
        auto& service = Service(source);
        bool done = false;
        // The result is ignored on purpose: the file succeeds and the empty source faults, but
        // both must answer in the same frame.
        service.FetchAsync([&done](const TaskResult&) { done = true; });
        EXPECT_FALSE(done);
        // Exactly one frame, with no waiting loop, so an answer that depended on a worker's speed
        // would fail here.
        Step(1);
        EXPECT_TRUE(done);
    }
}

TEST_F(RemoteConfigTest, BadSourcesAndOfflineFault) {
    struct Case {
        std::string source;
        const char* reason;
    };
    // The list covers each stage at which a source can fail: none given, unreadable text, valid
    // JSON of the wrong shape, a missing file and a scheme the service does not know. "[]" parses
    // well but has no keys.
    const Case cases[] = {
        {"", "offline"},
        {TempFile("broken.json", "{\"A\": 1,,}"), "not valid JSON"},
        {TempFile("list.json", "[]"), "not a JSON object"},
        {"/nonexistent/tavrix/config.json", "no such file"},
        {"ftp://127.0.0.1/config.json", "unsupported"},
        // A value nested far too deep to print, and a number no double holds: refused, not crashed on.
        {TempFile("deep.json", "{\"A\": " + std::string(100000, '[') + std::string(100000, ']') + "}"),
         "nested deeper than"},
        {TempFile("huge.json", R"({"A": 1e400})"), "not readable JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto& service = Service(c.source);
        ScopedLogCapture log;
        Completion done = Fetch(service);
        EXPECT_TRUE(done.result.IsFaulted());
        EXPECT_NE(done.result.reason.find(c.reason), std::string::npos) << done.result.reason;
        EXPECT_TRUE(log.Contains(c.reason));
    }
}

TEST_F(RemoteConfigTest, DependencyCheckAnswersOnTheMainThread) {
    struct Case {
        std::string source;
        DependencyStatus expected;
    };
    // The check judges the form of the source and does not contact it: an address on port 1 and a
    // made-up file path both count as available. So does having no source; only the unknown scheme
    // is refused.
    const Case cases[] = {
        {"", DependencyStatus::Available},
        {"http://127.0.0.1:1/config", DependencyStatus::Available},
        {"/some/file.json", DependencyStatus::Available},
        {"gopher://127.0.0.1/config", DependencyStatus::Unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto& service = Service(c.source);
        // Empty until the callback runs, which keeps "not answered yet" apart from either status.
        std::optional<DependencyStatus> status;
        std::thread::id thread;
        ScopedLogCapture log;
        service.CheckDependenciesAsync([&](DependencyStatus s, const std::string&) {
            status = s;
            thread = std::this_thread::get_id();
        });
        EXPECT_FALSE(status.has_value());
        Step(1);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, c.expected);
        EXPECT_EQ(thread, std::this_thread::get_id());
        // The refused scheme must log exactly one error, and the others none.
        EXPECT_EQ(log.ErrorCount(), c.expected == DependencyStatus::Available ? 0 : 1);
    }
}

TEST_F(RemoteConfigTest, CancelJoinAndCache) {
    LoopbackServer server;
    {
        // Cancelling a stalled fetch ends it cancelled; a second request made meanwhile shares the outcome.
        auto& service = Service(server.Url("/stall"), 30.0);
        Completion first, second;
        service.FetchAsync([&](const TaskResult& r) { first = {true, r, std::this_thread::get_id()}; });
        service.FetchAsync([&](const TaskResult& r) { second = {true, r, std::this_thread::get_id()}; });
        EXPECT_TRUE(service.IsFetching());
        EXPECT_EQ(service.Info().lastFetchStatus, LastFetchStatus::Pending);
        // Waits until the handler has the request, so the cancel hits a transfer in progress and
        // not one that has yet to start.
        ASSERT_TRUE(RunUntil([&] { return server.requests.load() == 1; }));
        service.CancelFetch();
        ASSERT_TRUE(RunUntil([&] { return first.done && second.done; }));
        EXPECT_TRUE(first.result.IsCanceled());
        EXPECT_TRUE(second.result.IsCanceled());
        EXPECT_FALSE(service.IsFetching());
        // Two FetchAsync calls but one request: the second joined the first and got its outcome.
        EXPECT_EQ(server.requests.load(), 1);
    }
    {
        // A cache expiration answers recent values again without a request; zero always goes to the source.
        auto& service = Service(server.Url("/config"));
        // The counter already holds the stalled request, so the checks are relative. Starting at
        // 1, the first fetch makes it 2, the cached one leaves it at 2 and the last makes it 3.
        int before = server.requests.load();
        EXPECT_TRUE(Fetch(service).result.IsCompletedSuccessfully());
        EXPECT_TRUE(Fetch(service, 3600.0).result.IsCompletedSuccessfully());
        EXPECT_EQ(server.requests.load(), before + 1);
        EXPECT_TRUE(Fetch(service, 0.0).result.IsCompletedSuccessfully());
        EXPECT_EQ(server.requests.load(), before + 2);
    }
}

TEST_F(RemoteConfigTest, AServiceGoingAwayMidFetchStopsItsWorker) {
    LoopbackServer server;
    bool called = false;
    {
        // A local service, not the shared one, because the end of this scope has to destroy it
        // while the server is still holding its answer.
        RemoteConfigService service;
        RemoteConfigSettings s;
        s.source = server.Url("/stall");
        service.SetSettings(s);
        service.FetchAsync([&](const TaskResult&) { called = true; });
        ASSERT_TRUE(RunUntil([&] { return server.requests.load() == 1; }));
    }
    // Its posted completion, if any, must not reach the dead service.
    Step(3);
    // The flag lives outside the scope, so a late callback would be seen here.
    EXPECT_FALSE(called);
}

TEST(ConfigValueTest, ViewsOfText) {
    struct Case {
        const char* text;
        double number;
        std::int64_t integer;
        bool boolean;
    };
    // The whole text must be a number, so "10_12" gives 0 and not 10, while spaces around "12" are
    // accepted. Fractions are cut toward zero: -3.75 gives -3. As a double the largest 64-bit
    // integer rounds up to 2^63, which no longer fits, so the whole-number view cannot simply
    // convert the double.
    const Case cases[] = {
        {"42", 42.0, 42, true},      {"-3.75", -3.75, -3, true},
        {"1e3", 1000.0, 1000, true}, {"true", 0.0, 0, true},
        {"False", 0.0, 0, false},    {"0", 0.0, 0, false},
        {" 12 ", 12.0, 12, true},    {"10_12", 0.0, 0, false},
        {"", 0.0, 0, false},         {"9223372036854775807", 9.223372036854775807e18, INT64_MAX, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigValue v(c.text);
        EXPECT_DOUBLE_EQ(v.DoubleValue(), c.number);
        EXPECT_EQ(v.LongValue(), c.integer);
        EXPECT_EQ(v.BooleanValue(), c.boolean);
        // The text comes back untouched, including the spaces that the number views ignore.
        EXPECT_EQ(v.StringValue(), c.text);
    }
}

TEST(RemoteConfigSettingsTest, CommandLineBeatsTheEnvironment) {
    setenv("TAVRIX_REMOTE_CONFIG", "/from/env.json", 1);
    EXPECT_EQ(RemoteConfigSettings::ResolveSource(std::string("http://example.invalid/c.json")),
              "http://example.invalid/c.json");
    EXPECT_EQ(RemoteConfigSettings::ResolveSource(std::nullopt), "/from/env.json");
    // The environment belongs to the whole process, so the variable must go before later tests
    // resolve a source, and before the last check, where neither input is given.
    unsetenv("TAVRIX_REMOTE_CONFIG");
    EXPECT_EQ(RemoteConfigSettings::ResolveSource(std::nullopt), "");
}

#include "platform/storage/SaveStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "platform/core/JsonNesting.h"
#include "platform/core/Log.h"
#include "platform/storage/internal/SaveStoreImpl.h"

namespace Tavrix::Platform {

using nlohmann::json;

namespace {

std::unique_ptr<SaveStore>& CurrentSlot() {
    static std::unique_ptr<SaveStore> current;
    return current;
}

const char* SpaceName(SaveFile file) { return file == SaveFile::One ? "save file 1" : "save file 2"; }
int SpaceId(SaveFile file) { return file == SaveFile::One ? 1 : 2; }

// A float that JSON can carry exactly: finite values as numbers (a double holds every float), the rest as text.
json FloatToJson(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return static_cast<double>(v);
}

bool FloatFromJson(const json& j, float& out) {
    if (j.is_number()) {
        out = static_cast<float>(j.get<double>());
        return true;
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan")
            out = std::nanf("");
        else if (s == "inf")
            out = INFINITY;
        else if (s == "-inf")
            out = -INFINITY;
        else
            return false;
        return true;
    }
    return false;
}

bool IntFromJson(const json& j, int& out) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT32_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    auto v = j.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// "2026-12-23T10:00:00.250": the ISO text the rest of the game reads, plus the milliseconds Clock keeps.
std::string DateTimeToText(const DateTime& t) {
    std::int64_t ms = t.Milliseconds();
    std::int64_t whole = ms / 1000 - ((ms % 1000 != 0) && ms < 0);
    int fraction = static_cast<int>(ms - whole * 1000);
    std::string text = DateTime::FromMilliseconds(whole * 1000).ToIso();
    if (fraction != 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%03d", fraction);
        text += buf;
    }
    return text;
}

bool DateTimeFromText(const std::string& text, DateTime& out) {
    auto parsed = DateTime::Parse(text);
    if (!parsed) return false;
    int fraction = 0;
    if (auto dot = text.find('.'); dot != std::string::npos) {
        // Milliseconds only: digits beyond the third are finer than the clock keeps.
        std::string digits = text.substr(dot + 1, 3);
        while (digits.size() < 3) digits += '0';
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
        }
        fraction = std::stoi(digits);
    }
    out = DateTime::FromMilliseconds(parsed->Milliseconds() + fraction);
    return true;
}

struct Encoded {
    std::string type;
    std::string text;
};

Encoded Encode(const SaveValue& value) {
    Encoded e{SaveValueTypeName(value), {}};
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            json j;
            if constexpr (std::is_same_v<T, float>) {
                j = FloatToJson(v);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                j = DateTimeToText(v);
            } else if constexpr (std::is_same_v<T, std::vector<float>>) {
                j = json::array();
                for (float f : v) j.push_back(FloatToJson(f));
            } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
                j = json::array();
                for (bool b : v) j.push_back(b);
            } else if constexpr (std::is_same_v<T, SaveRecord>) {
                e.text = v.json;
                return;
            } else {
                j = v;
            }
            e.text = j.dump();
        },
        value);
    return e;
}

// False when the stored text does not hold a value of its stored type (the file was edited or damaged).
bool Decode(const std::string& type, const std::string& text, SaveValue& out) {
    // Nothing the game stores nests deeply; a value that does was not written by it.
    if (!CheckJsonNesting(text).ok) return false;
    if (type == "record") {
        if (!json::accept(text)) return false;
        out = SaveRecord{text};
        return true;
    }
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return false;
    if (type == "int") {
        int v;
        if (!IntFromJson(j, v)) return false;
        out = v;
    } else if (type == "float") {
        float v;
        if (!FloatFromJson(j, v)) return false;
        out = v;
    } else if (type == "bool") {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
    } else if (type == "string") {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
    } else if (type == "datetime") {
        DateTime t;
        if (!j.is_string() || !DateTimeFromText(j.get<std::string>(), t)) return false;
        out = t;
    } else if (type == "int[]") {
        if (!j.is_array()) return false;
        std::vector<int> v;
        for (const auto& e : j) {
            int i;
            if (!IntFromJson(e, i)) return false;
            v.push_back(i);
        }
        out = std::move(v);
    } else if (type == "bool[]") {
        if (!j.is_array()) return false;
        std::vector<bool> v;
        for (const auto& e : j) {
            if (!e.is_boolean()) return false;
            v.push_back(e.get<bool>());
        }
        out = std::move(v);
    } else if (type == "float[]") {
        if (!j.is_array()) return false;
        std::vector<float> v;
        for (const auto& e : j) {
            float f;
            if (!FloatFromJson(e, f)) return false;
            v.push_back(f);
        }
        out = std::move(v);
    } else if (type == "int[][]") {
        if (!j.is_array()) return false;
        std::vector<std::vector<int>> v;
        for (const auto& row : j) {
            if (!row.is_array()) return false;
            std::vector<int> r;
            for (const auto& e : row) {
                int i;
                if (!IntFromJson(e, i)) return false;
                r.push_back(i);
            }
            v.push_back(std::move(r));
        }
        out = std::move(v);
    } else {
        return false;
    }
    return true;
}

std::string Timestamp() {
    // A file name, not game logic: the real wall clock, so moved-aside files sort by when they were found.
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

std::string EncodeSaveValue(const SaveValue& value) { return Encode(value).text; }
bool DecodeSaveValue(const std::string& type, const std::string& text, SaveValue& out) {
    return Decode(type, text, out);
}

const char* SaveValueTypeName(const SaveValue& value) {
    static constexpr const char* names[] = {"int",   "float",  "bool",    "string",  "datetime",
                                            "int[]", "bool[]", "float[]", "int[][]", "record"};
    static_assert(std::variant_size_v<SaveValue> == std::size(names));
    return names[value.index()];
}

// ---------------------------------------------------------------------------------------------------------------
// Statements

Statement::Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        stmt = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(stmt); }

Statement& Statement::Bind(int index, const std::string& text) {
    if (stmt) sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, int value) {
    if (stmt) sqlite3_bind_int(stmt, index, value);
    return *this;
}

int Statement::Step() { return stmt ? sqlite3_step(stmt) : SQLITE_MISUSE; }

std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    int bytes = sqlite3_column_bytes(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)) : std::string();
}

int Statement::Int(int column) const { return sqlite3_column_int(stmt, column); }

// ---------------------------------------------------------------------------------------------------------------
// Opening, checking and recovering the file

SaveStore::Impl::~Impl() { Close(); }

void SaveStore::Impl::Close() {
    if (db) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

bool SaveStore::Impl::Exec(const char* sql, std::string* errorOut) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        if (errorOut) *errorOut = text;
        return false;
    }
    return true;
}

namespace {

std::chrono::milliseconds& BusyWaitSetting() {
    static std::chrono::milliseconds wait{10000};
    return wait;
}

// What an SQLite result says about the file: a busy or locked one may pass by waiting, a file that is not a
// database or is corrupt is damaged, anything else (permissions, a journal that cannot be opened, I/O) is the
// place, not the file.
SaveStore::Impl::Problem ProblemOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return SaveStore::Impl::Problem::Busy;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return SaveStore::Impl::Problem::Damaged;
        default:
            return SaveStore::Impl::Problem::Unavailable;
    }
}

std::uintmax_t FileSize(const std::string& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

}  // namespace

bool SaveStore::Impl::Checkpoint(std::string* error) {
    if (!db || path == ":memory:") return true;
    int logFrames = 0;
    int movedFrames = 0;
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &movedFrames);
    if (rc != SQLITE_OK) {
        if (error) *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

SaveStore::Impl::Problem SaveStore::Impl::TryOpen(const std::string& file, bool readOnly, std::string& error) {
    Close();
    auto fail = [&](int rc, std::string message) {
        error = std::move(message);
        Close();
        return ProblemOf(rc);
    };
    const std::uintmax_t logBytes = file == ":memory:" ? 0 : FileSize(file + "-wal");
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    // Another process (a --print-save while the game runs) may hold the file for a moment.
    sqlite3_busy_timeout(db, 2000);

    // The integrity check reads the header and every page: a file that is not a database, or is damaged, fails
    // here rather than in the middle of the game. Nothing is written to the file before it has passed.
    {
        Statement check(db, "PRAGMA integrity_check");
        if (!check.Ok()) return fail(sqlite3_extended_errcode(db), check.Error());
        if (int step = check.Step(); step != SQLITE_ROW) return fail(step, sqlite3_errmsg(db));
        std::string verdict = check.Text(0);
        if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + verdict);
    }
    // A database of some other program may have tables of these names with other columns: it is not ours.
    for (const auto& [table, probeSql] :
         {std::pair{"save_values", "SELECT space, key, type, value FROM save_values LIMIT 0"},
          std::pair{"preferences", "SELECT key, type, value FROM preferences LIMIT 0"}}) {
        Statement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
        exists.Bind(1, std::string(table));
        if (exists.Step() != SQLITE_ROW) continue;
        Statement probe(db, probeSql);
        if (!probe.Ok()) return fail(SQLITE_NOTADB, "not a save file of this game (" + probe.Error() + ")");
    }
    if (!readOnly) {
        const char* setup =
            "PRAGMA journal_mode=WAL;"
            "PRAGMA synchronous=FULL;"
            "PRAGMA journal_size_limit=0;"
            "CREATE TABLE IF NOT EXISTS save_values(space INTEGER NOT NULL, key TEXT NOT NULL, type TEXT NOT NULL, "
            "value TEXT NOT NULL, PRIMARY KEY(space, key)) WITHOUT ROWID;"
            "CREATE TABLE IF NOT EXISTS preferences(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
            "value TEXT NOT NULL) WITHOUT ROWID;";
        std::string setupError;
        if (!Exec(setup, &setupError)) return fail(sqlite3_extended_errcode(db), setupError);
        // The journal mode pragma answers with the mode it got, not an error: a file that stays in another mode
        // cannot keep the promise a save makes.
        Statement mode(db, "PRAGMA journal_mode");
        if (mode.Step() != SQLITE_ROW || (mode.Text(0) != "wal" && file != ":memory:" && mode.Text(0) != "memory"))
            return fail(SQLITE_CANTOPEN, "the write-ahead log cannot be used (journal mode " + mode.Text(0) + ")");
        if (file != ":memory:") {
            // What the last run left in the log goes into the main file now. SQLite drops log frames it cannot
            // trust (a checksum that does not match, a write cut off mid-way); whatever it dropped shows as bytes
            // beyond the frames it counted.
            // The frames are counted by a plain checkpoint first: the truncating one empties the log and then
            // counts none, which would call every log a killed run left complete a damaged one.
            int logFrames = 0;
            int movedFrames = 0;
            int ck = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &movedFrames);
            if (ck == SQLITE_OK)
                ck = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            if (ck != SQLITE_OK)
                return fail(ck, std::string("cannot bring the write-ahead log into the file: ") + sqlite3_errmsg(db));
            Statement pageSize(db, "PRAGMA page_size");
            const std::uintmax_t page =
                pageSize.Step() == SQLITE_ROW ? static_cast<std::uintmax_t>(pageSize.Int(0)) : 0;
            const std::uintmax_t used = logFrames > 0 ? 32 + static_cast<std::uintmax_t>(logFrames) * (24 + page) : 0;
            if (logBytes > std::max<std::uintmax_t>(used, 32)) {
                Log::Error("Save store: the write-ahead log of ", file, " held ", logBytes - used,
                           " bytes that could not be used (damaged, or a write cut off when the game was stopped); "
                           "they were discarded and the save goes on from its last complete write");
            }
        }
    }
    return Problem::None;
}

std::string SaveStore::Impl::MoveAside(const std::string& file) {
    namespace fs = std::filesystem;
    std::string base = file + ".damaged-" + Timestamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec) {
        Log::Error("Save store: could not move the damaged save file ", file, " aside: ", ec.message());
        return {};
    }
    // The journal files belong to the damaged file: they go with it, under names SQLite pairs with the new name.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        if (fs::exists(file + suffix, ignored)) fs::rename(file + suffix, target + suffix, ignored);
    }
    return target;
}

void SaveStore::Impl::Open(const std::string& file) {
    path = file;
    std::string error;
    if (file == ":memory:") {
        if (TryOpen(file, false, error) != Problem::None)
            Log::Error("Save store: cannot open an in-memory store: ", error);
        return;
    }
    Problem problem = TryOpen(file, false, error);
    // Held by another process: wait for it, as long as the setting allows.
    const auto deadline = std::chrono::steady_clock::now() + BusyWaitSetting();
    while (problem == Problem::Busy && std::chrono::steady_clock::now() < deadline) {
        Log::Info("Save store: the save file ", file, " is busy (", error, "); waiting for it");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        problem = TryOpen(file, false, error);
    }
    if (problem == Problem::None) return;

    if (problem == Problem::Damaged) {
        Log::Error("Save store: the save file ", file, " cannot be used (", error, ")");
        damagedMovedTo = MoveAside(file);
        if (!damagedMovedTo.empty()) {
            Log::Error("Save store: the damaged save file was kept as ", damagedMovedTo,
                       "; starting with a fresh save");
            std::string again;
            if (TryOpen(file, false, again) == Problem::None) return;
            error = again;
        }
    } else {
        openError = "the save file " + file +
                    (problem == Problem::Busy ? " is held by another program" : " cannot be opened") + " (" + error +
                    "); it was left as it is";
        Log::Error("Save store: ", openError);
    }
    if (openError.empty()) openError = "the save file " + file + " cannot be created (" + error + ")";
    // Nowhere to write: nothing crashes, but the application is told (OpenError) and stops.
    Log::Error("Save store: progress of this run is kept in memory only");
    std::string memoryError;
    if (TryOpen(":memory:", false, memoryError) != Problem::None)
        Log::Error("Save store: cannot open an in-memory store: ", memoryError);
}

// ---------------------------------------------------------------------------------------------------------------
// SaveStore

SaveStore::SaveStore(const std::string& databasePath)
    : impl(std::make_unique<Impl>()), preferences(std::make_unique<PreferenceStore>(*this)) {
    impl->Open(databasePath);
}

SaveStore::~SaveStore() {
    if (impl->db && impl->depth > 0) {
        // A batch object outliving its store: keep what it wrote rather than lose it silently.
        impl->Exec("COMMIT");
        impl->depth = 0;
    }
}

SaveStore& SaveStore::Open(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) Log::Error("Save store: cannot create the data directory ", dataDir.string(), ": ", ec.message());
    CloseCurrent();
    CurrentSlot() = std::make_unique<SaveStore>((dataDir / fileName).string());
    return *CurrentSlot();
}

SaveStore& SaveStore::OpenInMemory() {
    CloseCurrent();
    CurrentSlot() = std::make_unique<SaveStore>(":memory:");
    return *CurrentSlot();
}

SaveStore& SaveStore::Current() {
    if (!CurrentSlot()) {
        Log::Info("Save store: none was opened; keeping progress in memory for this run");
        CurrentSlot() = std::make_unique<SaveStore>(":memory:");
    }
    return *CurrentSlot();
}

bool SaveStore::HasCurrent() { return CurrentSlot() != nullptr; }

void SaveStore::CloseCurrent() {
    if (CurrentSlot()) {
        CurrentSlot()->Preferences().Save();
        CurrentSlot()->Checkpoint();
        CurrentSlot().reset();
    }
}

const std::string& SaveStore::Path() const { return impl->path; }
const std::string& SaveStore::DamagedFileMovedTo() const { return impl->damagedMovedTo; }
const std::string& SaveStore::OpenError() const { return impl->openError; }
void SaveStore::SetBusyWait(std::chrono::milliseconds wait) { BusyWaitSetting() = wait; }
std::chrono::milliseconds SaveStore::BusyWait() { return BusyWaitSetting(); }

bool SaveStore::Checkpoint() {
    if (impl->depth > 0) return false;
    std::string error;
    if (impl->Checkpoint(&error)) return true;
    Log::Error("Save store: cannot move the write-ahead log into ", impl->path, ": ", error);
    return false;
}
PreferenceStore& SaveStore::Preferences() { return *preferences; }
bool SaveStore::InBatch() const { return impl->depth > 0; }

bool SaveStore::Exists(const std::string& key, SaveFile file) const {
    if (!impl->db) return false;
    Statement q(impl->db, "SELECT 1 FROM save_values WHERE space = ?1 AND key = ?2");
    q.Bind(1, SpaceId(file)).Bind(2, key);
    return q.Step() == SQLITE_ROW;
}

bool SaveStore::Get(const std::string& key, SaveFile file, SaveValue& out) const {
    if (!impl->db) return false;
    Statement q(impl->db, "SELECT type, value FROM save_values WHERE space = ?1 AND key = ?2");
    q.Bind(1, SpaceId(file)).Bind(2, key);
    int rc = q.Step();
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) Log::Error("Save store: cannot read \"", key, "\": ", sqlite3_errmsg(impl->db));
        return false;
    }
    std::string type = q.Text(0);
    if (!Decode(type, q.Text(1), out)) {
        Log::Error("Save store: the value of \"", key, "\" in ", SpaceName(file), " is not a readable ", type,
                   "; using the default");
        return false;
    }
    return true;
}

void SaveStore::Put(const std::string& key, const SaveValue& value, SaveFile file) {
    if (!impl->db) return;
    if (const auto* record = std::get_if<SaveRecord>(&value);
        record && (!CheckJsonNesting(record->json).ok || !json::accept(record->json))) {
        Log::Error("Save store: the record for \"", key, "\" is not JSON; not saved");
        return;
    }
    Encoded e = Encode(value);
    Statement q(impl->db, "INSERT OR REPLACE INTO save_values(space, key, type, value) VALUES(?1, ?2, ?3, ?4)");
    q.Bind(1, SpaceId(file)).Bind(2, key).Bind(3, e.type).Bind(4, e.text);
    if (q.Step() != SQLITE_DONE) {
        Log::Error("Save store: cannot save \"", key, "\" in ", SpaceName(file), ": ", sqlite3_errmsg(impl->db));
        if (impl->depth > 0) impl->failed = true;
    }
}

bool SaveStore::Delete(const std::string& key, SaveFile file) {
    if (!impl->db) return false;
    Statement q(impl->db, "DELETE FROM save_values WHERE space = ?1 AND key = ?2");
    q.Bind(1, SpaceId(file)).Bind(2, key);
    if (q.Step() != SQLITE_DONE) {
        Log::Error("Save store: cannot delete \"", key, "\": ", sqlite3_errmsg(impl->db));
        return false;
    }
    return sqlite3_changes(impl->db) > 0;
}

std::vector<std::string> SaveStore::Keys(SaveFile file) const {
    std::vector<std::string> keys;
    if (!impl->db) return keys;
    Statement q(impl->db, "SELECT key FROM save_values WHERE space = ?1 ORDER BY key");
    q.Bind(1, SpaceId(file));
    while (q.Step() == SQLITE_ROW) keys.push_back(q.Text(0));
    return keys;
}

void SaveStore::ReportTypeMismatch(const std::string& key, SaveFile file, const SaveValue& stored,
                                   const SaveValue& wanted) const {
    Log::Error("Save store: \"", key, "\" in ", SpaceName(file), " holds ", SaveValueTypeName(stored), ", read as ",
               SaveValueTypeName(wanted), "; using the default");
}

// ---------------------------------------------------------------------------------------------------------------
// Batches: savepoints, so an inner batch can be cancelled without touching the outer one. The outermost savepoint
// is the transaction.

SaveStore::Batch::Batch(SaveStore& s) : store(&s), open(false) {
    Impl& impl = *store->impl;
    if (!impl.db) return;
    if (!impl.Exec("SAVEPOINT batch")) {
        Log::Error("Save store: cannot begin a batch: ", sqlite3_errmsg(impl.db));
        return;
    }
    if (impl.depth == 0) impl.failed = false;
    ++impl.depth;
    open = true;
}

SaveStore::Batch::Batch(Batch&& other) noexcept : store(other.store), open(other.open) { other.open = false; }

SaveStore::Batch::~Batch() {
    if (open) Commit();
}

bool SaveStore::Batch::Commit() {
    if (!open) return false;
    open = false;
    Impl& impl = *store->impl;
    if (impl.depth <= 0) return false;  // an outer failure already ended the transaction
    --impl.depth;
    if (impl.depth == 0 && impl.failed) {
        // Half a save is worse than the previous one: a write that failed takes the whole batch with it.
        Log::Error("Save store: a write of this batch failed; the whole batch is discarded and the previous save kept");
        impl.Exec("ROLLBACK TO batch");
        impl.Exec("RELEASE batch");
        impl.failed = false;
        return false;
    }
    if (!impl.Exec("RELEASE batch")) {
        Log::Error("Save store: the batch could not be committed: ", sqlite3_errmsg(impl.db),
                   "; the previous save is kept");
        impl.Exec("ROLLBACK");
        impl.depth = 0;
        impl.failed = false;
        return false;
    }
    return true;
}

void SaveStore::Batch::Cancel() {
    if (!open) return;
    open = false;
    Impl& impl = *store->impl;
    if (impl.depth <= 0) return;
    --impl.depth;
    impl.Exec("ROLLBACK TO batch");
    impl.Exec("RELEASE batch");
}

// ---------------------------------------------------------------------------------------------------------------
// Printing

namespace {

// A stored text as a JSON string, whatever bytes it holds: valid UTF-8 as it is (escaped where JSON needs it),
// every byte that is not part of a UTF-8 character as \xNN, which no JSON string can hold, so it cannot be mistaken
// for a stored character.
std::string QuotedRawText(const std::string& text) {
    std::string out = "\"";
    auto hex = [&](unsigned char c, const char* prefix) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%s%02x", prefix, c);
        out += buf;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20 || c == 0x7f) {
                hex(c, "\\u00");
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, 0 when it is not one.
        std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        bool good = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; good && k < length; ++k)
            good = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (good && length == 3) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            good = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogate
        }
        if (good && length == 4) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            good = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);  // overlong, beyond U+10FFFF
        }
        if (good) {
            out.append(text, i, length);
            i += length;
        } else {
            hex(c, "\\x");
            ++i;
        }
    }
    out += '"';
    return out;
}

std::string PrintableValue(const std::string& text) {
    // Stored values are JSON already; records are re-dumped so one entry is always one line. A value that is not
    // (edited, damaged, or nested too deep to print safely) is shown as its raw text.
    if (CheckJsonNesting(text).ok) {
        json j = json::parse(text, nullptr, false);
        if (!j.is_discarded()) return j.dump();
    }
    return QuotedRawText(text);
}

}  // namespace

std::string PrintableSaveText(const std::string& text) { return PrintableValue(text); }

namespace {

void PrintRows(sqlite3* db, std::ostream& out) {
    Statement values(db, "SELECT space, key, type, value FROM save_values ORDER BY space, key");
    while (values.Step() == SQLITE_ROW) {
        out << (values.Int(0) == 1 ? "save1" : "save2") << '\t' << values.Text(1) << '\t' << values.Text(2) << '\t'
            << PrintableValue(values.Text(3)) << '\n';
    }
    Statement prefs(db, "SELECT key, type, value FROM preferences ORDER BY key");
    while (prefs.Step() == SQLITE_ROW) {
        out << "prefs" << '\t' << prefs.Text(0) << '\t' << prefs.Text(1) << '\t' << PrintableValue(prefs.Text(2))
            << '\n';
    }
}

}  // namespace

void SaveStore::Print(std::ostream& out) const {
    if (impl->db) PrintRows(impl->db, out);
}

bool SaveStore::PrintSave(const std::filesystem::path& dataDir, std::ostream& out) {
    std::filesystem::path file = dataDir / fileName;
    std::error_code ec;
    if (std::filesystem::exists(dataDir, ec) && !std::filesystem::is_directory(dataDir, ec)) {
        Log::Error("Save store: the data directory ", dataDir.string(), " is not a directory");
        return false;
    }
    if (!std::filesystem::exists(file, ec)) {
        Log::Info("Save store: no save file at ", file.string());
        return true;
    }
    Impl reader;
    std::string error;
    if (reader.TryOpen(file.string(), true, error) != Impl::Problem::None) {
        Log::Error("Save store: cannot read the save file ", file.string(), ": ", error);
        return false;
    }
    PrintRows(reader.db, out);
    return true;
}

}  // namespace Tavrix::Platform

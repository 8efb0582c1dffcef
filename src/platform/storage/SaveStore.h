#pragma once
// The save store: the player's progress as typed values by key, in two separate key spaces (SaveFile::One and
// SaveFile::Two: the same key name in each is two different entries). It lives in one SQLite file,
// <data-dir>/save.db, beside the engine preference store (PreferenceStore.h), in WAL mode with synchronous=FULL,
// so a value that Save returned for survives a crash.
//
// How the game reaches it: one process-wide store.
//   SaveStore::Open(dataDir)   at start-up (the application does this from --data-dir);
//   SaveStore::OpenInMemory()  in tests;
//   SaveStore::Current()       everywhere else. If nothing was opened yet it opens an in-memory store (and says so
//                              in the log), so a forgotten Open loses progress but never crashes.
// A SaveStore can also be built on its own (a file path or ":memory:") where a test needs two at once.
//
// Writes that belong together (SaveProgress) go in a Batch: they become one transaction, so a kill in the middle
// leaves the previous save whole. Without a batch every Save is its own transaction.
//
// A file that is not a database, is not this game's or fails its integrity check is damaged: it is moved aside to
// save.db.damaged-<timestamp> (never deleted), an error is logged and a fresh file is started. Nothing else counts
// as damage. A file another process holds is waited for (BusyWait()); one that stays held, cannot be read or
// written (permissions), or whose journal cannot be opened is left exactly as it is: the store keeps this run in
// memory and OpenError() says why, so the application stops rather than play on without the player's progress.
//
// Progress lives in the main file: Checkpoint() moves the write-ahead log into it (the game does so after every
// SaveProgress and at quit), so a damaged log costs at most what was written after the last checkpoint. A log
// found holding bytes that could not be used is discarded by SQLite; the store says so in the log.
//
// Loading a key stored with another type (a bool read as an int array) logs an error and returns the default.
// Keys and values are always bound as parameters, so no key text can change a statement.
// Main thread only, like the rest of the game flow.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/storage/PreferenceStore.h"

namespace Tavrix::Platform {

enum class SaveFile { One, Two };

// A record (or an array of records) saved as its JSON text. Save checks that the text is JSON; Load returns it as
// stored. The caller owns the record's shape.
struct SaveRecord {
    std::string json;
    bool operator==(const SaveRecord&) const = default;
};

// Every kind of value the store keeps.
using SaveValue = std::variant<int, float, bool, std::string, DateTime, std::vector<int>, std::vector<bool>,
                               std::vector<float>, std::vector<std::vector<int>>, SaveRecord>;

template <class T>
concept SaveValueType = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, DateTime> || std::is_same_v<T, std::vector<int>> ||
    std::is_same_v<T, std::vector<bool>> || std::is_same_v<T, std::vector<float>> ||
    std::is_same_v<T, std::vector<std::vector<int>>> || std::is_same_v<T, SaveRecord>;

// The name under which each kind is stored and printed: "int", "float", "bool", "string", "datetime", "int[]",
// "bool[]", "float[]", "int[][]", "record".
const char* SaveValueTypeName(const SaveValue& value);

// The text form of a stored value (its type is SaveValueTypeName): what Save writes and what every Load reads back.
// Decode is false for a text that does not hold a value of `type` (an edited or damaged file).
std::string EncodeSaveValue(const SaveValue& value);
bool DecodeSaveValue(const std::string& type, const std::string& text, SaveValue& out);
// A stored text as --print-save shows it: one line of JSON, or the raw text quoted when it is not readable JSON.
std::string PrintableSaveText(const std::string& text);

class SaveStore {
public:
    static constexpr const char* fileName = "save.db";

    // `databasePath` is a file (created when missing) or ":memory:".
    explicit SaveStore(const std::string& databasePath);
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // --- the process-wide store ---
    // Opens <dataDir>/save.db (creating the directory) and makes it the current store, closing the previous one.
    static SaveStore& Open(const std::filesystem::path& dataDir);
    static SaveStore& OpenInMemory();
    static SaveStore& Current();
    static bool HasCurrent();
    // Flushes and closes the current store (at quit, or in a test that simulates a relaunch).
    static void CloseCurrent();

    // --- values ---
    bool Exists(const std::string& key, SaveFile file = SaveFile::One) const;

    template <class T>
    void Save(const std::string& key, const T& value, SaveFile file = SaveFile::One) {
        if constexpr (std::is_same_v<T, double>) {
            Put(key, SaveValue(static_cast<float>(value)), file);
        } else if constexpr (std::is_convertible_v<const T&, const char*>) {
            Put(key, SaveValue(std::string(value)), file);
        } else {
            static_assert(SaveValueType<T>, "SaveStore cannot keep this type");
            Put(key, SaveValue(value), file);
        }
    }

    // The stored value; nothing when the key is absent, unreadable or holds another type (the last two logged).
    template <class T>
    std::optional<T> TryLoad(const std::string& key, SaveFile file = SaveFile::One) const {
        static_assert(SaveValueType<T>, "SaveStore cannot keep this type");
        SaveValue stored;
        if (!Get(key, file, stored)) return std::nullopt;
        if (const T* value = std::get_if<T>(&stored)) return *value;
        ReportTypeMismatch(key, file, stored, SaveValue(T{}));
        return std::nullopt;
    }

    // The stored value, or `defaultValue` when the key is absent or holds another type (logged).
    template <class T>
    T Load(const std::string& key, const T& defaultValue, SaveFile file = SaveFile::One) const {
        if constexpr (std::is_same_v<T, double>) {
            return Load<float>(key, static_cast<float>(defaultValue), file);
        } else {
            static_assert(SaveValueType<T>, "SaveStore cannot keep this type");
            return LoadAs<T>(key, defaultValue, file);
        }
    }
    std::string Load(const std::string& key, const char* defaultValue, SaveFile file = SaveFile::One) const {
        return Load<std::string>(key, std::string(defaultValue), file);
    }

private:
    template <class T>
    T LoadAs(const std::string& key, const T& defaultValue, SaveFile file) const {
        SaveValue stored;
        if (!Get(key, file, stored)) return defaultValue;
        if (const T* value = std::get_if<T>(&stored)) return *value;
        ReportTypeMismatch(key, file, stored, SaveValue(defaultValue));
        return defaultValue;
    }

public:
    // Records: JSON text in, JSON text out.
    void SaveRecordJson(const std::string& key, const std::string& json, SaveFile file = SaveFile::One) {
        Save(key, SaveRecord{json}, file);
    }
    std::string LoadRecordJson(const std::string& key, const std::string& defaultJson,
                               SaveFile file = SaveFile::One) const {
        return Load(key, SaveRecord{defaultJson}, file).json;
    }

    // Moves the write-ahead log into the main file (not inside a batch: then it waits for the batch's end).
    bool Checkpoint();

    // False when the key was not there.
    bool Delete(const std::string& key, SaveFile file = SaveFile::One);
    // Every key of one space, sorted.
    std::vector<std::string> Keys(SaveFile file) const;

    // The raw value, whatever its type; false when absent or unreadable.
    bool Get(const std::string& key, SaveFile file, SaveValue& out) const;
    void Put(const std::string& key, const SaveValue& value, SaveFile file);

    // --- batches ---
    // RAII: the writes made while a Batch lives become one transaction, committed when it ends (or at Commit()).
    // Cancel() throws the batch's writes away. Batches nest: only the outermost one commits.
    class Batch {
    public:
        explicit Batch(SaveStore& store);
        ~Batch();
        Batch(Batch&& other) noexcept;
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        Batch& operator=(Batch&&) = delete;
        // True when the writes are stored (false when the commit failed; the error is logged).
        bool Commit();
        void Cancel();

    private:
        SaveStore* store;
        bool open;
    };
    Batch BeginBatch() { return Batch(*this); }
    bool InBatch() const;

    // The engine preference store in the same file.
    PreferenceStore& Preferences();

    // --- diagnostics ---
    // Every stored entry, one per line: space<TAB>key<TAB>type<TAB>value, spaces "save1", "save2", "prefs",
    // values as JSON; a value that is not readable JSON is shown as a quoted text, whatever bytes it holds (bytes that
    // are not UTF-8 as \xNN).
    void Print(std::ostream& out) const;
    // Opens <dataDir>/save.db read-only and prints it as above; a damaged or unreadable file is reported (false),
    // never moved or changed. A missing file prints nothing; a data directory that is a file is an error.
    static bool PrintSave(const std::filesystem::path& dataDir, std::ostream& out);

    const std::string& Path() const;
    // Where a damaged file was moved at open, empty when none was.
    const std::string& DamagedFileMovedTo() const;
    // Why the file could not be used (busy, permissions, journal), empty when it is in use. The file was left as it
    // was and this store keeps its values in memory only.
    const std::string& OpenError() const;
    bool Usable() const { return OpenError().empty(); }

    // How long opening waits for a file another process holds before giving up (10 s; tests shorten it).
    static void SetBusyWait(std::chrono::milliseconds wait);
    static std::chrono::milliseconds BusyWait();

    struct Impl;

private:
    friend class PreferenceStore;
    void ReportTypeMismatch(const std::string& key, SaveFile file, const SaveValue& stored,
                            const SaveValue& wanted) const;

    std::unique_ptr<Impl> impl;
    std::unique_ptr<PreferenceStore> preferences;
};

}  // namespace Tavrix::Platform

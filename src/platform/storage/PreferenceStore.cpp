/*
 * Keeps integer and string preferences as rows of a SQLite table, each holding a key, a type name
 * and the value as JSON text. Setters go through Write and getters through Read, which turns an
 * absent or unusable row into JSON null so that the getter returns the caller's default. All of
 * them share the save store's connection; while it is null, writes and deletes do nothing, reads
 * give defaults and Save returns false.
 */
#include "platform/storage/PreferenceStore.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/internal/SaveStoreImpl.h"

namespace Tavrix::Platform {

using nlohmann::json;

PreferenceStore& PreferenceStore::Current() { return SaveStore::Current().Preferences(); }

namespace {

void Write(sqlite3* db, const std::string& key, const char* type, const std::string& text) {
    if (!db) return;
    // The type is replaced along with the value, so SetString on a key that held an int succeeds,
    // and a later GetInt on it logs an error and returns its default.
    Statement q(db, "INSERT OR REPLACE INTO preferences(key, type, value) VALUES(?1, ?2, ?3)");
    q.Bind(1, key).Bind(2, std::string(type)).Bind(3, text);
    if (q.Step() != SQLITE_DONE) Log::Error("Preference store: cannot save \"", key, "\": ", sqlite3_errmsg(db));
}

// The stored JSON value of `key` when it holds `type`; null when absent, mismatched (logged) or unreadable (logged).
json Read(sqlite3* db, const std::string& key, const char* type) {
    if (!db) return nullptr;
    Statement q(db, "SELECT type, value FROM preferences WHERE key = ?1");
    q.Bind(1, key);
    if (q.Step() != SQLITE_ROW) return nullptr;
    std::string storedType = q.Text(0);
    if (storedType != type) {
        Log::Error("Preference store: \"", key, "\" holds ", storedType, ", read as ", type, "; using the default");
        return nullptr;
    }
    // With exceptions turned off, malformed text gives a discarded value instead of throwing; the
    // check below catches it together with JSON of the wrong kind, such as 1.5 stored under "int".
    json value = json::parse(q.Text(1), nullptr, false);
    bool good = storedType == "int" ? value.is_number_integer() : value.is_string();
    if (value.is_discarded() || !good) {
        Log::Error("Preference store: the value of \"", key, "\" is not a readable ", type, "; using the default");
        return nullptr;
    }
    return value;
}

}  // namespace

void PreferenceStore::SetInt(const std::string& key, int value) {
    Write(store->impl->db, key, "int", json(value).dump());
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    json v = Read(store->impl->db, key, "int");
    if (v.is_null()) return defaultValue;
    // Read as 64 bits first, so that a stored 3000000000 is seen to be out of range instead of
    // being narrowed to a wrong int.
    auto n = v.get<std::int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) {
        Log::Error("Preference store: \"", key, "\" is out of the int range; using the default");
        return defaultValue;
    }
    return static_cast<int>(n);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    Write(store->impl->db, key, "string", json(value).dump());
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    json v = Read(store->impl->db, key, "string");
    return v.is_null() ? defaultValue : v.get<std::string>();
}

// Looks at the key alone, whatever its type, so it can be true while a getter of the other type
// returns its default.
bool PreferenceStore::HasKey(const std::string& key) const {
    sqlite3* db = store->impl->db;
    if (!db) return false;
    Statement q(db, "SELECT 1 FROM preferences WHERE key = ?1");
    q.Bind(1, key);
    return q.Step() == SQLITE_ROW;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    sqlite3* db = store->impl->db;
    if (!db) return;
    Statement q(db, "DELETE FROM preferences WHERE key = ?1");
    q.Bind(1, key);
    // Deleting a key that is not there also ends in SQLITE_DONE and logs nothing.
    if (q.Step() != SQLITE_DONE) Log::Error("Preference store: cannot delete \"", key, "\": ", sqlite3_errmsg(db));
}

void PreferenceStore::DeleteAll() {
    sqlite3* db = store->impl->db;
    if (!db) return;
    if (!store->impl->Exec("DELETE FROM preferences"))
        Log::Error("Preference store: cannot clear: ", sqlite3_errmsg(db));
}

bool PreferenceStore::Save() {
    ++saves;
    SaveStore::Impl& impl = *store->impl;
    if (!impl.db) return false;
    // Inside a batch the values reach the file with the batch's commit.
    if (impl.depth > 0) return true;
    int logFrames = 0, checkpointed = 0;
    // A full checkpoint copies the whole write-ahead log into the database file. It has to wait
    // for other writers and older readers, so a busy database makes Save return false.
    int rc = sqlite3_wal_checkpoint_v2(impl.db, nullptr, SQLITE_CHECKPOINT_FULL, &logFrames, &checkpointed);
    // An in-memory store has no log to checkpoint; SQLite reports that as success.
    if (rc != SQLITE_OK) {
        Log::Error("Preference store: cannot write to disk: ", sqlite3_errmsg(impl.db));
        return false;
    }
    return true;
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    sqlite3* db = store->impl->db;
    if (!db) return keys;
    Statement q(db, "SELECT key FROM preferences ORDER BY key");
    while (q.Step() == SQLITE_ROW) keys.push_back(q.Text(0));
    return keys;
}

}  // namespace Tavrix::Platform

#pragma once
// The engine preference store: a small flat set of int and string values by key (the daily-reward calendar keeps
// its keys here). It shares the save store's file (save.db), so it is reached through the current save store:
//   PreferenceStore::Current()  ==  SaveStore::Current().Preferences()
//
// Every Set is written through to the file at once, so a claimed reward is never lost to a crash. Save() is the
// explicit flush a phone's preference store has: it checkpoints the write-ahead log into the database file.
// A key holds one value; setting an int over a string replaces it. Reading a key of the other type logs an error
// and returns the default.
#include <string>
#include <vector>

namespace Tavrix::Platform {

class SaveStore;

class PreferenceStore {
public:
    static PreferenceStore& Current();

    void SetInt(const std::string& key, int value);
    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetString(const std::string& key, const std::string& value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes everything to the database file now; false when that failed (logged).
    bool Save();
    std::vector<std::string> Keys() const;
    int saveCount() const { return saves; }

    explicit PreferenceStore(SaveStore& owner) : store(&owner) {}
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

private:
    SaveStore* store;
    int saves = 0;
};

}  // namespace Tavrix::Platform

#pragma once
// Inside the storage facility only: the SQLite connection behind SaveStore and PreferenceStore.
#ifndef TAVRIX_INSIDE_STORAGE
#error "the storage facility's internals: outside platform/storage, include its public headers instead"
#endif
#include <string>

#include "platform/storage/SaveStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Tavrix::Platform {

// One prepared statement; parameters are always bound, never spliced into the text.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt != nullptr; }
    const std::string& Error() const { return error; }
    Statement& Bind(int index, const std::string& text);
    Statement& Bind(int index, int value);
    int Step();
    std::string Text(int column) const;
    int Int(int column) const;

private:
    sqlite3_stmt* stmt = nullptr;
    std::string error;
};

struct SaveStore::Impl {
    // Why a file could not be opened: only Damaged is the file's own fault and moves it aside; the others leave it
    // exactly as it was.
    enum class Problem { None, Damaged, Busy, Unavailable };

    sqlite3* db = nullptr;
    std::string path;
    std::string damagedMovedTo;
    std::string openError;  // the file exists but could not be used; it was left untouched
    int depth = 0;          // open batches
    bool failed = false;    // a write of the open batch failed

    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Open(const std::string& file);
    Problem TryOpen(const std::string& file, bool readOnly, std::string& error);
    // Moves what the write-ahead log holds into the main file and empties the log.
    bool Checkpoint(std::string* error = nullptr);
    static std::string MoveAside(const std::string& file);
    void Close();
    bool Exec(const char* sql, std::string* errorOut = nullptr);
};

}  // namespace Tavrix::Platform

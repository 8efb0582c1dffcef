#pragma once
// Reading content files with messages a content author can act on: every problem names the file and the field,
// e.g. "assets/levels/07.json: clients[2].callMessage: expected a string".
//
// A JsonValue is a view of one value of a parsed document together with its path. Reading a missing or mistyped
// value records an error and returns a neutral default, so one pass over a file reports every problem in it and
// the caller decides at the end whether the file is usable (errors.Empty()).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tavrix::Content {

class ContentErrors {
public:
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Add(const std::string& file, const std::string& path, const std::string& message);
    bool Empty() const { return lines_.empty(); }
    std::size_t Count() const { return lines_.size(); }
    const std::vector<std::string>& Lines() const { return lines_; }
    // Every line, one per row.
    std::string Text() const;

private:
    std::vector<std::string> lines_;
};

// A parsed content file: the document and the name it is reported under.
struct JsonDocument {
    std::string file;
    nlohmann::json root;
};

// Reads and parses a file; a missing file or a syntax error is recorded (with line and column) and gives nullopt.
std::optional<JsonDocument> LoadJsonFile(const std::string& path, ContentErrors& errors);
// Parses text held in memory, reported under `file`.
std::optional<JsonDocument> ParseJsonText(const std::string& text, const std::string& file, ContentErrors& errors);

class JsonValue {
public:
    JsonValue(const JsonDocument& document, ContentErrors& errors);

    const std::string& path() const { return path_; }
    const std::string& file() const { return *file_; }
    bool IsNull() const { return value_ == nullptr || value_->is_null(); }
    bool IsObject() const { return value_ && value_->is_object(); }
    bool IsArray() const { return value_ && value_->is_array(); }
    bool IsString() const { return value_ && value_->is_string(); }
    bool IsNumber() const { return value_ && value_->is_number(); }
    const nlohmann::json* raw() const { return value_; }

    // A member that must be there; a missing one is reported when it is read.
    JsonValue operator[](std::string_view key) const;
    // Whether an object member exists (and is not null): for optional fields.
    bool Has(std::string_view key) const;
    // The elements of an array; reports a value that is not an array and gives none.
    std::vector<JsonValue> Elements() const;
    // Elements of an array whose length must lie in [minCount, maxCount].
    std::vector<JsonValue> Elements(std::size_t minCount, std::size_t maxCount) const;
    std::vector<std::string> MemberNames() const;

    std::string String() const;
    // A string that is not empty.
    std::string Text() const;
    float Float() const;
    float Float(float min, float max) const;
    int Int() const;
    int Int(int min, int max) const;
    bool Bool() const;
    // One of the given words; reports the choices otherwise and gives the index of the first.
    int Choice(std::initializer_list<std::string_view> words) const;

    // Optional members with a fallback: absent gives the fallback silently, present but mistyped is reported.
    std::string String(std::string_view key, std::string fallback) const;
    float Float(std::string_view key, float fallback) const;
    int Int(std::string_view key, int fallback) const;
    bool Bool(std::string_view key, bool fallback) const;

    // Records a problem with this value.
    void Error(const std::string& message) const;

private:
    JsonValue(const nlohmann::json* value, std::shared_ptr<const std::string> file, std::string path,
              ContentErrors* errors, bool missing);
    bool Expect(bool ok, const char* what) const;
    std::string Join(std::string_view key) const;

    const nlohmann::json* value_;
    std::shared_ptr<const std::string> file_;
    std::string path_;
    ContentErrors* errors_;
    bool missing_ = false;
};

}  // namespace Tavrix::Content

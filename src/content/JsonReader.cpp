/*
 * Turns content text into a parsed document and hands out views of its values that know their own
 * path. Text passes a nesting check and then the parser; a failure of either becomes a line in the
 * shared error list. From the root view, indexing and element lists make child views with the same
 * file name and error list but a longer path. The typed readers put their type check through one
 * helper, which words the report. Views point into the document and the error list, so both must
 * outlive them.
 */
#include "content/JsonReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/JsonNesting.h"

namespace Tavrix::Content {

namespace {

// What the author wrote, short enough for one log line.
std::string Shown(const nlohmann::json& v) {
    std::string text = v.dump();
    // Cutting to 37 and adding three dots keeps a shortened text at 40 characters.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

void LineAndColumn(const std::string& text, std::size_t byte, int& line, int& column) {
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

}  // namespace

void ContentErrors::Add(const std::string& file, const std::string& path, const std::string& message) {
    if (path.empty()) {
        lines_.push_back(file + ": " + message);
    } else {
        lines_.push_back(file + ": " + path + ": " + message);
    }
}

std::string ContentErrors::Text() const {
    std::string out;
    for (const auto& l : lines_) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    return out;
}

std::optional<JsonDocument> ParseJsonText(const std::string& text, const std::string& file, ContentErrors& errors) {
    // Checked before parsing, so text nested too deeply never reaches the parser. LineAndColumn
    // counts from one, hence the 1 added to the offset.
    if (auto nesting = Platform::CheckJsonNesting(text); !nesting.ok) {
        int line = 0;
        int column = 0;
        LineAndColumn(text, nesting.offset + 1, line, column);
        errors.Add(file + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                   Platform::DescribeJsonNesting(nesting));
        return std::nullopt;
    }
    try {
        return JsonDocument{file, nlohmann::json::parse(text)};
    } catch (const nlohmann::json::parse_error& e) {
        int line = 0;
        int column = 0;
        LineAndColumn(text, e.byte, line, column);
        std::string what = e.what();
        // nlohmann's text starts with its own prefix; keep the part that describes the problem.
        if (auto at = what.find("syntax error"); at != std::string::npos) what = what.substr(at);
        errors.Add(file + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
    } catch (const std::exception& e) {
        errors.Add(file + ": not readable as JSON: " + e.what());
    }
    return std::nullopt;
}

std::optional<JsonDocument> LoadJsonFile(const std::string& path, ContentErrors& errors) {
    // Binary mode keeps line endings untranslated, so the byte positions in error reports match
    // the file on disk.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.Add(path + ": cannot open the file");
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return ParseJsonText(buffer.str(), path, errors);
}

// The file name is copied once into a shared string that child views reuse; the values themselves
// stay in the document. The root's path is empty, so its errors show just the file.
JsonValue::JsonValue(const JsonDocument& document, ContentErrors& errors)
    : JsonValue(&document.root, std::make_shared<const std::string>(document.file), "", &errors, false) {}

JsonValue::JsonValue(const nlohmann::json* value, std::shared_ptr<const std::string> file, std::string path,
                     ContentErrors* errors, bool missing)
    : value_(value), file_(std::move(file)), path_(std::move(path)), errors_(errors), missing_(missing) {}

void JsonValue::Error(const std::string& message) const { errors_->Add(*file_, path_, message); }

// Separates an absent value from a wrong one. A JSON null that is really in the file counts as
// present and is reported as "got null".
bool JsonValue::Expect(bool ok, const char* what) const {
    if (ok) return true;
    if (missing_ || value_ == nullptr) {
        Error(std::string("missing, expected ") + what);
    } else {
        Error(std::string("expected ") + what + ", got " + Shown(*value_));
    }
    return false;
}

std::string JsonValue::Join(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

// An absent member records nothing here: the view returned is marked missing, and the reader
// called on it reports the full path. The same holds below a parent that is itself missing, so
// chained lookups need no checks in between.
JsonValue JsonValue::operator[](std::string_view key) const {
    const nlohmann::json* child = nullptr;
    bool missing = true;
    if (value_ && value_->is_object()) {
        auto it = value_->find(key);
        if (it != value_->end()) {
            child = &*it;
            missing = false;
        }
    } else if (value_ && !missing_) {
        // Report the parent once, as the real problem; the child then reads as missing without a second line.
        Expect(false, "an object");
        return JsonValue(nullptr, file_, Join(key), errors_, true);
    }
    return JsonValue(child, file_, Join(key), errors_, missing);
}

// A member set to null counts as absent, so the optional readers give their fallback for it.
bool JsonValue::Has(std::string_view key) const {
    if (!value_ || !value_->is_object()) return false;
    auto it = value_->find(key);
    return it != value_->end() && !it->is_null();
}

std::vector<JsonValue> JsonValue::Elements() const {
    std::vector<JsonValue> out;
    if (!Expect(IsArray(), "an array")) return out;
    out.reserve(value_->size());
    for (std::size_t i = 0; i < value_->size(); ++i) {
        // The index joins the path without a dot, which gives paths such as clients[2].callMessage
        // once a member is read.
        out.push_back(JsonValue(&(*value_)[i], file_, path_ + "[" + std::to_string(i) + "]", errors_, false));
    }
    return out;
}

std::vector<JsonValue> JsonValue::Elements(std::size_t minCount, std::size_t maxCount) const {
    auto out = Elements();
    auto entries = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); };
    // The IsArray test keeps a value of the wrong type, already reported by Elements(), from
    // getting a second line about its length. A wrong length is reported, but the elements found
    // are still returned, so callers must not rely on the count.
    if (IsArray() && (out.size() < minCount || out.size() > maxCount)) {
        if (minCount == maxCount) {
            Error("expected " + entries(minCount) + ", got " + std::to_string(out.size()));
        } else if (maxCount == std::numeric_limits<std::size_t>::max()) {
            Error("expected at least " + entries(minCount) + ", got " + std::to_string(out.size()));
        } else {
            Error("expected " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " entries, got " +
                  std::to_string(out.size()));
        }
    }
    return out;
}

std::vector<std::string> JsonValue::MemberNames() const {
    std::vector<std::string> out;
    if (!Expect(IsObject(), "an object")) return out;
    for (auto it = value_->begin(); it != value_->end(); ++it) out.push_back(it.key());
    return out;
}

std::string JsonValue::String() const {
    if (!Expect(IsString(), "a string")) return {};
    return value_->get<std::string>();
}

std::string JsonValue::Text() const {
    std::string s = String();
    // The IsString test limits this message to real empty strings; a missing or mistyped value has
    // already been reported.
    if (IsString() && s.empty()) Error("expected a text that is not empty");
    return s;
}

float JsonValue::Float() const {
    if (!Expect(IsNumber(), "a number")) return 0.f;
    // Read as a double first, so a number such as 1e39 is caught and reported before it is
    // narrowed to float.
    double d = value_->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        Error("expected a number in float range, got " + Shown(*value_));
        return 0.f;
    }
    return static_cast<float>(d);
}

float JsonValue::Float(float min, float max) const {
    float f = Float();
    if (IsNumber() && (f < min || f > max)) {
        std::ostringstream msg;
        msg << "expected a number from " << min << " to " << max << ", got " << Shown(*value_);
        Error(msg.str());
        // Reading goes on with the nearest allowed value: 12 in a range of 0 to 10 gives 10, with
        // the error recorded.
        return std::clamp(f, min, max);
    }
    return f;
}

int JsonValue::Int() const {
    // A float without a fraction is accepted, so 3.0 reads as 3 while 3.5 is reported.
    bool integral =
        value_ && (value_->is_number_integer() ||
                   (value_->is_number_float() && std::floor(value_->get<double>()) == value_->get<double>()));
    if (!Expect(integral, "a whole number")) return 0;
    // A double holds each 32-bit int exactly, so the limits can be compared here. The test must
    // come before the cast, which is undefined for values outside int's range.
    double d = value_->get<double>();
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        Error("expected a whole number in int range, got " + Shown(*value_));
        return 0;
    }
    return static_cast<int>(d);
}

int JsonValue::Int(int min, int max) const {
    int i = Int();
    if (IsNumber() && (i < min || i > max)) {
        Error("expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
              Shown(*value_));
        return std::clamp(i, min, max);
    }
    return i;
}

bool JsonValue::Bool() const {
    if (!Expect(value_ && value_->is_boolean(), "true or false")) return false;
    return value_->get<bool>();
}

// The index follows the order of `words`, so callers that turn it into an enum must list the words
// in the enum's order. Matching is exact, including case.
int JsonValue::Choice(std::initializer_list<std::string_view> words) const {
    std::string listed;
    for (auto w : words) {
        if (!listed.empty()) listed += ", ";
        listed += "\"" + std::string(w) + "\"";
    }
    if (!IsString()) {
        // Expect words both cases here: a missing value and one that is not a string.
        Expect(false, ("one of " + listed).c_str());
        return 0;
    }
    const std::string s = value_->get<std::string>();
    int index = 0;
    for (auto w : words) {
        if (s == w) return index;
        ++index;
    }
    Error("expected one of " + listed + ", got " + Shown(*value_));
    return 0;
}

std::string JsonValue::String(std::string_view key, std::string fallback) const {
    // A present but mistyped member yields the typed reader's neutral default, here an empty
    // string, and not the fallback.
    return Has(key) ? (*this)[key].String() : std::move(fallback);
}
float JsonValue::Float(std::string_view key, float fallback) const {
    return Has(key) ? (*this)[key].Float() : fallback;
}
int JsonValue::Int(std::string_view key, int fallback) const { return Has(key) ? (*this)[key].Int() : fallback; }
bool JsonValue::Bool(std::string_view key, bool fallback) const { return Has(key) ? (*this)[key].Bool() : fallback; }

}  // namespace Tavrix::Content

/*
 * Turns the parsed interface file into a tree of widget nodes and a list of sprites, and checks
 * the tree against the names the interface manager binds. ReadInterface builds a LayoutReader,
 * which loads the palette first because sprite and node colours may name it, then reads the
 * sprites and descends from the root node, with Node and Children calling each other down the
 * tree. Problems are recorded on the JSON value they concern and reading goes on with a default in
 * its place. Once the tree is complete and its repeats are written out, bound names are counted
 * and compared with InterfaceFieldNames.
 */
#include "content/GameInterface.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>

#include "content/CarData.h"
#include "platform/widgets/Sprite.h"

namespace Tavrix::Content {

using Platform::Color;
using Platform::TextAnchor;
using Platform::Vec2;

namespace {

// The fields a repeat entry may have; Children refuses others, so a new repeat option has to be
// listed here as well as read there.
constexpr std::string_view kRepeatFields[] = {"repeat", "columns", "step", "nodes"};

// Tuning colours the interface may name ("tuning.goodRideColor", "tuning.performanceSliderColors[4]").
const std::map<std::string_view, Color TuningData::*>& TuningColors() {
    // Built on the first call and kept. The keys view string literals, so they stay valid for the
    // whole run. A single colour added to TuningData can be named by the interface only after it
    // is entered here.
    static const std::map<std::string_view, Color TuningData::*> colors = {
        {"lineColorEmpty", &TuningData::lineColorEmpty},
        {"lineColorClient", &TuningData::lineColorClient},
        {"starActiveColor", &TuningData::starActiveColor},
        {"starInactiveColor", &TuningData::starInactiveColor},
        {"goodRideColor", &TuningData::goodRideColor},
        {"okRideColor", &TuningData::okRideColor},
        {"badRideColor", &TuningData::badRideColor},
        {"levelFinnishedColor", &TuningData::levelFinnishedColor},
        {"levelCurrentColor", &TuningData::levelCurrentColor},
        {"levelUpcomingColor", &TuningData::levelUpcomingColor},
        {"color3x", &TuningData::color3x},
        {"color2x", &TuningData::color2x},
        {"categoryButtonsColorOn", &TuningData::categoryButtonsColorOn},
        {"categoryButtonsColorOff", &TuningData::categoryButtonsColorOff},
        {"unlockBuyColor", &TuningData::unlockBuyColor},
        {"unlockAdColor", &TuningData::unlockAdColor},
    };
    return colors;
}
// Lists are kept apart from single colours because they are named with an index, which TuningColor
// takes off before it looks here.
const std::map<std::string_view, std::vector<Color> TuningData::*>& TuningColorLists() {
    static const std::map<std::string_view, std::vector<Color> TuningData::*> lists = {
        {"progressColors", &TuningData::progressColors},
        {"performanceSliderColors", &TuningData::performanceSliderColors},
    };
    return lists;
}
// Tuning numbers the interface may show as a starting text.
const std::map<std::string_view, int TuningData::*>& TuningNumbers() {
    // Only int members fit this map; Node writes the number out with std::to_string, without
    // separators or a currency sign.
    static const std::map<std::string_view, int TuningData::*> numbers = {
        {"shopPaintUnlockDirectCost", &TuningData::shopPaintUnlockDirectCost},
    };
    return numbers;
}

// Points as fractions of the parent, with y growing upwards: "top" is y = 1 and "bottom" is y = 0.
constexpr std::array<std::pair<std::string_view, Vec2>, 9> kAnchors = {{{"center", {0.5f, 0.5f}},
                                                                        {"left", {0.f, 0.5f}},
                                                                        {"right", {1.f, 0.5f}},
                                                                        {"top", {0.5f, 1.f}},
                                                                        {"bottom", {0.5f, 0.f}},
                                                                        {"topLeft", {0.f, 1.f}},
                                                                        {"topRight", {1.f, 1.f}},
                                                                        {"bottomLeft", {0.f, 0.f}},
                                                                        {"bottomRight", {1.f, 0.f}}}};

// Records an error on each member that is not in the list and changes nothing else, so the caller
// still reads the fields it knows. The array's length is deduced, so a list can grow without
// another edit.
template <std::size_t N>
void RefuseUnknownFields(const JsonValue& v, const std::string_view (&fields)[N], const char* what) {
    for (const auto& key : v.MemberNames()) {
        bool known = false;
        for (auto f : fields) known = known || f == key;
        if (!known) v[key].Error(std::string("not a field of ") + what);
    }
}

// The search resumes where the number was written; digits cannot form a new "{i}", so the loop
// ends. With index 2, "row[{i}].star{i}" becomes "row[2].star2".
void ReplaceIndex(std::string& s, int index) {
    for (std::size_t at = s.find("{i}"); at != std::string::npos; at = s.find("{i}", at)) {
        s.replace(at, 3, std::to_string(index));
    }
}

// Goes through the whole subtree but touches names only: a "{i}" in a text, sprite or template
// name stays as written.
void Substitute(WidgetNode& n, int index) {
    ReplaceIndex(n.name, index);
    for (auto& c : n.children) Substitute(c, index);
}

// Anything but two elements gives the zero vector, so callers can use the result without a check
// of their own.
Vec2 ReadPair(const JsonValue& v) {
    auto e = v.Elements(2, 2);
    return e.size() == 2 ? Vec2{e[0].Float(), e[1].Float()} : Vec2{0.f};
}

// Reads nodes and sprites with the palette, texts and tuning at hand. It keeps references to the
// texts and the tuning, so both must outlive it; after construction its state does not change.
class LayoutReader {
public:
    // Palette entries go straight to ReadColor and not through ColorOf, so this class does not
    // look up palette or tuning names in them.
    LayoutReader(const JsonValue& root, const TextsData& texts, const TuningData& tuning)
        : texts_(texts), tuning_(tuning) {
        if (root.Has("palette")) {
            JsonValue palette = root["palette"];
            for (const auto& name : palette.MemberNames()) palette_[name] = ReadColor(palette[name]);
        }
    }

    // One pass over the node's own fields: start-up reads every node of the file.
    WidgetNode Node(const JsonValue& v) const {
        // Fields arrive in the order the JSON object holds them, so those whose result depends on
        // another field are put aside and resolved after the loop. That fixes the precedence
        // whatever the order in the file: "text" first, then a text found by "textKey", then
        // "tuningText".
        WidgetNode n;
        if (!v.IsObject()) {
            v.Error("expected an interface node (an object)");
            return n;
        }
        std::optional<JsonValue> at, anchor, fill, rect, textKey, tuningText, children;
        bool named = false;
        for (auto it = v.raw()->begin(); it != v.raw()->end(); ++it) {
            const std::string& key = it.key();
            // A null field counts as absent: a null "name" is reported as missing, and a null "at"
            // does not count as a way to place the node.
            if (it->is_null()) continue;
            JsonValue f = v[key];
            if (key == "name") {
                n.name = f.Text();
                named = true;
            } else if (key == "kind") {
                // The choice is cast straight to the enum, so these words must stay in the order
                // of WidgetKind's values.
                n.kind = static_cast<WidgetKind>(f.Choice(
                    {"group", "canvas", "image", "text", "button", "slider", "toggle", "scroll", "pagedScroll", "switch"}));
            } else if (key == "at") {
                at = f;
            } else if (key == "anchor") {
                anchor = f;
            } else if (key == "fill") {
                fill = f;
            } else if (key == "rect") {
                rect = f;
            } else if (key == "color") {
                n.color = ColorOf(f);
            } else if (key == "labelColor") {
                n.labelColor = ColorOf(f);
            } else if (key == "text") {
                n.text = f.String();
            } else if (key == "textKey") {
                textKey = f;
            } else if (key == "tuningText") {
                tuningText = f;
            } else if (key == "fontSize") {
                n.fontSize = f.Int(1, 400);
            } else if (key == "align") {
                // Cast like the kind: the words must follow the order of TextAnchor's values.
                n.align = static_cast<TextAnchor>(
                    f.Choice({"upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter", "middleRight",
                              "lowerLeft", "lowerCenter", "lowerRight"}));
            } else if (key == "sprite") {
                n.sprite = f.String();
            } else if (key == "hidden") {
                // The file says what is hidden while the node stores what is active, hence the
                // negation.
                n.active = !f.Bool();
            } else if (key == "faded") {
                n.canvasGroup = f.Bool();
            } else if (key == "filled") {
                // true: filled round (a countdown); "horizontal": from the left (a progress bar).
                if (f.IsString()) {
                    // The returned choice is not needed, since one word is allowed; the call is
                    // there to check it.
                    f.Choice({"horizontal"});
                    n.filled = true;
                    n.fillsHorizontally = true;
                } else {
                    n.filled = f.Bool();
                }
            } else if (key == "raycast") {
                n.raycastTarget = f.Bool();
            } else if (key == "row") {
                // The field's presence makes the node a row, even with a spacing of 0.
                n.row = true;
                n.rowSpacing = f.Float(0.f, 1000.f);
            } else if (key == "tag") {
                n.tag = f.String();
            } else if (key == "sorting") {
                n.sortingOrder = f.Int();
            } else if (key == "animator") {
                n.animator = f.String();
            } else if (key == "pageTemplate") {
                n.pageTemplate = f.String();
            } else if (key == "toggleTemplate") {
                n.toggleTemplate = f.String();
            } else if (key == "children") {
                children = f;
            } else {
                // Unknown fields are caught by this last branch instead of RefuseUnknownFields,
                // which would take a second pass over the node.
                f.Error("not a field of an interface node");
            }
        }
        if (!named) n.name = v["name"].Text();  // reports the missing name
        n.rect = Rect(v, at, anchor, fill, rect);
        if (textKey) {
            const std::string key = textKey->Text();
            if (auto found = texts_.Find(key)) n.text = *found;
        }
        if (tuningText) {
            auto it = TuningNumbers().find(tuningText->String());
            if (it == TuningNumbers().end()) {
                tuningText->Error("not a tuning number the interface can show");
            } else {
                n.text = std::to_string(tuning_.*(it->second));
            }
        }
        if (children) Children(*children, n.children);
        return n;
    }

    // The name is the sprite's key in the "sprites" object, not a field of its own. Without "size"
    // or "color" the defaults of InterfaceSprite stay: 128 by 128, white.
    InterfaceSprite Sprite(const JsonValue& v, const std::string& name) const {
        constexpr std::string_view kSpriteFields[] = {"picture", "size", "color"};
        RefuseUnknownFields(v, kSpriteFields, "an interface sprite");
        InterfaceSprite s;
        s.name = name;
        s.picture = v["picture"].Text();
        if (v.Has("size")) s.size = ReadPair(v["size"]);
        if (v.Has("color")) s.color = ColorOf(v["color"]);
        return s;
    }

private:
    // A child list holds nodes and repeats: {"repeat": 3, "step": [0, -260], "nodes": [...]} writes its nodes out
    // three times, copy i moved by i steps and "{i}" in its names replaced by i. With "columns", the copies fill
    // a grid row by row instead: step[0] apart in a row, step[1] between rows.
    void Children(const JsonValue& list, std::vector<WidgetNode>& out) const {
        // Results are appended to out, so plain nodes and written-out copies keep the order of the
        // file.
        for (const auto& entry : list.Elements()) {
            if (!entry.IsObject() || !entry.Has("repeat")) {
                out.push_back(Node(entry));
                continue;
            }
            RefuseUnknownFields(entry, kRepeatFields, "a repeat");
            const int count = entry["repeat"].Int(1, 100);
            // 0 stands for no grid, and the tests on columns below keep it from being a divisor.
            const int columns = entry.Has("columns") ? entry["columns"].Int(1, 100) : 0;
            const Vec2 step = entry.Has("step") ? ReadPair(entry["step"]) : Vec2{0.f};
            std::vector<WidgetNode> nodes;
            // The nodes are read once and then copied, so a problem in them is recorded once and
            // not per copy. A repeat nested inside is written out here first and uses up its
            // "{i}"; the outer index reaches only names outside the inner repeat.
            Children(entry["nodes"], nodes);
            for (int i = 0; i < count; ++i) {
                // With columns = 3, copy 4 lands at across = 1, down = 1, so a step of [200, -260]
                // moves it by (200, -260). Without columns both factors are 4 and it moves by
                // (800, -1040).
                const float across = static_cast<float>(columns ? i % columns : i);
                const float down = static_cast<float>(columns ? i / columns : i);
                // Taken by value, because the nodes must stay unnumbered and unmoved for the next
                // i. Only the top nodes are shifted, not the children inside them.
                for (WidgetNode copy : nodes) {
                    Substitute(copy, i);
                    copy.rect.position.x += step.x * across;
                    copy.rect.position.y += step.y * down;
                    out.push_back(std::move(copy));
                }
            }
        }
    }

    // Exactly one of the three ways must be given; none or several is an error and leaves a
    // default rectangle. The anchor counts only together with "at".
    WidgetRect Rect(const JsonValue& v, const std::optional<JsonValue>& at, const std::optional<JsonValue>& anchor,
                    const std::optional<JsonValue>& fill, const std::optional<JsonValue>& rect) const {
        const int ways =
            static_cast<int>(at.has_value()) + static_cast<int>(fill.has_value()) + static_cast<int>(rect.has_value());
        if (ways != 1) {
            v.Error("expected one of \"at\" [x, y, width, height], \"fill\" (a margin) or \"rect\"");
            return {};
        }
        if (fill) return Fill(fill->Float(-1000.f, 1000.f));
        if (rect) {
            const JsonValue& r = *rect;
            RefuseUnknownFields(r, kRectFields, "a rectangle");
            // The rectangle is filled by position, so these five values must keep the order of
            // WidgetRect's members.
            return {ReadPair(r["anchorMin"]), ReadPair(r["anchorMax"]), ReadPair(r["pivot"]), ReadPair(r["position"]),
                    ReadPair(r["size"])};
        }
        auto e = at->Elements(4, 4);
        // Checked before e[0] to e[3] are used.
        if (e.size() != 4) return {};
        // The centre serves both when no anchor is given and when its word is unknown, which is
        // also reported.
        Vec2 place{0.5f, 0.5f};
        if (anchor) {
            const std::string name = anchor->String();
            bool found = false;
            for (const auto& [word, point] : kAnchors) {
                if (word == name) place = point, found = true;
            }
            if (!found) {
                anchor->Error(
                    "expected one of center, left, right, top, bottom, topLeft, topRight, bottomLeft, "
                    "bottomRight");
            }
        }
        // Width and height are limited to 0 to 10000; x and y may be negative.
        return At(e[0].Float(), e[1].Float(), e[2].Float(0.f, 10000.f), e[3].Float(0.f, 10000.f), place);
    }

    // The forms are tried in a fixed order: "#", then "tuning.", then the palette. A palette entry
    // whose name begins with "#" or "tuning." can therefore never be reached. Whatever cannot be
    // resolved becomes white.
    Color ColorOf(const JsonValue& v) const {
        const std::string s = v.String();
        if (!v.IsString()) return Color::White();
        if (!s.empty() && s[0] == '#') return ReadColor(v);
        // Searching backwards from position 0 matches only at the start, which makes this a prefix
        // test; 7 is the length of "tuning.".
        if (s.rfind("tuning.", 0) == 0) return TuningColor(v, s.substr(7));
        auto it = palette_.find(s);
        if (it == palette_.end()) {
            v.Error("expected \"#rrggbb\", a palette colour or \"tuning.<colour>\", got \"" + s + "\"");
            return Color::White();
        }
        return it->second;
    }

    // Tries the name as a single colour, then as a list with an index. For
    // "performanceSliderColors[4]" the bracket is at 23 of 26 characters, so the digits are the 26
    // - 23 - 2 = 1 character from 24 on, "4". An unknown name, a malformed index and an index past
    // the list's end all reach the same error.
    Color TuningColor(const JsonValue& v, const std::string& name) const {
        if (auto it = TuningColors().find(name); it != TuningColors().end()) return tuning_.*(it->second);
        const auto open = name.find('[');
        if (open != std::string::npos && name.back() == ']') {
            auto it = TuningColorLists().find(std::string_view(name).substr(0, open));
            const std::string digits = name.substr(open + 1, name.size() - open - 2);
            // One to three digits, so std::stoul below can neither throw nor overflow; "[]" and
            // "[-1]" are refused. The cast to unsigned char is needed because std::isdigit is
            // undefined for negative values.
            const bool number = !digits.empty() && digits.size() < 4 &&
                                std::all_of(digits.begin(), digits.end(),
                                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
            if (it != TuningColorLists().end() && number) {
                const auto& list = tuning_.*(it->second);
                const std::size_t index = std::stoul(digits);
                if (index < list.size()) return list[index];
            }
        }
        v.Error("\"" + name + "\" is not a tuning colour");
        return Color::White();
    }

    static constexpr std::string_view kRectFields[] = {"anchorMin", "anchorMax", "pivot", "position", "size"};

    const TextsData& texts_;
    const TuningData& tuning_;
    // Filled in the constructor only; ColorOf reads it for nodes and sprites alike.
    std::map<std::string, Color> palette_;
};

// The first letter decides: a name starting in lower case is bound to a field and counted, while
// others are free to repeat. Counting runs on the finished tree, so copies made by a repeat count
// one by one.
void CollectBound(const WidgetNode& n, std::map<std::string, int>& names) {
    if (!n.name.empty() && std::islower(static_cast<unsigned char>(n.name[0]))) ++names[n.name];
    for (const auto& c : n.children) CollectBound(c, names);
}

}  // namespace

InterfaceData ReadInterface(const JsonValue& root, const TextsData& texts, const TuningData& tuning) {
    constexpr std::string_view kFileFields[] = {"palette", "sprites", "root"};
    RefuseUnknownFields(root, kFileFields, "the interface file");
    // Without an object there is nothing to read, and the checks below would only add an error for
    // each field.
    if (!root.IsObject()) return {};
    LayoutReader reader(root, texts, tuning);
    InterfaceData data;
    JsonValue sprites = root["sprites"];
    for (const auto& name : sprites.MemberNames()) data.sprites.push_back(reader.Sprite(sprites[name], name));
    // Pictures are matched to environments by index: the first needs a sprite named
    // "Environment0", the second "Environment1". Adding an environment to the texts thus calls for
    // another sprite in the interface file.
    for (std::size_t i = 0; i < texts.environments.size(); ++i) {
        const std::string name = "Environment" + std::to_string(i);
        const bool listed = std::any_of(data.sprites.begin(), data.sprites.end(),
                                        [&](const InterfaceSprite& s) { return s.name == name; });
        if (!listed) {
            sprites.Error("no \"" + name + "\", the picture of the environment \"" + texts.environments[i] + "\"");
        }
    }
    data.layout = reader.Node(root["root"]);
    const WidgetNode& layout = data.layout;

    // Every field of the interface manager needs its element, and an element bound twice would leave one of them
    // unreachable.
    std::map<std::string, int> bound;
    CollectBound(layout, bound);
    for (const auto& [name, count] : bound) {
        if (count > 1)
            root["root"].Error("the element \"" + name + "\" is named " + std::to_string(count) +
                               " times; a bound name is used once");
    }
    for (const auto& field : InterfaceFieldNames()) {
        // List elements are named like "field[0]". The map is sorted, so names beginning with
        // "field[" stand together from this position on; if the first name found lacks that
        // prefix, none has it. One such element is enough for the field to count as present.
        auto listed = bound.lower_bound(field + "[");
        const bool present =
            bound.count(field) != 0 || (listed != bound.end() && listed->first.rfind(field + "[", 0) == 0);
        if (!present) root["root"].Error("no element for the interface manager's field \"" + field + "\"");
    }
    return data;
}

const std::vector<std::string>& InterfaceFieldNames() {
    // The two macros turn each entry of UIManagerElements.h into its name as a string, so a field
    // added there is required of the layout without an edit here. The names after it are kept by
    // hand. Each must start in lower case, or CollectBound would skip its element and the field
    // would be reported as missing.
    static const std::vector<std::string> names = {
#define TAVRIX_UI_ELEMENT(Type, name) #name,
#define TAVRIX_UI_ELEMENT_LIST(Type, name) #name,
#include "ui/UIManagerElements.h"
#undef TAVRIX_UI_ELEMENT
#undef TAVRIX_UI_ELEMENT_LIST
        // The rows of the daily challenges, bound row by row ("challengePanels[0].challengeName").
        "challengePanels",
        // Elements of the settings screen, for the component that runs it.
        "soundImage",
        "vibrationImage",
        "soundToggle",
        "vibrationToggle",
        "gfxToggle",
        "analyticsConsentToggle",
        "adsConsentToggle",
        // The test-drive garage and its offer, and the daily-rewards calendar window (content/DailySystems.cpp).
        "testdriveCarName",
        "testdriveCarButtons",
        "testdriveTryButton",
        "testdriveMoneyText",
        "buyCarNameText",
        "buyPanelDummyContainer",
        "buyPriceButtonText",
        "buyRewardedPriceButtonText",
        "buyRewardedSaleButtonText",
        "moneyRewardedPanel",
        "dailyRewardsTimeDue",
        "dailyRewardsList",
        "dailyRewardsPanelReward",
        "dailyRewardsButtonClaim",
        "dailyRewardsButtonClose",
        "dailyRewardsButtonCloseWindow",
    };
    return names;
}

void RegisterInterfaceSprites(const InterfaceData& data) {
    // The colour goes before the picture here, unlike the member order of InterfaceSprite.
    for (const auto& s : data.sprites) Platform::Sprite::Register(s.name, s.size, s.color, s.picture);
}

}  // namespace Tavrix::Content

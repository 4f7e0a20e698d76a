#include "stakecalc/color_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using stakecalc::ColorRule;
using stakecalc::ColorValue;
using stakecalc::FindColorRule;
using stakecalc::PaletteBrush;

// Written from red, green and blue so that a byte-order slip shows.
constexpr ColorValue Rgb(unsigned red, unsigned green, unsigned blue) {
    return red | green << 8 | blue << 16;
}
constexpr ColorValue MAROON = Rgb(128, 0, 0);
constexpr ColorValue SILVER = Rgb(192, 192, 192);
constexpr ColorValue GRAY = Rgb(128, 128, 128);
constexpr ColorValue WHITE = Rgb(255, 255, 255);
constexpr ColorValue BLACK = Rgb(0, 0, 0);

struct ExpectedRule {
    ColorValue background;
    std::optional<ColorValue> text;
    PaletteBrush brush;
};

struct IdRange {
    int first;
    int last;
    ExpectedRule rule;
};

// The rule table as the window's description gives it, by control number and
// written out here on purpose: the program derives its rules from the column
// table, and this copy is what pins that table (and the palette) to the
// description. Every id outside these ranges has no row.
const IdRange RULES[] = {
    {1000, 1000, {GRAY, WHITE, PaletteBrush::Gray}},             // outlay 1
    {1003, 1006, {GRAY, WHITE, PaletteBrush::Gray}},             // outlay 2 to 5
    {1007, 1011, {SILVER, std::nullopt, PaletteBrush::Silver}},  // returns
    {1012, 1016, {GRAY, WHITE, PaletteBrush::Gray}},             // profits
    {1017, 1026, {WHITE, BLACK, PaletteBrush::White}},           // TAB and dividend boxes
    {1031, 1031, {MAROON, WHITE, PaletteBrush::Maroon}},         // total outlay
};

std::optional<ExpectedRule> RuleFor(int id) {
    for (const IdRange& range : RULES) {
        if (id >= range.first && id <= range.last) return range.rule;
    }
    return std::nullopt;
}

bool AnsweredFromTable(unsigned kind) { return kind == 0 || kind == 1 || kind == 6; }

// Covers the amount box, buttons, radios and the seven label statics (no row),
// ids on either side of the table, and kinds 2 to 5 for ids that do have a row.
TEST(ColorRules, EveryIdAndKindOfRequest) {
    std::vector<int> ids = {INT_MIN, -1, 0, 1, 2, 100, 102, 128, INT_MAX};
    for (int id = 990; id <= 1050; ++id) ids.push_back(id);
    const unsigned kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFu};

    for (int id : ids) {
        for (unsigned kind : kinds) {
            SCOPED_TRACE(testing::Message() << "control " << id << ", kind " << kind);
            const ColorRule* rule = FindColorRule(id, kind);
            const std::optional<ExpectedRule> expected =
                AnsweredFromTable(kind) ? RuleFor(id) : std::nullopt;
            if (!expected) {
                EXPECT_EQ(rule, nullptr) << "expected the default handling";
                continue;
            }
            if (rule == nullptr) {
                ADD_FAILURE() << "expected a rule, got the default handling";
                continue;
            }
            EXPECT_EQ(rule->background, expected->background);
            EXPECT_EQ(rule->text, expected->text);
            EXPECT_EQ(rule->brush, expected->brush);
        }
    }
}

// The colour labels in their order of set-up, by control number: like the
// rule table above, an independent copy of the description's label table.
TEST(ColorRules, LabelsAreTheBarsThenThePanelsLeftToRight) {
    const struct {
        int id;
        ColorValue background;
        ColorValue text;
    } expected[] = {
        {1033, MAROON, WHITE}, {1034, MAROON, WHITE}, {1036, GRAY, WHITE}, {1037, SILVER, BLACK},
        {1038, GRAY, WHITE},   {1039, SILVER, BLACK}, {1041, GRAY, WHITE},
    };
    ASSERT_EQ(stakecalc::LABEL_LOOKS.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(testing::Message() << "label " << i + 1);
        EXPECT_EQ(stakecalc::LABEL_LOOKS[i].id, expected[i].id);
        EXPECT_EQ(stakecalc::LABEL_LOOKS[i].background, expected[i].background);
        EXPECT_EQ(stakecalc::LABEL_LOOKS[i].text, expected[i].text);
    }
}

}  // namespace

/*
 * Pins down when a colour label reads the system colours and what it reports afterwards. The tests
 * change the two values of a fake colour source between calls, and one helper compares the label's
 * combined answer and its getters with the expected pair. Colours are read at construction and
 * again when a setter is given 0xFFFFFFFF; a later change of the source alone must not show.
 */
#include "stakecalc/color_label_logic.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using stakecalc::ColorLabelLogic;
using stakecalc::LabelColors;

class FakeSystemColors : public stakecalc::SystemColorSource {
public:
    std::uint32_t SystemColor(int index) const override {
        if (index == 18) return buttonText;
        if (index == 15) return buttonFace;
        ADD_FAILURE() << "asked for system colour " << index;
        return 0;
    }

    // Distinct values, so that text and face mixed up shows.
    std::uint32_t buttonText = 0x00112233;
    std::uint32_t buttonFace = 0x00445566;
};

class ColorLabelLogicTest : public testing::Test {
protected:
    // Checks both routes to the colours, so an answer that disagrees with the getters fails too.
    void ExpectColors(const ColorLabelLogic& label, std::uint32_t text, std::uint32_t background) {
        const LabelColors answer = label.AnswerRequest();
        EXPECT_EQ(answer.text, text);
        EXPECT_EQ(answer.background, background);
        EXPECT_EQ(label.TextColor(), text);
        EXPECT_EQ(label.BkColor(), background);
    }

    FakeSystemColors system;
};

TEST_F(ColorLabelLogicTest, StartsWithTheSystemColoursOfConstruction) {
    ColorLabelLogic label(system);
    system.buttonText = 0x00ABCDEF;
    system.buttonFace = 0x00FEDCBA;
    ExpectColors(label, 0x00112233, 0x00445566);
}

TEST_F(ColorLabelLogicTest, GivenColoursAreKeptAsGiven) {
    // Values near 0xFFFFFFFF are ordinary colours; only that one means the system colour.
    const std::uint32_t colors[] = {0x00000000, 0x00000080, 0x00FFFFFF, 0xFEFFFFFF, 0xFFFFFFFE};
    for (std::uint32_t color : colors) {
        SCOPED_TRACE(testing::Message() << std::hex << "colour 0x" << color);
        // A new label each round starts with the system background, so the first check shows that
        // setting the text colour leaves the background alone.
        ColorLabelLogic label(system);
        label.SetTextColor(color);
        ExpectColors(label, color, 0x00445566);
        label.SetBkColor(color);
        ExpectColors(label, color, color);
    }
}

TEST_F(ColorLabelLogicTest, SystemColourIsTheOneOfTheMomentOfTheCall) {
    ColorLabelLogic label(system);
    label.SetTextColor(0x00FFFFFF);
    label.SetBkColor(0x00000080);

    system.buttonText = 0x00010203;
    system.buttonFace = 0x00040506;
    // Only the text colour is read afresh here: the background stays 0x00000080 although the
    // source's face colour has changed too.
    label.SetTextColor(0xFFFFFFFF);
    ExpectColors(label, 0x00010203, 0x00000080);
    label.SetBkColor(0xFFFFFFFF);
    ExpectColors(label, 0x00010203, 0x00040506);

    system.buttonText = 0x00070809;
    system.buttonFace = 0x000A0B0C;
    ExpectColors(label, 0x00010203, 0x00040506);
}

}  // namespace

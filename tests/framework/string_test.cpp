// CString: formatting of any length and loading from the string table.
#include <gtest/gtest.h>

#include <string>

#include "framework/framework.h"
#include "test_dialog_ids.h"

namespace {

TEST(CString, FormatsLikePrintf) {
    CString text;
    text.Format("$%d", -42);
    EXPECT_EQ("$-42", text.str());
    text.Format("%s|%5.2f|%x", "a", 3.14159, 255u);
    // 3.14159 rounds to "3.14", and the width of 5 pads it with one space; 255 is ff in
    // hexadecimal.
    EXPECT_EQ("a| 3.14|ff", text.str());
    text.Format("%s", "");
    // Formatting replaces the earlier content, so an empty result leaves nothing of it behind.
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CString, FormatsTextOfAnyLength) {
    const std::string part(5000, 'x');
    CString text;
    text.Format("%s-%s-%d", part.c_str(), part.c_str(), 7);
    // Two parts of 5000, two hyphens and one digit make 10003.
    EXPECT_EQ(10003, text.GetLength());
    EXPECT_EQ(part + "-" + part + "-7", text.str());
}

TEST(CString, ConstructsComparesAndConverts) {
    EXPECT_TRUE(CString().IsEmpty());
    // The cast selects the constructor that takes a C string; a null pointer must give an empty
    // string.
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
    const CString text("Amount $");
    EXPECT_EQ(8, text.GetLength());
    EXPECT_STREQ("Amount $", static_cast<const char*>(text));
    EXPECT_TRUE(text == "Amount $");
    EXPECT_TRUE("Amount $" == text);
    EXPECT_TRUE(text != CString("Amount"));
}

TEST(CString, LoadStringGivesTheWholeStringOrAnEmptyOne) {
    std::string longText;
    // The pattern repeats every 36 characters, so 700 of them end at index 699, which leaves 15
    // and is 'f'. A cut string would show.
    for (int i = 0; i < 700; ++i) longText += "0123456789abcdefghijklmnopqrstuvwxyz"[i % 36];
    const struct {
        const char* name;
        UINT id;
        bool found;
        std::string text;
    } cases[] = {
        {"present", IDS_TEST_PRESENT, true, "Present string"},
        {"missing", IDS_TEST_MISSING, false, ""},
        {"700 characters", IDS_TEST_LONG, true, longText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with content so that the missing identifier must clear it, not just leave it
        // alone.
        CString text("previous");
        EXPECT_EQ(c.found, text.LoadString(c.id) != FALSE);
        EXPECT_EQ(c.text, text.str());
        EXPECT_EQ(static_cast<int>(c.text.size()), text.GetLength());
    }
}

}  // namespace

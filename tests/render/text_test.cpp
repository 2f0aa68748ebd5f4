// Hexadecimal decoding of the embedded glyph sheet's text.
#include "render/text.h"

#include <gtest/gtest.h>

TEST(DecodeHex, TakesTwoDigitsAByteHighDigitFirst) {
    EXPECT_EQ(decodeHex("89504E47"), (std::vector<uint8_t>{137, 80, 78, 71}));
    EXPECT_EQ(decodeHex("00FF0A"), (std::vector<uint8_t>{0, 255, 10}));
    EXPECT_TRUE(decodeHex("").empty());
}

// Nothing is validated, but nothing outside the text is read or written either (the sanitizer build
// runs this too): an odd last digit is dropped and any other character gives some byte.
TEST(DecodeHex, MalformedTextGivesHalfItsLengthInBytes) {
    struct Case {
        std::string text;
        size_t bytes;
    } cases[] = {{"8", 0},       {"89504", 2},     {"zz", 1}, {std::string("\0\xff", 2), 1},
                 {"g-!~ \n", 3}, {"8950 4E47", 4}, {"ab", 1}};
    for (const Case& c : cases) EXPECT_EQ(decodeHex(c.text).size(), c.bytes) << c.text;
    EXPECT_EQ(decodeHex("89504")[1], 0x50);
}

/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions, and the
 * conversion of UTF-8 names built on it. Fixed pairs pin single glyphs, and loops over the byte
 * range check the properties that the whole table must keep. A character without a byte gives -1
 * on its own but a question mark inside a name.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

namespace savedit::test {
namespace {

struct GlyphCase {
  unsigned char byte;
  char32_t glyph;
};

class Cp437Glyph : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437Glyph, ByteShowsAsItsGlyphAndTheGlyphGivesTheByteBack) {
  const GlyphCase c = GetParam();
  EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph);
  EXPECT_EQ(UnicodeToCp437(c.glyph), c.byte);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp437Glyph,
                         ::testing::Values(GlyphCase{1, U'\u263A'}, GlyphCase{13, U'\u266A'},
                                           GlyphCase{27, U'\u2190'}, GlyphCase{32, U' '},
                                           GlyphCase{'A', U'A'}, GlyphCase{127, U'\u2302'},
                                           GlyphCase{130, U'\u00E9'}, GlyphCase{186, U'\u2551'},
                                           GlyphCase{201, U'\u2554'}, GlyphCase{205, U'\u2550'},
                                           GlyphCase{225, U'\u00DF'}, GlyphCase{255, U'\u00A0'}));

TEST(Cp437, EveryByteHasAGlyphThatIsNoControl) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_GE(glyph, U' ') << byte;
    // Excludes DEL and the control characters up to 0x9F. The bound stops before 0xA0, the
    // no-break space, which is the glyph of byte 255.
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << byte;
  }
}

TEST(Cp437, EveryGlyphButTheBlankOfByteZeroLeadsBackToItsByte) {
  // Starts at 1 because byte 0 shows as a blank that leads back to another byte. Success for the
  // other 255 also proves that no two of them share a glyph.
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<unsigned char>(byte))), byte);
  }
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\t'), -1);
}

TEST(Cp437, Utf8NamesBecomeCodePageBytes) {
  EXPECT_EQ(Utf8ToCp437("Caf\xC3\xA9"), "Caf\x82");
  EXPECT_EQ(Utf8ToCp437("\xE2\x95\x94\xE2\x95\x90"), "\xC9\xCD");
  // The literal is split so that the digit 1 is not read as part of the hex escape before it.
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"
                        "1"),
            "?1");
  EXPECT_EQ(Utf8ToCp437("plain.sav"), "plain.sav");
  // A control byte stands as it is, as in the names typed: its glyph is drawn.
  EXPECT_EQ(Utf8ToCp437("a\x1B[2J\x07\x7F\xC3\xA9"
                        "b"),
            "a\x1B[2J\x07\x7F\x82"
            "b");
}

TEST(Cp437, BytesThatAreNoValidUtf8StandAsTheyAre) {
  // Invalid bytes are kept and not replaced by a question mark, so a name already in code page
  // bytes, such as this one, comes through unchanged.
  EXPECT_EQ(Utf8ToCp437("\x82x"), "\x82x");                // stray continuation byte
  EXPECT_EQ(Utf8ToCp437("a\xC3"), "a\xC3");                // cut short at the end
  EXPECT_EQ(Utf8ToCp437("\xC0\xAF"), "\xC0\xAF");          // overlong form of '/'
  EXPECT_EQ(Utf8ToCp437("\xED\xA0\x80"), "\xED\xA0\x80");  // a surrogate
}

}  // namespace
}  // namespace savedit::test

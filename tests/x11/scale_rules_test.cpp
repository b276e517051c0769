// The scale's rules that need no server: the factor from the "Scale" and
// "Xft.dpi" resources, the pointer's division, the font chosen from a
// server's list, the display text's place and the enlarged bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "x11/scale.h"

namespace abacor::xlayer {
namespace {

// One row of the table: the two resource strings going in, and what scale_from_resources must make
// of them. A null string and an empty one are different inputs: null is a resource nobody set and
// is never refused, while "" was set and counts as a bad value.
struct ResourceCase {
  const char* scale;  // null: not set
  const char* dpi;
  // Stays within 1 to 4 whatever the input. From Xft.dpi, 120 / 96 = 1.25 rounds to 1 and 144 / 96
  // = 1.5 rounds up to 2; 30 / 96 would round to 0 and is raised to 1, and 1000 / 96 is cut down
  // to 4. A huge but finite "1e300" is cut down too, while "1e999" overflows a double and is
  // refused.
  int factor;
  // Set when Scale is present but is not a whole number from 1 to 4. A trailing space, as in "3 ",
  // is tolerated; trailing letters, as in "2x", are not.
  bool scale_refused;
  // Can be true only when Xft.dpi was really consulted, that is, when Scale is unset or refused.
  // Both flags are true together for "x" with "bad", and the factor is then 1.
  bool dpi_refused;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResourceCase; otherwise a failing row is shown as raw bytes. The null checks come first because
// a std::string must not be built from null, and the quotes keep an empty value apart from
// "unset".
void PrintTo(const ResourceCase& c, std::ostream* os) {
  *os << "Scale " << (c.scale != nullptr ? '"' + std::string(c.scale) + '"' : "unset")
      << ", Xft.dpi " << (c.dpi != nullptr ? '"' + std::string(c.dpi) + '"' : "unset");
}

class ScaleResourceTest : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(ScaleResourceTest, GivesTheFactorAndNamesTheRefusedValue) {
  const ResourceCase& c = GetParam();
  const ScaleSource source = scale_from_resources(c.scale, c.dpi);
  EXPECT_EQ(source.factor, c.factor);
  EXPECT_EQ(source.scale_refused, c.scale_refused);
  EXPECT_EQ(source.dpi_refused, c.dpi_refused);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Resources, ScaleResourceTest, ::testing::Values(
  //           Scale      Xft.dpi   factor scale refused  dpi refused
  ResourceCase{nullptr,   nullptr,  1,     false,         false},
  ResourceCase{"1",       nullptr,  1,     false,         false},
  ResourceCase{"2",       nullptr,  2,     false,         false},
  ResourceCase{"4",       nullptr,  4,     false,         false},
  ResourceCase{"3 ",      nullptr,  3,     false,         false},
  // A valid Scale wins, and Xft.dpi is not looked at, even when bad.
  ResourceCase{"3",       "192",    3,     false,         false},
  ResourceCase{"1",       "x",      1,     false,         false},
  // Refused: the factor then comes from Xft.dpi, or is 1.
  ResourceCase{"0",       nullptr,  1,     true,          false},
  ResourceCase{"5",       nullptr,  1,     true,          false},
  ResourceCase{"-1",      nullptr,  1,     true,          false},
  ResourceCase{"x",       nullptr,  1,     true,          false},
  ResourceCase{"2.5",     nullptr,  1,     true,          false},
  ResourceCase{"",        nullptr,  1,     true,          false},
  ResourceCase{"2x",      nullptr,  1,     true,          false},
  ResourceCase{"99999999999999999999", nullptr, 1, true,  false},
  ResourceCase{"0",       "192",    2,     true,          false},
  ResourceCase{"x",       "bad",    1,     true,          true},
  // Xft.dpi / 96, rounded, 1 to 4.
  ResourceCase{nullptr,   "96",     1,     false,         false},
  ResourceCase{nullptr,   "120",    1,     false,         false},
  ResourceCase{nullptr,   "144",    2,     false,         false},
  ResourceCase{nullptr,   "192",    2,     false,         false},
  ResourceCase{nullptr,   "192.0",  2,     false,         false},
  ResourceCase{nullptr,   "288",    3,     false,         false},
  ResourceCase{nullptr,   "30",     1,     false,         false},
  ResourceCase{nullptr,   "1000",   4,     false,         false},
  ResourceCase{nullptr,   "1e300",  4,     false,         false},
  // Refused: not a positive number.
  ResourceCase{nullptr,   "0",      1,     false,         true},
  ResourceCase{nullptr,   "-192",   1,     false,         true},
  ResourceCase{nullptr,   "1e999",  1,     false,         true},
  ResourceCase{nullptr,   "inf",    1,     false,         true},
  ResourceCase{nullptr,   "nan",    1,     false,         true},
  ResourceCase{nullptr,   "high",   1,     false,         true},
  ResourceCase{nullptr,   "192dpi", 1,     false,         true},
  ResourceCase{nullptr,   "",       1,     false,         true}));
// clang-format on

TEST(ScalePointer, DividesRoundingDownSoThatOutsideStaysOutside) {
  struct Row {
    int v;
    int factor;
    int want;
  };
  // The negative rows matter most, since C++ integer division truncates toward zero: -1 / 2 would
  // give 0, turning a pointer just left of or above the window into one on its first pixel.
  // Rounding down gives -1, and likewise -3 at 2 gives -2 and -5 at 4 gives -2, while the exact -4
  // at 4 stays -1.
  for (const Row& r : {Row{0, 2, 0}, Row{1, 2, 0}, Row{2, 2, 1}, Row{617, 2, 308}, Row{-1, 2, -1},
                       Row{-2, 2, -1}, Row{-3, 2, -2}, Row{8, 3, 2}, Row{-1, 3, -1}, Row{-4, 4, -1},
                       Row{-5, 4, -2}, Row{7, 1, 7}, Row{-7, 1, -7}}) {
    EXPECT_EQ(unscaled(r.v, r.factor), r.want) << r.v << " at " << r.factor;
  }
}

// Names as Xvfb lists them for the faces' patterns, with its misc and
// 75-dpi fonts (a server-made instance of 17 pixels with no width among them).
const std::vector<std::string> MISC_FIXED = {
    "-misc-fixed-medium-r-normal--0-0-100-100-c-0-iso8859-1",
    "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1",
    "-misc-fixed-medium-r-normal--10-100-75-75-c-60-iso8859-1",
    "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1",
    "-misc-fixed-medium-r-normal--13-120-75-75-c-80-iso8859-1",
    "-misc-fixed-medium-r-normal--14-130-75-75-c-70-iso8859-1",
    "-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso8859-1",
    "-misc-fixed-medium-r-normal--17-120-100-100-c-0-iso8859-1",
    "-misc-fixed-medium-r-normal--18-120-100-100-c-90-iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--20-140-100-100-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--6-60-75-75-c-40-iso8859-1",
    "-misc-fixed-medium-r-semicondensed--12-110-75-75-c-60-iso8859-1",
    "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1",
};
const std::vector<std::string> HELVETICA_BOLD = {
    "-adobe-helvetica-bold-r-normal--0-0-75-75-p-0-iso8859-1",
    "-adobe-helvetica-bold-r-normal--10-100-75-75-p-60-iso8859-1",
    "-adobe-helvetica-bold-r-normal--14-140-75-75-p-82-iso8859-1",
    "-adobe-helvetica-bold-r-normal--18-180-75-75-p-103-iso8859-1",
    "-adobe-helvetica-bold-r-normal--24-240-75-75-p-138-iso8859-1",
};
// After the pattern come the pixel size at scale 1 and the average width there in tenths of a
// pixel, the unit of the names' own width field. Both grow with the factor: at 2 this face looks
// for 20 pixels and a width near 120.
constexpr FontFace SMALL = {"-misc-fixed-medium-r-*-*-*-*-*-*-c-*-iso8859-1", 10, 60};
constexpr FontFace NORMAL = {"-misc-fixed-medium-r-*-*-*-*-*-*-c-*-iso8859-1", 13, 60};
// A proportional face (spacing "p"), so it has no single cell width, and the rows using it expect
// 0 even when a listed bitmap is chosen.
constexpr FontFace BIG = {"-*-helvetica-bold-r-normal-*-*-*-*-*-p-*-iso8859-1", 14, 82};

struct FontCase {
  const char* what;
  FontFace face;
  int factor;
  // Held by pointer and read only when the test runs, so the list must outlive the registration of
  // the tests; the namespace-level vectors do.
  const std::vector<std::string>* names;
  const char* chosen;  // empty: nothing usable
  // In whole pixels, a tenth of the name's width field: 100 gives 10. It is 0 when no width is
  // known, as for a proportional font, a scaled name or no font at all.
  int cell_width;
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.what; }

class FontPickTest : public ::testing::TestWithParam<FontCase> {};

// An exact pixel size wins, then the nearest smaller one; a larger one is never taken. At 3 and 4
// the smaller bitmap must also be close: for a target of 39, 34 is kept, but 33 gives way to a
// scalable name if there is one. A scaled name has the target as its pixel size, with point size
// and average width set to 0.
TEST_P(FontPickTest, ChoosesByTheOrderExactSmallerScaled) {
  const FontCase& c = GetParam();
  // Forwards and backwards: the order of the list does not matter.
  for (const bool reversed : {false, true}) {
    // A new pick for each pass, because consider_font gathers its best candidates in it. One
    // carried over would already hold the first pass's answer and hide a dependence on the order.
    FontPick pick = start_font_pick(c.face, c.factor);
    std::vector<std::string> names = *c.names;
    // Equal candidates need a tie-break that ignores position. MISC_FIXED has two 20-pixel names
    // of width 100, and the "20-140-100-100" one, first in string order though later in the list,
    // must win both ways.
    if (reversed) std::reverse(names.begin(), names.end());
    for (const std::string& name : names) consider_font(pick, name);
    // Filled with a wrong name, so that a pick reported as found without writing the buffer fails
    // the comparison below.
    char chosen[FONT_NAME_SIZE] = "untouched";
    const bool found = picked_font(pick, chosen);
    EXPECT_EQ(found, c.chosen[0] != '\0');
    if (found) {
      EXPECT_STREQ(chosen, c.chosen) << (reversed ? "reversed" : "");
    }
    EXPECT_EQ(picked_cell_width(pick), c.cell_width);
  }
}

const std::vector<std::string> NOTHING = {};
// The second name has a pixel size but an average width of 0. The expected result keeps the
// resolution 75-75, so it must be built from the first name in either order.
const std::vector<std::string> ONLY_SCALABLE = {
    "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1",
    "-misc-fixed-medium-r-normal--17-120-100-100-c-0-iso8859-1",
};
const std::vector<std::string> ONLY_LARGER = {
    "-misc-fixed-medium-r-normal--40-300-75-75-c-200-iso8859-1",
};
const std::vector<std::string> WITH_EXACT_39 = {
    "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--39-360-75-75-c-180-iso8859-1",
};
const std::vector<std::string> WITH_NEAR_34 = {
    "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--34-300-75-75-c-160-iso8859-1",
};
const std::vector<std::string> WITH_FAR_33 = {
    "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--33-300-75-75-c-160-iso8859-1",
};
// The 13-pixel name is NORMAL's own size, yet it is not scaled up to 52 at factor 4: without a
// scalable name in the list, the 20-pixel bitmap is used as it is.
const std::vector<std::string> ONLY_BITMAPS = {
    "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1",
};
// In turn: no fields at all, the character set missing, a size that is not a number, an empty
// width, and one field too many. Several carry the exact 20 pixels that SMALL wants at 2, so a
// laxer parser would choose them.
const std::vector<std::string> MALFORMED = {
    "fixed",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100",
    "-misc-fixed-medium-r-normal--2x-200-75-75-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c--iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1-extra",
};
// NORMAL at 2 aims at a width of 120, and both of these are 20 away from it.
const std::vector<std::string> EQUALLY_FAR = {
    "-misc-fixed-medium-r-normal--26-240-75-75-c-140-iso8859-1",
    "-misc-fixed-medium-r-normal--26-240-75-75-c-100-iso8859-1",
};
// Against the same target of 120, the 130 is 10 away and the other two are 20 away.
const std::vector<std::string> SAME_SIZE_WIDTHS = {
    "-misc-fixed-medium-r-normal--26-240-75-75-c-140-iso8859-1",
    "-misc-fixed-medium-r-normal--26-240-75-75-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--26-240-75-75-c-130-iso8859-1",
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fonts, FontPickTest, ::testing::Values(
  FontCase{"6x10 at 2: the exact 20 pixels, first of two names",
           SMALL, 2, &MISC_FIXED, "-misc-fixed-medium-r-normal--20-140-100-100-c-100-iso8859-1", 10},
  FontCase{"fixed at 2: 26 missing, the nearest smaller is 20",
           NORMAL, 2, &MISC_FIXED, "-misc-fixed-medium-r-normal--20-140-100-100-c-100-iso8859-1", 10},
  FontCase{"fixed at 1: today's size, the width nearest 6",
           NORMAL, 1, &MISC_FIXED, "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1", 6},
  FontCase{"helvetica at 2: 28 missing, 24",
           BIG, 2, &HELVETICA_BOLD, "-adobe-helvetica-bold-r-normal--24-240-75-75-p-138-iso8859-1", 0},
  FontCase{"helvetica at 1: the 14",
           BIG, 1, &HELVETICA_BOLD, "-adobe-helvetica-bold-r-normal--14-140-75-75-p-82-iso8859-1", 0},
  // At 3 and 4 a bitmap far below the target gives way to the scaled font
  // of exactly the target size.
  FontCase{"fixed at 3: 39 missing, 20 is too small, the scale-1 font scaled to 39",
           NORMAL, 3, &MISC_FIXED, "-misc-fixed-medium-r-semicondensed--39-0-75-75-c-0-iso8859-1", 0},
  FontCase{"6x10 at 4: the scale-1 font scaled to 40",
           SMALL, 4, &MISC_FIXED, "-misc-fixed-medium-r-normal--40-0-75-75-c-0-iso8859-1", 0},
  FontCase{"helvetica at 3: 24 is too small, the scaled 42",
           BIG, 3, &HELVETICA_BOLD, "-adobe-helvetica-bold-r-normal--42-0-75-75-p-0-iso8859-1", 0},
  FontCase{"fixed at 3: a bitmap of exactly 39",
           NORMAL, 3, &WITH_EXACT_39, "-misc-fixed-medium-r-normal--39-360-75-75-c-180-iso8859-1", 18},
  FontCase{"fixed at 3: 34 pixels is near enough",
           NORMAL, 3, &WITH_NEAR_34, "-misc-fixed-medium-r-normal--34-300-75-75-c-160-iso8859-1", 16},
  FontCase{"fixed at 3: 33 pixels is not; no scale-1 font listed, the first scalable name",
           NORMAL, 3, &WITH_FAR_33, "-misc-fixed-medium-r-normal--39-0-75-75-c-0-iso8859-1", 0},
  FontCase{"fixed at 4: nothing scalable, the nearest smaller",
           NORMAL, 4, &ONLY_BITMAPS, "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1", 10},
  FontCase{"fixed at 2: 20 stays, though far below 26 and a scalable font is there",
           NORMAL, 2, &WITH_FAR_33, "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1", 10},
  FontCase{"no bitmap: the scalable name at the target size",
           NORMAL, 3, &ONLY_SCALABLE, "-misc-fixed-medium-r-normal--39-0-75-75-c-0-iso8859-1", 0},
  FontCase{"only larger bitmaps and nothing scalable",
           NORMAL, 2, &ONLY_LARGER, "", 0},
  FontCase{"nothing listed", SMALL, 2, &NOTHING, "", 0},
  FontCase{"malformed names are passed over", SMALL, 2, &MALFORMED, "", 0},
  FontCase{"one size: the width nearest the target",
           NORMAL, 2, &SAME_SIZE_WIDTHS, "-misc-fixed-medium-r-normal--26-240-75-75-c-130-iso8859-1", 13},
  FontCase{"one size, two widths as far from the target: the narrower",
           NORMAL, 2, &EQUALLY_FAR, "-misc-fixed-medium-r-normal--26-240-75-75-c-100-iso8859-1", 10}));
// clang-format on

TEST(FontPick, ANameTooLongForTheBufferIsNotChosen) {
  // Well formed and of exactly the 20 pixels wanted, so its length alone can rule it out.
  const std::string long_name =
      "-misc-" + std::string(300, 'f') + "-medium-r-normal--20-200-75-75-c-100-iso8859-1";
  FontPick pick = start_font_pick(SMALL, 2);
  consider_font(pick, long_name);
  char chosen[FONT_NAME_SIZE] = {};
  EXPECT_FALSE(picked_font(pick, chosen));
}

// The text's right edge at scale 1, x + characters x cell width, is multiplied by the factor, and
// the real width of the text is then taken off. This keeps the right edge in place when the
// server's font is not exactly N times as wide.
TEST(DisplayTextPlace, EndsWhereTheScaledTextWould) {
  // Scale 1, or a font N times as wide: just the multiplication.
  EXPECT_EQ(right_aligned_x(237, 10, 6, 1, 6), 237);
  EXPECT_EQ(right_aligned_x(237, 10, 6, 2, 12), 474);
  // A 10-pixel cell at 2: the 10 characters end at 2 x 297.
  EXPECT_EQ(right_aligned_x(237, 10, 6, 2, 10), 594 - 100);
  // The scale-1 edge is 291 + 6 = 297, or 891 at 3; the single 10-pixel character therefore starts
  // at 881.
  EXPECT_EQ(right_aligned_x(291, 1, 6, 3, 10), 891 - 10);
  // An unknown width: the multiplication.
  EXPECT_EQ(right_aligned_x(237, 10, 6, 3, 0), 711);
}

// The return value is the number of bytes written: each row is padded to whole bytes, and there
// are height x factor rows. At 2 that is 1 byte x 4 rows, at 3 it is 2 bytes x 6 rows, and 0 means
// the buffer was too small.
TEST(EnlargedBitmap, EachPixelBecomesABlockInXBitmapOrder) {
  // A 3 x 2 picture: set at (0,0), (2,0) and (1,1).
  const auto pixel = [](int x, int y) { return (y == 0 && x != 1) || (y == 1 && x == 1); };
  char out[16] = {};
  // At 2: 6 pixels a row, one byte; rows 0 and 1 are 110011, rows 2 and 3 001100;
  // the leftmost pixel is the least significant bit.
  ASSERT_EQ(enlarged_x_bitmap(3, 2, 2, pixel, out, sizeof out), 4u);
  // Read from the low bit up, 110011 sets bits 0, 1, 4 and 5, which is 0x33, and 001100 sets bits
  // 2 and 3, which is 0x0c.
  const unsigned char want[] = {0x33, 0x33, 0x0c, 0x0c};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(out[i]), want[i]) << "byte " << i;
  }
  // At 3 a row is 9 pixels, two bytes: 111000111 and 000111000.
  ASSERT_EQ(enlarged_x_bitmap(3, 2, 3, pixel, out, sizeof out), 12u);
  // The first eight pixels, 11100011, set bits 0, 1, 2, 6 and 7; the ninth falls into bit 0 of the
  // next byte.
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xc7);
  EXPECT_EQ(static_cast<unsigned char>(out[1]), 0x01);
  // The picture's second row starts at output row 3, hence at byte 3 x 2 = 6; its pixels 3 to 5
  // give 0x38.
  EXPECT_EQ(static_cast<unsigned char>(out[6]), 0x38);
  EXPECT_EQ(static_cast<unsigned char>(out[7]), 0x00);
  // Too small a buffer: nothing is written.
  char small[3] = {1, 2, 3};
  EXPECT_EQ(enlarged_x_bitmap(3, 2, 2, pixel, small, sizeof small), 0u);
  EXPECT_EQ(small[0], 1);
}

// This bit order is the reverse of the X bitmap's above. In 0x8001 the top bit is x = 0 and the
// lowest is x = 15; 0x4000 in the second word is x = 1 of row 1, and the checks at (1,0) and (0,1)
// make sure the rows are not mixed up.
TEST(EnlargedBitmap, WordBitmapsAreReadLeftmostPixelInTheHighBit) {
  const std::uint16_t words[16] = {0x8001, 0x4000};
  EXPECT_TRUE(word_bitmap_pixel(words, 16, 0, 0));
  EXPECT_FALSE(word_bitmap_pixel(words, 16, 1, 0));
  EXPECT_TRUE(word_bitmap_pixel(words, 16, 15, 0));
  EXPECT_TRUE(word_bitmap_pixel(words, 16, 1, 1));
  EXPECT_FALSE(word_bitmap_pixel(words, 16, 0, 1));
}

}  // namespace
}  // namespace abacor::xlayer

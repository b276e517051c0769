// The scale's rules that need no server: the factor from the "Scale" and
// "Xft.dpi" resources, the one rounding of edges and its inverse for the
// pointer, the factor that fits a window, the font chosen from a server's
// list, the display text's place and the enlarged bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "x11/scale.h"

namespace abacor::xlayer {
namespace {

// One row of the resource table: the two resource strings as the program would read them, then
// what scale_from_resources must make of them. The refusal flags are separate from the factor,
// because a refused value still yields a usable factor: a Scale of "0" with an Xft.dpi of "192"
// gives 16 steps and scale_refused together.
struct ResourceCase {
  const char* scale;  // null: not set
  const char* dpi;
  // A value is rounded to the nearest eighth, halves up: "1.3" is 10.4 eighths and gives 10,
  // "1.0625" is 8.5 and gives 9. The two resources treat their limits differently. A Scale outside
  // 1 to 8 is refused before rounding, so "8.01" does not become 64, while a positive dpi is
  // clamped: "30" is 2.5 eighths and gives 8, "1000" is about 83 and gives 64.
  int steps;  // the factor in eighths
  bool scale_refused;
  // Set only when the dpi was consulted and found bad. With a valid Scale of "1" a dpi of "x"
  // stays unreported; with a refused Scale of "x" a dpi of "bad" sets both flags.
  bool dpi_refused;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResourceCase; without it a failure would show the struct's raw bytes. The null checks are needed
// because building a std::string from a null pointer is undefined.
void PrintTo(const ResourceCase& c, std::ostream* os) {
  *os << "Scale " << (c.scale != nullptr ? '"' + std::string(c.scale) + '"' : "unset")
      << ", Xft.dpi " << (c.dpi != nullptr ? '"' + std::string(c.dpi) + '"' : "unset");
}

class ScaleResourceTest : public ::testing::TestWithParam<ResourceCase> {};

// Checks all three results of one call, with EXPECT rather than ASSERT, so that a wrong factor
// does not hide a wrong flag. The resources go in as plain strings, which is why no display is
// needed.
TEST_P(ScaleResourceTest, GivesTheFactorAndNamesTheRefusedValue) {
  const ResourceCase& c = GetParam();
  const ScaleSource source = scale_from_resources(c.scale, c.dpi);
  EXPECT_EQ(source.steps, c.steps);
  EXPECT_EQ(source.scale_refused, c.scale_refused);
  EXPECT_EQ(source.dpi_refused, c.dpi_refused);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Resources, ScaleResourceTest, ::testing::Values(
  //           Scale      Xft.dpi   steps  scale refused  dpi refused
  ResourceCase{nullptr,   nullptr,  8,     false,         false},
  ResourceCase{"1",       nullptr,  8,     false,         false},
  ResourceCase{"2",       nullptr,  16,    false,         false},
  ResourceCase{"4",       nullptr,  32,    false,         false},
  ResourceCase{"8",       nullptr,  64,    false,         false},
  ResourceCase{"3 ",      nullptr,  24,    false,         false},
  // Decimals, to the nearest eighth.
  ResourceCase{"1.25",    nullptr,  10,    false,         false},
  ResourceCase{"1.5",     nullptr,  12,    false,         false},
  ResourceCase{"2.5",     nullptr,  20,    false,         false},
  ResourceCase{"1.3",     nullptr,  10,    false,         false},
  ResourceCase{"1.0625",  nullptr,  9,     false,         false},
  ResourceCase{"7.99",    nullptr,  64,    false,         false},
  ResourceCase{".5e1",    nullptr,  8,     true,          false},
  // A valid Scale wins, and Xft.dpi is not looked at, even when bad.
  ResourceCase{"3",       "192",    24,    false,         false},
  ResourceCase{"1",       "x",      8,     false,         false},
  // Refused: the factor then comes from Xft.dpi, or is 1.
  ResourceCase{"0",       nullptr,  8,     true,          false},
  ResourceCase{"0.5",     nullptr,  8,     true,          false},
  ResourceCase{"9",       nullptr,  8,     true,          false},
  ResourceCase{"8.01",    nullptr,  8,     true,          false},
  ResourceCase{"-1",      nullptr,  8,     true,          false},
  ResourceCase{"x",       nullptr,  8,     true,          false},
  ResourceCase{"0x2",     nullptr,  8,     true,          false},
  ResourceCase{"inf",     nullptr,  8,     true,          false},
  ResourceCase{"nan",     nullptr,  8,     true,          false},
  ResourceCase{"",        nullptr,  8,     true,          false},
  ResourceCase{"2x",      nullptr,  8,     true,          false},
  ResourceCase{"1.5.3",   nullptr,  8,     true,          false},
  ResourceCase{"99999999999999999999", nullptr, 8, true,  false},
  ResourceCase{"0",       "192",    16,    true,          false},
  ResourceCase{"x",       "bad",    8,     true,          true},
  // Xft.dpi / 96 exactly, to the nearest eighth, 1 to 8.
  ResourceCase{nullptr,   "96",     8,     false,         false},
  ResourceCase{nullptr,   "120",    10,    false,         false},
  ResourceCase{nullptr,   "144",    12,    false,         false},
  ResourceCase{nullptr,   "168",    14,    false,         false},
  ResourceCase{nullptr,   "192",    16,    false,         false},
  ResourceCase{nullptr,   "192.0",  16,    false,         false},
  ResourceCase{nullptr,   "288",    24,    false,         false},
  ResourceCase{nullptr,   "100",    8,     false,         false},
  ResourceCase{nullptr,   "30",     8,     false,         false},
  ResourceCase{nullptr,   "1000",   64,    false,         false},
  ResourceCase{nullptr,   "1e300",  64,    false,         false},
  // Refused: not a positive number.
  ResourceCase{nullptr,   "0",      8,     false,         true},
  ResourceCase{nullptr,   "-192",   8,     false,         true},
  ResourceCase{nullptr,   "1e999",  8,     false,         true},
  ResourceCase{nullptr,   "inf",    8,     false,         true},
  ResourceCase{nullptr,   "nan",    8,     false,         true},
  ResourceCase{nullptr,   "high",   8,     false,         true},
  ResourceCase{nullptr,   "192dpi", 8,     false,         true},
  ResourceCase{nullptr,   "",       8,     false,         true}));
// clang-format on

TEST(ScaleEdges, RoundToTheNearestHalvesUpAndShapesThatTouchStillTouch) {
  // v is a scale-1 coordinate, steps the factor in eighths, and want the window coordinate of that
  // edge.
  struct Row {
    int v;
    int steps;
    int want;
  };
  // The rows at 12 steps fall on halves when v is odd: 309 is 463.5 and gives 464, 387 is 580.5
  // and gives 581. Negative halves also go up, not away from zero: -1 is -1.5 and gives -1, -3 is
  // -4.5 and gives -4. One rule on both sides of 0 keeps shapes that cross the origin in step.
  for (const Row& r :
       {Row{0, 12, 0}, Row{1, 12, 2}, Row{2, 12, 3}, Row{3, 12, 5}, Row{309, 12, 464},
        Row{387, 12, 581}, Row{309, 10, 386}, Row{387, 10, 484}, Row{-1, 12, -1}, Row{-3, 12, -4},
        Row{309, 16, 618}, Row{7, 8, 7}, Row{-7, 8, -7}, Row{309, 64, 2472}}) {
    EXPECT_EQ(edge(r.v, r.steps), r.want) << r.v << " at " << r.steps << " eighths";
  }
  // Every scale-1 pixel becomes at least one pixel, and neighbours share an
  // edge, at every factor.
  for (int steps = ONE; steps <= MAX_STEPS; ++steps) {
    // Strict growth holds because the factor is at least 1: neighbouring edges lie at least one
    // pixel apart before rounding, and rounding both the same way cannot bring them together. A
    // factor below 1 would break this. The range takes in negative coordinates and goes past the
    // calculator's 387 rows.
    for (int v = -40; v < 400; ++v) {
      // ASSERT stops at the first bad pair; a broken rounding would otherwise print thousands of
      // lines.
      ASSERT_LT(edge(v, steps), edge(v + 1, steps)) << v << " at " << steps;
    }
  }
}

// The pointer's conversion has to be the inverse of edge, not a division rounded to nearest;
// otherwise a click on the last pixel of a scaled shape would count for its neighbour.
TEST(ScalePointer, APointerBelongsToThePixelWhoseEdgesHoldIt) {
  struct Row {
    int v;
    int steps;
    int want;
  };
  // At 16 steps, pixel 617 belongs to 308, whose edges are 616 and 618. At 12 steps pixel width
  // varies: scale-1 pixel 0 covers window pixels 0 and 1, pixel 1 covers only 2. Negatives go
  // down, not towards zero: at 32 steps -4 is in pixel -1, which covers -4 to -1, and -5 is in
  // pixel -2.
  for (const Row& r :
       {Row{0, 16, 0}, Row{1, 16, 0}, Row{2, 16, 1}, Row{617, 16, 308}, Row{-1, 16, -1},
        Row{-2, 16, -1}, Row{-3, 16, -2}, Row{8, 24, 2}, Row{-1, 24, -1}, Row{-4, 32, -1},
        Row{-5, 32, -2}, Row{7, 8, 7}, Row{-7, 8, -7}, Row{463, 12, 308}, Row{464, 12, 309},
        Row{1, 12, 0}, Row{2, 12, 1}}) {
    EXPECT_EQ(unscaled(r.v, r.steps), r.want) << r.v << " at " << r.steps << " eighths";
  }
  // The inverse of the edges: each window pixel lies in the scale-1 pixel
  // whose converted edges hold it.
  for (const int steps : {9, 10, 12, 13, 20, 36, 64}) {
    // Since edges grow strictly, exactly one u satisfies edge(u) <= p < edge(u + 1), so the two
    // assertions together fix the answer without a table of expected values.
    for (int p = -50; p < 1000; ++p) {
      const int u = unscaled(p, steps);
      ASSERT_LE(edge(u, steps), p) << p << " at " << steps;
      ASSERT_GT(edge(u + 1, steps), p) << p << " at " << steps;
    }
  }
}

// The fit is judged on the rounded edges, and the result stays within 8 to 64 steps even when the
// window is smaller than scale 1 or far larger than scale 8.
TEST(ScaleFit, TheLargestFactorAtWhichTheCalculatorFits) {
  struct Row {
    int width;
    int height;
    int steps;
  };
  // 464 x 581 is exactly the size at 12 steps, so one pixel less either way drops to 11. For 700 x
  // 900, 18 steps need 695 x 871 and 19 would need 734 columns. For 1920 x 1200 the height
  // decides: 24 steps need 1161 rows, 25 would need 1209.
  for (const Row& r : {Row{309, 387, 8}, Row{200, 100, 8}, Row{464, 581, 12}, Row{463, 581, 11},
                       Row{464, 580, 11}, Row{618, 774, 16}, Row{700, 900, 18}, Row{1920, 1200, 24},
                       Row{30000, 30000, 64}, Row{618, 2000, 16}}) {
    EXPECT_EQ(fitting_steps(309, 387, r.width, r.height), r.steps) << r.width << "x" << r.height;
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
// Bitmaps of 10, 14, 18 and 24 pixels plus one scalable name. At 1.25 the 14-pixel face wants
// 17.5, rounded to 18, which is here; at 1.5 it wants 21 and at 2 it wants 28, which are not.
const std::vector<std::string> HELVETICA_BOLD = {
    "-adobe-helvetica-bold-r-normal--0-0-75-75-p-0-iso8859-1",
    "-adobe-helvetica-bold-r-normal--10-100-75-75-p-60-iso8859-1",
    "-adobe-helvetica-bold-r-normal--14-140-75-75-p-82-iso8859-1",
    "-adobe-helvetica-bold-r-normal--18-180-75-75-p-103-iso8859-1",
    "-adobe-helvetica-bold-r-normal--24-240-75-75-p-138-iso8859-1",
};
// Outline names as a server lists them with xfonts-scalable and the URW
// fonts in its path, among the bitmaps' own scalable names.
const std::vector<std::string> BOLD_OUTLINES = {
    "-adobe-helvetica-bold-r-normal--0-0-75-75-p-0-iso8859-1",
    "-bitstream-charter-bold-r-normal--0-0-0-0-p-0-iso8859-1",
    "-urw-nimbus sans l-bold-r-normal--0-0-0-0-p-0-iso8859-1",
    "-urw-nimbus roman no9 l-bold-r-normal--0-0-0-0-p-0-iso8859-1",
    "-adobe-helvetica-bold-r-normal--14-140-75-75-p-82-iso8859-1",
};
// Both names have pixel size 0, but only the first has resolutions of 0 too, which marks an
// outline. The second carries 75-75, as a bitmap family's scalable name does, and must not be
// taken for one.
const std::vector<std::string> SERIF_OUTLINE = {
    "-bitstream-charter-bold-r-normal--0-0-0-0-p-0-iso8859-1",
    "-adobe-times-bold-r-normal--0-0-75-75-p-0-iso8859-1",
};
// The numbers are the scale-1 pixel size and the average width in tenths of a pixel, the unit of
// that field in X font names: 10 pixels high, 6 wide. Both grow with the factor, so at 16 steps
// the target is 20 pixels with a width of 120.
constexpr FontFace SMALL = {"-misc-fixed-medium-r-*-*-*-*-*-*-c-*-iso8859-1", 10, 60, nullptr};
// Shares its pattern with SMALL, so both choose from the same list and only size and width tell
// them apart. The pattern leaves the set-width open, which lets in the semicondensed 13-pixel font
// that is 6 wide.
constexpr FontFace NORMAL = {"-misc-fixed-medium-r-*-*-*-*-*-*-c-*-iso8859-1", 13, 60, nullptr};
// The only face here with an outline pattern. That pattern leaves the family open, so a server
// without a helvetica outline can still offer another bold upright one; a sans family is preferred
// to a serif when both are listed.
constexpr FontFace BIG = {"-*-helvetica-bold-r-normal-*-*-*-*-*-p-*-iso8859-1", 14, 82,
                          "-*-*-bold-r-normal--*-*-*-*-p-*-iso8859-1"};

// One choice of font: a face and a factor, what the server lists for the face's two patterns, and
// the name and cell width that must come out.
struct FontCase {
  const char* what;
  FontFace face;
  int steps;
  // Only pointers are kept, so the lists must outlive the tests, as the constants at namespace
  // scope do.
  const std::vector<std::string>* names;
  const std::vector<std::string>* outlines;
  const char* chosen;  // empty: nothing usable
  // In whole pixels, from the tenths in the name: 120 gives 12. It is 0 for a proportional font as
  // well as when nothing was chosen.
  int cell_width;
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.what; }

class FontPickTest : public ::testing::TestWithParam<FontCase> {};

// A FontPick gathers candidates: it is started for one face and factor, shown each listed name in
// turn, and asked for its choice only at the end. It has to hold the best of each kind seen so
// far, since an exact bitmap may come after a scalable name.
TEST_P(FontPickTest, ChoosesByTheOrderExactOutlineEnlargedSmaller) {
  const FontCase& c = GetParam();
  // Forwards and backwards: the order of the lists does not matter.
  for (const bool reversed : {false, true}) {
    FontPick pick = start_font_pick(c.face, c.steps);
    // Copies, because the reversal below must not touch the lists that other cases share.
    std::vector<std::string> names = *c.names;
    std::vector<std::string> outlines = *c.outlines;
    if (reversed) std::reverse(names.begin(), names.end());
    if (reversed) std::reverse(outlines.begin(), outlines.end());
    for (const std::string& name : names) consider_font(pick, name);
    for (const std::string& name : outlines) consider_outline(pick, name);
    // Filled beforehand, so that a success reported without writing a name fails the comparison.
    char chosen[FONT_NAME_SIZE] = "untouched";
    const bool found = picked_font(pick, chosen);
    EXPECT_EQ(found, c.chosen[0] != '\0');
    if (found) {
      EXPECT_STREQ(chosen, c.chosen) << (reversed ? "reversed" : "");
    }
    // Checked whether or not a font was found, as the width must be 0 in the latter case.
    // right_aligned_x takes a width of 0 as unknown.
    EXPECT_EQ(picked_cell_width(pick), c.cell_width);
  }
}

const std::vector<std::string> NOTHING = {};
// The second name has a pixel size but an average width of 0, so it is no usable bitmap. The name
// built from the first fills in the target size and width, 39 and 180, and leaves the point size
// 0.
const std::vector<std::string> ONLY_SCALABLE = {
    "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1",
    "-misc-fixed-medium-r-normal--17-120-100-100-c-0-iso8859-1",
};
// 40 pixels against a target of 26: a larger bitmap is not a fallback, so nothing is chosen.
const std::vector<std::string> ONLY_LARGER = {
    "-misc-fixed-medium-r-normal--40-300-75-75-c-200-iso8859-1",
};
// The 39-pixel font matches the target in both size and width (18 pixels), so it wins although a
// scalable name could be enlarged to the same size.
const std::vector<std::string> WITH_EXACT_39 = {
    "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--39-360-75-75-c-180-iso8859-1",
};
// 34 pixels is the nearest size below 39, yet the scalable name comes first because it can reach
// the target exactly.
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
// With no scalable name, the largest bitmap not above the target is the last resort: 20 rather
// than 13 when 52 pixels are wanted. For SMALL at 2 the size of 20 matches but the width is 10,
// not 12, so this font is reached only by the same last step.
const std::vector<std::string> ONLY_BITMAPS = {
    "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1",
};
// Each breaks the form of a full font name in its own way: an alias without fields, the two
// character set fields absent, a size that is not a number, an empty width, and one field too
// many. They are given both as bitmaps and as outlines.
const std::vector<std::string> MALFORMED = {
    "fixed",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100",
    "-misc-fixed-medium-r-normal--2x-200-75-75-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c--iso8859-1",
    "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1-extra",
};
// The target is 26 pixels by 12, and 14 and 10 are both 2 away. The narrower must win in either
// order of the list, so the tie cannot be settled by which name came first.
const std::vector<std::string> EQUALLY_FAR = {
    "-misc-fixed-medium-r-normal--26-240-75-75-c-140-iso8859-1",
    "-misc-fixed-medium-r-normal--26-240-75-75-c-100-iso8859-1",
};
// Against a target width of 12 the distances are 2, 2 and 1, so the 13-pixel width wins, although
// it is neither the narrowest nor at either end of the list.
const std::vector<std::string> SAME_SIZE_WIDTHS = {
    "-misc-fixed-medium-r-normal--26-240-75-75-c-140-iso8859-1",
    "-misc-fixed-medium-r-normal--26-240-75-75-c-100-iso8859-1",
    "-misc-fixed-medium-r-normal--26-240-75-75-c-130-iso8859-1",
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fonts, FontPickTest, ::testing::Values(
  FontCase{"6x10 at 2: 20 pixels are 10 wide, not 12: the scale-1 font enlarged",
           SMALL, 16, &MISC_FIXED, &NOTHING, "-misc-fixed-medium-r-normal--20-0-75-75-c-120-iso8859-1", 12},
  FontCase{"fixed at 1.5: 20 pixels are 10 wide, not 9: the scale-1 font enlarged",
           NORMAL, 12, &MISC_FIXED, &NOTHING, "-misc-fixed-medium-r-semicondensed--20-0-75-75-c-90-iso8859-1", 9},
  FontCase{"6x10 at 2, nothing scalable: the 20 pixels after all, first of two names",
           SMALL, 16, &ONLY_BITMAPS, &NOTHING, "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1", 10},
  FontCase{"6x10 at 1.5: the exact 15, 9 wide",
           SMALL, 12, &MISC_FIXED, &NOTHING, "-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso8859-1", 9},
  FontCase{"fixed at 2: 26 missing, the scale-1 font enlarged to 26 x 12",
           NORMAL, 16, &MISC_FIXED, &NOTHING, "-misc-fixed-medium-r-semicondensed--26-0-75-75-c-120-iso8859-1", 12},
  FontCase{"fixed at 1: today's size, the width nearest 6",
           NORMAL, 8, &MISC_FIXED, &NOTHING, "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1", 6},
  FontCase{"helvetica at 2: 28 missing, no outline: the 14 enlarged",
           BIG, 16, &HELVETICA_BOLD, &NOTHING, "-adobe-helvetica-bold-r-normal--28-0-75-75-p-0-iso8859-1", 0},
  FontCase{"helvetica at 2: 28 missing, a sans outline at 28",
           BIG, 16, &HELVETICA_BOLD, &BOLD_OUTLINES, "-urw-nimbus sans l-bold-r-normal--28-0-0-0-p-0-iso8859-1", 0},
  FontCase{"helvetica at 1.5: 21 missing, a serif outline before the enlargement",
           BIG, 12, &HELVETICA_BOLD, &SERIF_OUTLINE, "-bitstream-charter-bold-r-normal--21-0-0-0-p-0-iso8859-1", 0},
  FontCase{"helvetica at 1.25: the exact 18 before any outline",
           BIG, 10, &HELVETICA_BOLD, &BOLD_OUTLINES, "-adobe-helvetica-bold-r-normal--18-180-75-75-p-103-iso8859-1", 0},
  FontCase{"helvetica at 1: the 14",
           BIG, 8, &HELVETICA_BOLD, &NOTHING, "-adobe-helvetica-bold-r-normal--14-140-75-75-p-82-iso8859-1", 0},
  FontCase{"fixed at 3: 39 missing, the scale-1 font enlarged to 39",
           NORMAL, 24, &MISC_FIXED, &NOTHING, "-misc-fixed-medium-r-semicondensed--39-0-75-75-c-180-iso8859-1", 18},
  FontCase{"6x10 at 4: the scale-1 font enlarged to 40",
           SMALL, 32, &MISC_FIXED, &NOTHING, "-misc-fixed-medium-r-normal--40-0-75-75-c-240-iso8859-1", 24},
  FontCase{"fixed at 3: a bitmap of exactly 39",
           NORMAL, 24, &WITH_EXACT_39, &NOTHING, "-misc-fixed-medium-r-normal--39-360-75-75-c-180-iso8859-1", 18},
  FontCase{"fixed at 3: 34 pixels is not exact; no scale-1 font listed, the first scalable name",
           NORMAL, 24, &WITH_NEAR_34, &NOTHING, "-misc-fixed-medium-r-normal--39-0-75-75-c-180-iso8859-1", 18},
  FontCase{"fixed at 4: nothing scalable, the nearest smaller",
           NORMAL, 32, &ONLY_BITMAPS, &NOTHING, "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1", 10},
  FontCase{"no bitmap: the scalable name at the target size",
           NORMAL, 24, &ONLY_SCALABLE, &NOTHING, "-misc-fixed-medium-r-normal--39-0-75-75-c-180-iso8859-1", 18},
  FontCase{"a bitmap family's scalable name is no outline",
           NORMAL, 24, &NOTHING, &ONLY_SCALABLE, "", 0},
  FontCase{"only larger bitmaps and nothing scalable",
           NORMAL, 16, &ONLY_LARGER, &NOTHING, "", 0},
  FontCase{"nothing listed", SMALL, 16, &NOTHING, &NOTHING, "", 0},
  FontCase{"malformed names are passed over", SMALL, 16, &MALFORMED, &MALFORMED, "", 0},
  FontCase{"one size: the width nearest the target",
           NORMAL, 16, &SAME_SIZE_WIDTHS, &NOTHING, "-misc-fixed-medium-r-normal--26-240-75-75-c-130-iso8859-1", 13},
  FontCase{"one size, two widths as far from the target: the narrower",
           NORMAL, 16, &EQUALLY_FAR, &NOTHING, "-misc-fixed-medium-r-normal--26-240-75-75-c-100-iso8859-1", 10}));
// clang-format on

TEST(FontPick, ANameTooLongForTheBufferIsNotChosen) {
  // Apart from its 352 characters the name is well formed, and its 20 pixels and width of 100 are
  // what SMALL accepts at 2 when nothing better is listed. Only the length can be the reason for
  // refusing it.
  const std::string long_name =
      "-misc-" + std::string(300, 'f') + "-medium-r-normal--20-200-75-75-c-100-iso8859-1";
  FontPick pick = start_font_pick(SMALL, 16);
  consider_font(pick, long_name);
  char chosen[FONT_NAME_SIZE] = {};
  EXPECT_FALSE(picked_font(pick, chosen));
}

// The arguments are the text's scale-1 x, its number of characters, the scale-1 cell width, the
// factor in eighths and the real cell width of the chosen font. The right end is converted with
// edge and the real text width taken off, so digits stay flush right when the font is narrower
// than the factor asks.
TEST(DisplayTextPlace, EndsWhereTheScaledTextWould) {
  // Scale 1, or a font N times as wide: just the conversion.
  EXPECT_EQ(right_aligned_x(237, 10, 6, 8, 6), 237);
  // The right end is 237 + 10 x 6 = 297, or 594 at 2; less 10 cells of 12 that is 474, the same as
  // converting 237 directly.
  EXPECT_EQ(right_aligned_x(237, 10, 6, 16, 12), 474);
  // A 10-pixel cell at 2: the 10 characters end at 2 x 297.
  EXPECT_EQ(right_aligned_x(237, 10, 6, 16, 10), 594 - 100);
  // One character: its end is again 297, here 891 at 3, so it starts at 881, where converting 291
  // directly would give 873 and leave a gap on the right.
  EXPECT_EQ(right_aligned_x(291, 1, 6, 24, 10), 891 - 10);
  // At 1.5, 297 ends at 446 (445.5 rounded up).
  EXPECT_EQ(right_aligned_x(237, 10, 6, 12, 10), 446 - 100);
  // An unknown width: the conversion.
  EXPECT_EQ(right_aligned_x(237, 10, 6, 24, 0), 711);
  // 355.5 rounded up, by the same rule as the edges.
  EXPECT_EQ(right_aligned_x(237, 10, 6, 12, 0), 356);
}

// The result is the number of bytes written, with each row padded to whole bytes, or 0 when the
// buffer cannot hold the whole picture.
TEST(EnlargedBitmap, EachPixelBecomesABlockInXBitmapOrder) {
  // A 3 x 2 picture: set at (0,0), (2,0) and (1,1).
  const auto pixel = [](int x, int y) { return (y == 0 && x != 1) || (y == 1 && x == 1); };
  char out[16] = {};
  // At 2: 6 pixels a row, one byte; rows 0 and 1 are 110011, rows 2 and 3 001100;
  // the leftmost pixel is the least significant bit.
  ASSERT_EQ(enlarged_x_bitmap(3, 2, 2, pixel, out, sizeof out), 4u);
  // Bits 0, 1, 4 and 5 make 0x33, bits 2 and 3 make 0x0c.
  const unsigned char want[] = {0x33, 0x33, 0x0c, 0x0c};
  for (std::size_t i = 0; i < 4; ++i) {
    // The cast matters because plain char may be signed: a byte such as 0xc7 would then compare as
    // a negative number.
    EXPECT_EQ(static_cast<unsigned char>(out[i]), want[i]) << "byte " << i;
  }
  // At 3 a row is 9 pixels, two bytes: 111000111 and 000111000.
  ASSERT_EQ(enlarged_x_bitmap(3, 2, 3, pixel, out, sizeof out), 12u);
  // The first eight pixels, 11100011, set bits 0 to 2 and 6 to 7, which is 0xc7; the ninth goes to
  // bit 0 of the next byte and the other seven bits stay clear.
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xc7);
  EXPECT_EQ(static_cast<unsigned char>(out[1]), 0x01);
  // Each scale-1 row takes three rows of two bytes, so the second picture row starts at byte 6.
  // Its pixels 3 to 5 are bits 3 to 5, or 0x38.
  EXPECT_EQ(static_cast<unsigned char>(out[6]), 0x38);
  EXPECT_EQ(static_cast<unsigned char>(out[7]), 0x00);
  // Too small a buffer: nothing is written.
  char small[3] = {1, 2, 3};
  // Four bytes are needed and three are given. The size is checked before the first byte is
  // stored, so the caller's data survives.
  EXPECT_EQ(enlarged_x_bitmap(3, 2, 2, pixel, small, sizeof small), 0u);
  EXPECT_EQ(small[0], 1);
}

// The bit order is the opposite of the one enlarged_x_bitmap writes, so the two must not be mixed:
// here the leftmost pixel is bit 15, there it is bit 0 of its byte.
TEST(EnlargedBitmap, WordBitmapsAreReadLeftmostPixelInTheHighBit) {
  // One word a row. 0x8001 sets both ends of row 0, columns 0 and 15, and 0x4000 sets column 1 of
  // row 1; a reader that took the low bit first would see that pixel in column 14.
  const std::uint16_t words[16] = {0x8001, 0x4000};
  EXPECT_TRUE(word_bitmap_pixel(words, 16, 0, 0));
  EXPECT_FALSE(word_bitmap_pixel(words, 16, 1, 0));
  EXPECT_TRUE(word_bitmap_pixel(words, 16, 15, 0));
  EXPECT_TRUE(word_bitmap_pixel(words, 16, 1, 1));
  EXPECT_FALSE(word_bitmap_pixel(words, 16, 0, 1));
}

}  // namespace
}  // namespace abacor::xlayer

// On a server that knows the big caption font by no name, neither the
// short one nor the full pattern, the one-character captions are drawn in
// "fixed", and the program starts as usual.

#include "tests/x11/x_client.h"

namespace abacor::xtest {
namespace {

using FallbackTest = XServerTest;

TEST_F(FallbackTest, OneCharacterCaptionsFallBackToFixed) {
  for (const char* name :
       {"helvetica-bold-14", "-*-helvetica-bold-r-normal--14-*-*-*-p-*-iso8859-1"}) {
    XFontStruct* big = XLoadQueryFont(display, name);
    ASSERT_EQ(big, nullptr) << "this server is meant to lack the big font: " << name;
  }
  start();
  ASSERT_TRUE(wait_for_start_screen());
  EXPECT_EQ(seven_caption_difference("fixed"), "");
  type("7");
  EXPECT_TRUE(wait_for_display("7"));
}

}  // namespace
}  // namespace abacor::xtest

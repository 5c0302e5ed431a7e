#include "VornKit/Vision/VornVisionServices.h"

#include "SyntheticImages.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using testing::syntheticPhoto;

struct ShiftCase {
  std::string name;
  int right;  // how far the second view's window lies right of the first's
  int down;
};

class RegistrationTest : public ::testing::TestWithParam<ShiftCase> {};

// Two windows onto one larger picture: the second sees the content moved by
// the opposite of its own offset, and the translation that moves it back is
// (right, −down) with y pointing up.
TEST_P(RegistrationTest, FindsTheKnownShift) {
  const VornImage scene = syntheticPhoto(360, 340, 42);
  const VornImage from = scene.cropped(50, 50, 256, 240);
  const VornImage to = scene.cropped(50 + GetParam().right, 50 + GetParam().down, 256, 240);
  const VornVector offset = VornVisionServices::translationalOffset(from, to);
  EXPECT_NEAR(offset.dx, GetParam().right, 0.5);
  EXPECT_NEAR(offset.dy, -GetParam().down, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Shifts, RegistrationTest,
                         ::testing::Values(ShiftCase{"None", 0, 0}, ShiftCase{"RightAndUp", 13, -7},
                                           ShiftCase{"LeftAndDown", -21, 16}, ShiftCase{"OnlyDown", 0, 30},
                                           ShiftCase{"FarRight", 45, 3}),
                         [](const ::testing::TestParamInfo<ShiftCase>& info) { return info.param.name; });

TEST(RegistrationTest, LargePicturesAreRegisteredAtReducedSize) {
  const VornImage scene = syntheticPhoto(2300, 1300, 5);
  const VornImage from = scene.cropped(100, 100, 2100, 1100);
  const VornImage to = scene.cropped(160, 76, 2100, 1100);
  const VornVector offset = VornVisionServices::translationalOffset(from, to);
  EXPECT_NEAR(offset.dx, 60, 2.0);
  EXPECT_NEAR(offset.dy, 24, 2.0);
}

TEST(RegistrationTest, FeaturelessOrEmptyPicturesGiveNoShift) {
  EXPECT_EQ(VornVisionServices::translationalOffset(VornImage(64, 64, 0x808080FF), VornImage(64, 64, 0x808080FF)),
            (VornVector{0, 0}));
  EXPECT_EQ(VornVisionServices::translationalOffset(VornImage(), syntheticPhoto(32, 32, 1)), (VornVector{0, 0}));
}

}  // namespace
}  // namespace vorn

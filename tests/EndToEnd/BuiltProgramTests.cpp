#include "SorvikCore/Protection/ApplicationBuildIdentity.h"
#include "VornKit/Utilities/PathText.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

// The program as built carries the note by which the protection scan knows
// a login entry that another build of it wrote: the bytes the linker put
// there are the ones the scan looks for.
TEST(BuiltProgramTest, CarriesTheIdentityNoteTheProtectionScanKnowsItBy) {
#ifdef SORVIK_PROGRAM
  EXPECT_EQ(vorn::lastPathComponent(SORVIK_PROGRAM), ApplicationBuildIdentity::programName);
  EXPECT_TRUE(ApplicationBuildIdentity::carriesIdentityNote(SORVIK_PROGRAM)) << SORVIK_PROGRAM;
#else
  GTEST_SKIP() << "this tree does not build the program";
#endif
}

}  // namespace
}  // namespace sorvik

#pragma once
// Tests that mount (a tmpfs, a bind mount) run in a mount namespace of their
// own, so that no other process sees their mounts and nothing of them can
// outlive the test:
//
//   TEST_F(SomeTest, SomethingOnABindMount) {
//     if (!inPrivateMountNamespace()) {
//       return;  // the parent: the child's verdict has been taken over
//     }
//     ... mounts and assertions ...
//   }
//
// In the test process it starts a child (fork, unshare(CLONE_NEWNS), every
// mount made private, then this test program run again with a filter naming
// this one test), waits for it and takes over its verdict: a failure when
// the child fails (its output says why), a skip when no namespace can be
// made (that needs root). In the child it returns true at once, and the
// test's body runs there with its own fixture and sandbox.

namespace sorvik::testing {

bool inPrivateMountNamespace();

}  // namespace sorvik::testing

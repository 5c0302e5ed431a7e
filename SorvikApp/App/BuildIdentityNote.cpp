// The identity note every build of the program carries, in a note segment
// of its own: the protection scan knows a login entry that starts another
// build of the application by it (SorvikCore/Protection/ApplicationBuildIdentity.h,
// whose noteBytes() it must equal: the end-to-end tests read it back from
// the built program). Owner "Velmora" (8 bytes with its end), type 1, the
// application's identifier "com.velmora.sorvik" (19 bytes with its end,
// padded to 20).

asm(R"(
  .pushsection .note.velmora.identity, "a", @note
  .balign 4
  .long 8
  .long 19
  .long 1
  .asciz "Velmora"
  .balign 4
  .asciz "com.velmora.sorvik"
  .balign 4
  .popsection
)");

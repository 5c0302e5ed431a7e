# Compiler settings shared by every target of the project. Targets opt in with
# sorvik_project_target(<target>), so third-party code keeps its own flags.

add_library(sorvik_project_options INTERFACE)
target_compile_options(sorvik_project_options INTERFACE -Wall -Wextra)
# Qt's `emit` keyword is a macro that breaks oneTBB's headers included after
# Qt's (as a unity build can): signals are sent with Q_EMIT.
target_compile_definitions(sorvik_project_options INTERFACE QT_NO_EMIT)
# g++ 12 reports impossible overlaps inside std::string's own memcpy at -O3
# (GCC bug 105651); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(sorvik_project_options INTERFACE -Wno-restrict)
endif()
# A unity build includes each source into a larger one, so a class of the
# source that holds a type of its own anonymous namespace looks as if a header
# did; the warning only means something for real headers.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(sorvik_project_options INTERFACE -Wno-subobject-linkage)
endif()
# The sanitizer builds link large test programs: mold links them in a
# fraction of the time of the system linker.
find_program(SORVIK_MOLD mold)
if(SORVIK_MOLD AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_link_options(sorvik_project_options INTERFACE -fuse-ld=mold)
endif()
if(SORVIK_WARNINGS_AS_ERRORS)
  target_compile_options(sorvik_project_options INTERFACE -Werror)
endif()
if(SORVIK_SANITIZE)
  target_compile_options(sorvik_project_options INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(sorvik_project_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
if(SORVIK_SANITIZE_THREAD)
  if(SORVIK_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer: "
                        "turn SORVIK_SANITIZE or SORVIK_SANITIZE_THREAD off")
  endif()
  # Under ThreadSanitizer's instrumentation g++ 12 takes a std::optional's
  # engaged check apart from its read and reports the value as maybe
  # uninitialised (GCC bug 80635); the other builds keep the warning.
  target_compile_options(sorvik_project_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  target_link_options(sorvik_project_options INTERFACE -fsanitize=thread)
endif()

# A position-independent program built with AddressSanitizer and UBSan
# carries a relative relocation for each of their millions of check records
# (2.6 million in the interface suite), and applying them took half a second
# to a second at every start, most of it the kernel copying the pages they
# touch, which the tests pay at each of their hundreds of processes. The
# AddressSanitizer build links its test programs and tools at a fixed address
# instead. Qt asks for position-independent code so that a Qt function's
# address is the same in the program and in the library (the library binds
# its own functions to itself): the objects stay position-independent (Qt's
# targets ask for -fPIC), so they take a Qt function's address from the
# global offset table, which the loader fills with the library's own
# address; the linker makes no program-local stand-in (a canonical PLT
# entry, which `readelf --dyn-syms` would list as an undefined FUNC with an
# address) for any of them. Were one made, every test that spies on or
# connects to a Qt class's own signal would fail: the signal would not be
# found by its address. ThreadSanitizer's programs keep the default.
function(sorvik_fixed_address_program target)
  if(SORVIK_SANITIZE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

function(sorvik_project_target target)
  target_link_libraries(${target} PRIVATE sorvik_project_options)
endfunction()

# Collects the C++ sources below each given folder of the current source
# directory, so that adding a file needs no change to any CMakeLists.txt.
function(sorvik_collect_sources out_var)
  set(collected)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND collected ${found})
  endforeach()
  list(SORT collected)
  set(${out_var} ${collected} PARENT_SCOPE)
endfunction()

# The name the loader knows a library by (its soname), read from the file
# found among the libraries given (full paths, as a package's
# *_LINK_LIBRARIES hold them) for lib<name>.so, `name` a regular expression
# ("lept|leptonica": the library was renamed). The kit opens some libraries
# itself when a feature first needs them (VornKit/Platform/SharedLibrary.h)
# and must ask for the one it was compiled against.
function(sorvik_library_soname out_var name)
  set(objdump "${CMAKE_OBJDUMP}")
  if(NOT objdump)
    find_program(objdump objdump REQUIRED)
  endif()
  foreach(library IN LISTS ARGN)
    get_filename_component(file_name "${library}" NAME)
    if(file_name MATCHES "^lib(${name})\\.so$")
      execute_process(COMMAND "${objdump}" -p "${library}" OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
      if(NOT failed AND headers MATCHES "SONAME +([^ \n]+)")
        set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "No soname found for lib${name}.so among: ${ARGN}")
endfunction()

# Compiles `target` against the headers of imported libraries without
# linking them: the libraries the kit opens itself.
function(sorvik_compile_against target)
  foreach(library IN LISTS ARGN)
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_OPTIONS>)
  endforeach()
endfunction()

#pragma once
// A system library opened when a feature first needs it rather than by the
// loader at every start. A library the program links is mapped, with all of
// its own dependencies, and has its symbols resolved before main() runs,
// whether the run uses it or not; text recognition, HEIF pictures, HTTP and
// OpenSSL's digests brought thirty-eight libraries that the first window
// never calls. Opened here, they cost only the runs that use them.
//
// A library's functions are gathered in a struct of pointers typed by the
// library's own header (VORN_LIBRARY_FUNCTION: `decltype(&::name)`), so a
// call through one is checked as a direct call would be, and bound by the
// same name (VORN_LIBRARY_BIND), so a pointer cannot be bound to another
// function's symbol. A library that is missing, or lacks one of the
// functions, is not loaded and says so; nothing throws. An opened library
// stays for the rest of the process: its functions, the handlers it
// registers at exit and its threads' data must outlive every caller.

#include "VornKit/Localization/VornLanguage.h"

#include <string>
#include <string_view>

// A member of a library's function table: a pointer to the function `name`,
// of the type the library's header declares it with.
#define VORN_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
// In a table's `bind(SharedLibrary& library)`: points the member `name` at
// the library's function of that name.
#define VORN_LIBRARY_BIND(name) library.bind(name, #name);

namespace vorn {

class SharedLibrary {
 public:
  // Opens `fileName` (a soname such as "libcurl.so.4", found where the
  // loader finds the program's own libraries). Safe on any thread.
  explicit SharedLibrary(std::string fileName);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  const std::string& fileName() const { return fileName_; }
  // Opened, and every function bound so far found.
  bool isLoaded() const { return handle_ != nullptr && failure_.empty(); }
  // Why not: the loader's own words, or the function it lacks.
  const std::string& failure() const { return failure_; }

  // Points `function` at the library's function `name`; null when the
  // library is not open or lacks it, which leaves the library not loaded.
  template <typename Function>
  void bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(lookUp(name));
  }

 private:
  void* lookUp(const char* name);

  std::string fileName_;
  void* handle_ = nullptr;
  std::string failure_;
};

// What a feature that needs a library says when the library cannot be
// loaded: "<feature> is not available: <file name> could not be loaded" in
// the language, `feature` given in English and Turkish ("Text
// recognition", "Metin tanıma").
std::string libraryUnavailableDescription(std::string_view featureEn, std::string_view featureTr,
                                          std::string_view fileName, VornLanguage language);

// A library's table of functions, opened and bound when made: a struct of
// VORN_LIBRARY_FUNCTION members with a `void bind(SharedLibrary& library)`
// of VORN_LIBRARY_BIND lines, best both made from one list of names so that
// no member is left unbound. Keep one in a function's static, so that the
// first caller on any thread opens it and the others wait for that.
template <typename Functions>
class LibraryFunctions {
 public:
  explicit LibraryFunctions(std::string fileName) : library_(std::move(fileName)) { functions_.bind(library_); }

  // Null when the library or one of its functions is missing.
  const Functions* functions() const { return library_.isLoaded() ? &functions_ : nullptr; }
  const SharedLibrary& library() const { return library_; }

 private:
  SharedLibrary library_;
  Functions functions_;
};

}  // namespace vorn

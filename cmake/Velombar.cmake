# Shared build settings and helpers.

find_package(PkgConfig REQUIRED)

option(VELOMBAR_WERROR "Treat the project's warnings as errors (the test build and CI turn it on)" OFF)
set(VELOMBAR_WARNINGS -Wall -Wextra)
if(VELOMBAR_WERROR)
  list(APPEND VELOMBAR_WARNINGS -Werror)
endif()
if(VELOMBAR_SANITIZE)
  # Without the vptr check: WebKit's JavaScriptCore (C++, uninstrumented) runs libstdc++'s
  # inline helpers on its own objects through our executables' copies, which that check takes
  # for objects of an unknown type and aborts.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
  # Its programs are linked position-dependent: UBSan keeps data for each of its checks, with
  # pointers that a position-independent program relocates at every start (2.2 million in a
  # test program, touching most of its data pages), and the suite starts some 1,500 of them.
  # A start then takes 90 ms instead of 130. Only this build: the others keep PIE.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
endif()

# Files that parse a command line with CLI11 (header-only) take about 20 s each to compile
# in the sanitizer build at -O1, where UndefinedBehaviorSanitizer instruments every template
# of the parser; at -O0 they take 8. They run once per process, so the sanitizer build
# compiles them unoptimised, still with both sanitizers. (A file with its own options leaves
# its unity batch.) Call it in the folder that adds the target.
function(velombar_option_parsing)
  if(VELOMBAR_SANITIZE)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O0)
  endif()
endfunction()

# Applies the project's warning level to a target of ours (not to third-party code).
function(velombar_warnings target)
  target_compile_options(${target} PRIVATE ${VELOMBAR_WARNINGS})
endfunction()

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, so a new module or
# tool only needs its own CMakeLists.txt.
function(velombar_add_children dir)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# LLVM's linker, when installed, links the test programs (large, with the sanitizers' tables) in a
# third of the time of the system's default one.
option(VELOMBAR_LLD "Link with ld.lld when it is installed" ON)
if(VELOMBAR_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" VELOMBAR_HAVE_LLD)
  if(VELOMBAR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# A compiler cache, when installed, makes rebuilds of unchanged files free.
find_program(VELOMBAR_CCACHE ccache)
if(VELOMBAR_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER "${VELOMBAR_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${VELOMBAR_CCACHE}")
endif()

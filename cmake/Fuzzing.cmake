# The libFuzzer build (KELVANE_FUZZ, clang only): every object carries the
# fuzzer's coverage hooks and AddressSanitizer with UndefinedBehaviorSanitizer;
# the fuzz targets link libFuzzer itself (kelvane_fuzz_targets).
#
# A target is mostly instrumented code, and each links its libraries whole,
# so size and link time are kept down where nothing is lost: line tables only
# (-g1; coming last, it wins over the -g of a RelWithDebInfo build), which
# still give the sanitizers' reports their files and lines, compressed in the
# binary; the position-independent code's relocations packed where the C
# library can load them packed; and lld, where installed, which links a
# target in half the time.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g1)
add_link_options(-fsanitize=address,undefined -Wl,--compress-debug-sections=zlib)

include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" KELVANE_HAVE_LLD)
if(KELVANE_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
  # lld 14 does not check that the C library reads packed relocations
  # (glibc 2.36 on): the headers tell.
  check_cxx_source_compiles("#include <features.h>
    #if !(__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 36))
    #error packed relocations need glibc 2.36
    #endif
    int main() {}" KELVANE_LIBC_LOADS_PACKED_RELOCATIONS)
  if(KELVANE_LIBC_LOADS_PACKED_RELOCATIONS)
    add_link_options(-Wl,--pack-dyn-relocs=relr)
  endif()
else()
  # The GNU linker packs them only for a C library that reads them.
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KELVANE_LINKER_PACKS_RELOCATIONS)
  if(KELVANE_LINKER_PACKS_RELOCATIONS)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
endif()

# The libFuzzer build (KELVANE_FUZZ, clang only): every object carries the
# fuzzer's coverage hooks and AddressSanitizer with UndefinedBehaviorSanitizer;
# the fuzz targets link libFuzzer itself (kelvane_fuzz_targets).
#
# A target is mostly instrumented code, and each links its libraries whole,
# so its size on disk is kept down where nothing is lost: line tables only
# (-g1; coming last, it wins over the -g of a RelWithDebInfo build), which
# still give the sanitizers' reports their files and lines, compressed in the
# binary, and the position-independent code's relocations packed. The GNU
# linker packs them only for a C library that loads them packed (glibc 2.36
# on); lld 14 packs them without saying so, and glibc then refuses the
# binary, so the default linker stays.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g1)
add_link_options(-fsanitize=address,undefined -Wl,--compress-debug-sections=zlib)
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KELVANE_LINKER_PACKS_RELOCATIONS)
if(KELVANE_LINKER_PACKS_RELOCATIONS)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()

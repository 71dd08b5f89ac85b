# The libFuzzer build (KELVANE_FUZZ, clang only): every object carries the
# fuzzer's coverage hooks and AddressSanitizer with UndefinedBehaviorSanitizer;
# the one fuzz program links libFuzzer itself (kelvane_fuzz_program).
#
# The program is mostly instrumented code, so its size on disk is kept down
# where nothing is lost: line tables only (-g1; coming last, it wins over the
# -g of a RelWithDebInfo build), which still give the sanitizers' reports
# their files and lines, compressed in the binary. lld links it several
# times faster than the GNU linker (Debian lld); the relocations stay
# unpacked, since lld 14 packs none that glibc loads.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g1)
add_link_options(-fuse-ld=lld -fsanitize=address,undefined -Wl,--compress-debug-sections=zlib)

# 32-bit targets: file sizes and offsets in 64 bits, so that a file beyond 2 GiB is measured
# and refused rightly instead of being read as its size modulo 2^32. On 32-bit x86, SSE2
# arithmetic instead of the x87 unit's 80-bit intermediates, which would let a cached turn
# differ from a fresh one in its last bits and a kept picture from a full redraw (Qt 6 needs
# SSE2 there as well).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_definitions(_FILE_OFFSET_BITS=64)
    include(CheckCXXSourceCompiles)
    check_cxx_source_compiles("#ifndef __i386__\n#error not x86\n#endif\nint main() { return 0; }"
                              ZOZ_TARGET_X86_32)
    if(ZOZ_TARGET_X86_32)
        add_compile_options(-msse2 -mfpmath=sse)
    endif()
endif()

# Cross-compilation to the handheld: 32-bit ARMv7 hard-float Linux, with
# Debian's arm-linux-gnueabihf compiler and the armhf (multiarch) libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

set(MORVA_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${MORVA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${MORVA_CROSS_TRIPLE}-g++)
# Multiarch keeps the armhf libraries beside the host's, under
# /usr/lib/arm-linux-gnueabihf; this makes find_package look there.
set(CMAKE_LIBRARY_ARCHITECTURE ${MORVA_CROSS_TRIPLE})

# Two warnings that only this compiler gives, about code that is right:
# - GCC notes on ARM that the passing of some std:: types changed in GCC 7.1;
#   every object in this binary comes from one compiler, so the note is noise.
# - GCC 12's -Wrestrict misreads std::string's own inlined copies on 32-bit
#   targets ("literal" + std::to_string(n) warns of a 2 GiB overlap). The host
#   builds (GCC and clang) keep the warning for real overlapping copies.
# (These apply when a build folder is first configured.)
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi -Wno-restrict")

# No -march or -mfpu here: Debian's armhf baseline (ARMv7-A, VFPv3-D16,
# Thumb-2, hard-float calls) is what every ARMv7 hard-float device runs, and the
# static libraries we link were built for exactly that.

# pkg-config reads the armhf .pc files and never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${MORVA_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs (and GoogleTest's discovery step at build time) run under
# user-mode emulation. The C library they load is the multiarch libc6:armhf
# (/lib/ld-linux-armhf.so.3 and /lib/arm-linux-gnueabihf), which the host's
# loader cache lists. The cross compiler's own copy under
# /usr/arm-linux-gnueabihf is not used as the root: its loader would pick the
# multiarch libc.so.6 through that same cache, and a loader and libc from two
# different builds crash at the first new thread.
find_program(MORVA_QEMU_ARM NAMES qemu-arm-static qemu-arm)
if(MORVA_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVA_QEMU_ARM})
endif()

# What the scripts share, sourced, not run.
#
# The exit status of a script that could not do its work on this machine at
# all, told apart from one that failed: scripts/build-device's when the
# machine cannot install armhf packages, scripts/test-device-package's when it
# cannot give a namespace binfmt_misc of its own, and scripts/test's own when
# every test it ran passed but the device build was left out.
SKIPPED_STATUS=77

# The number of jobs a build runs: CMAKE_BUILD_PARALLEL_LEVEL when it is set
# (cmake --build reads it too, but -j would override it), else one per core.
build_jobs() {
  echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}

# Phase timing for the test scripts: `phase <name> <command...>` runs the
# command and, as it ends, prints its wall time and the CPU time it and its
# children used. The CPU time barely moves when other work shares the machine,
# so it is the figure to compare between runs; the wall time is what the
# budget is spent in.
phase() {
  local name=$1
  shift
  local TIMEFORMAT="== time: $name: %1R s wall, %1U s user + %1S s sys CPU"
  time "$@"
}

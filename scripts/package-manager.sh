# shellcheck shell=bash
# How the scripts install Debian packages, sourced, not run: scripts/setup
# installs what the build and the tests need with it, scripts/build-device the
# cross compiler and the armhf libraries.
#
# While another program installs packages, the package manager's locks are
# held and the packages it is installing look half-installed. An install here
# waits for it, saying which lock and, where the system tells, which process
# holds it, up to MORVA_SETUP_LOCK_WAIT seconds in all (300 by default) from
# the moment this file was sourced; then it gives up with a line that names
# both. After a wait it looks again at what is missing before it installs
# anything itself. A script sets package_tag to the name its lines start with.

package_tag=${package_tag:-"[packages]"}
package_lock_wait_seconds=${MORVA_SETUP_LOCK_WAIT:-300}
package_wait_started=$SECONDS
# The locks apt and dpkg take: dpkg's own, the one every front end takes
# before it, and apt's package lists and downloads.
package_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# What an install returns when another program held the package manager for
# the whole wait, and when the package archive offers no build of a package
# that is missing (its names are in `unavailable`). Any other failure is 1.
PACKAGE_MANAGER_BUSY=75
PACKAGE_UNAVAILABLE=69

# Runs a command as root: through sudo for another user.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# Fills `missing` with the named packages that are not installed, and
# `half_installed` with those of them that dpkg knows but has not finished
# installing, each with its status. Each status is read whole and then
# searched: a search that stops reading early can fail its writer under
# pipefail, which would read as "missing". A package installed for two
# architectures has two statuses.
missing=()
half_installed=()
find_missing_packages() {
  missing=()
  half_installed=()
  local p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null || true)
    [[ $status == *"install ok installed"* ]] && continue
    missing+=("$p")
    case $status in
      *" not-installed" | *" config-files" | "") ;;
      *) half_installed+=("$p (${status//$'\n'/, })") ;;
    esac
  done
}

# Where the kernel lists the locks held on files: a line per lock,
# "1: POSIX  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF", the device
# numbers in hex; a process waiting for a lock has "->" after the number, and
# holds nothing.
package_lock_table=/proc/locks

# The devices a lock on a file may be listed under, as "major:minor" in
# decimal: the one stat gives and the one of the filesystem the file is on.
# They differ where a filesystem tells stat another device than its own
# (btrfs's subvolumes, overlayfs), and the table names the filesystem's.
# Nothing when neither can be read.
package_lock_devices() {
  local file=$1 device mount
  device=$(stat -L -c %d "$file" 2>/dev/null) || device=""
  if [[ $device =~ ^[0-9]+$ ]]; then
    # stat's device number in the C library's encoding, whose major number
    # is bits 8-19 and 32-43 and whose minor number the rest.
    printf '%d:%d ' $(((device >> 8 & 0xfff) | (device >> 32 & ~0xfff))) \
      $(((device & 0xff) | (device >> 12 & ~0xff)))
  fi
  mount=$(findmnt -n -o MAJ:MIN -T "$file" 2>/dev/null) || mount=""
  mount=${mount//[[:space:]]/}
  [[ $mount =~ ^[0-9]+:[0-9]+$ ]] && printf '%s ' "$mount"
  return 0
}

# The first held lock of the package manager and the process that holds it,
# as the table names it: "/var/lib/dpkg/lock-frontend, held by process 1234
# (apt-get install ...)". Nothing when none is held. A lock counts when it is
# on the same inode of the same device as the lock file: another filesystem
# numbers its own files alike (two tmpfs mounts both give their first file
# inode 2). Where no device can be read, the inode alone decides, so a lock
# is waited for rather than missed. A holder that has ended since the table
# was read holds nothing any more.
held_package_lock() {
  local lock inode devices pid command
  for lock in "${package_locks[@]}"; do
    [ -e "$lock" ] || continue
    inode=$(stat -L -c %i "$lock" 2>/dev/null) || continue
    devices=$(package_lock_devices "$lock")
    pid=$(awk -v inode="$inode" -v devices=" $devices" '
      function hex(text,   i, value) {
        value = 0
        for (i = 1; i <= length(text); i++)
          value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
        return value
      }
      $2 != "->" {
        n = split($6, id, ":")
        if (n < 3 || id[n] != inode) next
        if (devices != " " && index(devices, " " hex(id[n - 2]) ":" hex(id[n - 1]) " ") == 0) next
        print $5
        exit
      }' "$package_lock_table" 2>/dev/null || true)
    [ -n "$pid" ] || continue
    if [ "$pid" -gt 0 ] 2>/dev/null; then
      command=$( { tr '\0\n' '  ' <"/proc/$pid/cmdline"; } 2>/dev/null) || {
        [ -d "/proc/$pid" ] || continue
        command=""
      }
      echo "$lock, held by process $pid${command:+ (${command% })}"
    else
      echo "$lock, held by a process outside this one's view"
    fi
    return 0
  done
}

# Waits while another program holds one of the package manager's locks,
# saying what it waits for whenever that changes. Returns
# PACKAGE_MANAGER_BUSY, after a line that names the lock and its holder, when
# the time is up.
wait_for_package_manager() {
  local holder said=""
  if ! [[ $package_lock_wait_seconds =~ ^[0-9]+$ ]]; then
    echo "$package_tag MORVA_SETUP_LOCK_WAIT=$package_lock_wait_seconds is no number of seconds" >&2
    return 1
  fi
  while holder=$(held_package_lock) && [ -n "$holder" ]; do
    if [ $((SECONDS - package_wait_started)) -ge "$package_lock_wait_seconds" ]; then
      echo "$package_tag the package manager is still busy after $package_lock_wait_seconds s: $holder." \
        "Let that installation finish (or set MORVA_SETUP_LOCK_WAIT to wait longer), then run this again." >&2
      return "$PACKAGE_MANAGER_BUSY"
    fi
    if [ "$holder" != "$said" ]; then
      echo "$package_tag another installation is running: waiting for the package manager's lock" \
        "$holder (up to $package_lock_wait_seconds s in all)"
      said=$holder
    fi
    sleep 2
  done
  [ -z "$said" ] || echo "$package_tag the package manager is free again after $((SECONDS - package_wait_started)) s"
}

# Runs a command of the package manager; when it fails while another program
# holds a lock (one taken between a wait and the command), waits and runs it
# again. Returns 1 when it failed with no lock held.
run_past_package_locks() {
  while :; do
    "$@" && return 0
    [ -n "$(held_package_lock)" ] || return 1
    wait_for_package_manager || return
  done
}

# One apt-get command as root. apt-get itself waits for dpkg's lock, and says
# so, for the time that is left of the wait.
apt_get_in_time_left() {
  local remaining=$((package_lock_wait_seconds - (SECONDS - package_wait_started)))
  [ "$remaining" -gt 0 ] || remaining=1
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$remaining" "$@"
}

run_apt() {
  run_past_package_locks apt_get_in_time_left "$@"
}

# Fills `unavailable` with the named packages the package archive offers no
# build of, as the package lists read now. A list that another installation
# is rewriting is waited for first. The answer is read whole, as above.
unavailable=()
find_unavailable_packages() {
  unavailable=()
  local p policy
  wait_for_package_manager || return
  for p in "$@"; do
    policy=$(apt-cache policy "$p" 2>/dev/null || true)
    if ! [[ $policy == *"Candidate: "* ]] || [[ $policy == *"Candidate: (none)"* ]]; then
      unavailable+=("$p")
    fi
  done
}

# Installs those of the named packages that are missing, after waiting for any
# other installation. Returns 0 when they are all there,
# PACKAGE_MANAGER_BUSY or PACKAGE_UNAVAILABLE as above, or 1.
install_packages() {
  find_missing_packages "$@"
  if [ ${#missing[@]} -eq 0 ]; then
    echo "$package_tag all $# packages are installed"
    return 0
  fi
  local p
  for p in ${half_installed[@]+"${half_installed[@]}"}; do
    echo "$package_tag half-installed: $p"
  done
  wait_for_package_manager || return
  # What another installation finished meanwhile is not installed again.
  find_missing_packages "$@"
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "$package_tag installing ${missing[*]}"
  run_apt update -qq || return
  find_unavailable_packages "${missing[@]}" || return
  if [ ${#unavailable[@]} -gt 0 ]; then
    echo "$package_tag the package archive offers no ${unavailable[*]}" >&2
    return "$PACKAGE_UNAVAILABLE"
  fi
  run_apt install -y -qq --no-install-recommends "${missing[@]}"
}

// The panic path: a broken invariant, an uncaught exception or a fatal signal
// appends one entry to crash.log in the save folder, then lets the program end
// the way it would have without us.
#pragma once

#include "model/ints.h"

#include <cstddef>
#include <string_view>

namespace morva {

// The save folder on the handheld; used when its SD card is mounted.
inline constexpr const char* DEVICE_SD_CARD = "/mnt/SDCARD";
inline constexpr const char* DEVICE_SAVE_FOLDER = "/mnt/SDCARD/Saves/CurrentProfile/saves/MORVA";

// The folder crash.log and screenshots go to: the device's save folder when the
// SD card exists, else the working directory ("."). Safe in a signal handler.
const char* choose_save_folder();

// Appends "=== panic @ unix {seconds} (v{version}) ===\n{text}\n" to {folder}/crash.log,
// creating the folder (with its parents, mode 0777) and the file (mode 0666) as
// needed. Every failure is ignored: a crash log must never make a crash worse.
// Allocates nothing, so it is safe in a signal handler.
void append_crash_entry(const char* folder, i64 unix_seconds, const char* text, std::size_t length);

// Appends the entry for this process's first panic to the crash log in the save
// folder, stamped with the wall clock. Later calls in the same process write
// nothing, so a panic that ends in abort() is logged once, not twice.
void write_crash_log(std::string_view panic_text);

// Installs the panic path, keeping whatever was installed before so it still
// runs afterwards: a terminate handler (uncaught exceptions) and handlers for
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. Call first thing in main.
void install_panic_hook();

// Stops the program because an invariant broke: appends the crash entry with
// the message and the caller's source location, prints the same on standard
// error and aborts.
[[noreturn]] void panic(std::string_view message, const char* file = __builtin_FILE(),
                        unsigned line = __builtin_LINE());

} // namespace morva

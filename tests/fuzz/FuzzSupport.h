#pragma once
// What every fuzz target shares: a scratch data folder, an offscreen Qt
// application, message boxes that answer at once, and a file path for bytes
// held in memory.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Once, from LLVMFuzzerInitialize: PROGRAMDATA (the error log) in a fresh
// temporary folder, QT_QPA_PLATFORM=offscreen, a QGuiApplication (a
// QApplication with widgets), a prompter that answers OK.
void Init(int* argc, char*** argv, bool widgets = false);

// Before each input: keeps the error log from growing without bound.
void NextInput();

// A path (in /proc/self/fd) whose file holds exactly these bytes, for
// readers that only take a path. One file, rewritten on every call.
std::string MemoryFile(const uint8_t* data, size_t size);

} // namespace fuzz

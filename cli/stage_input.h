// Reading the stage files the commands are given, with every message naming the file.
#pragma once

#include "cli/batch.h"
#include "document/error.h"
#include "document/stage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere::cli {

// The standard input's argument and the name its messages carry.
inline constexpr const char* kStdinArgument = "-";
inline constexpr const char* kStdinName = "(standard input)";

// The name messages about an input carry: the argument, or "(standard input)" for "-".
std::string InputName(const std::string& argument);

// The bytes of an input ("-" reads standard input to its end). A file that cannot be read is
// reported as "NAME: <cause>", with exit code 1, after "NAME: <open failure message>" when it
// could not be opened at all.
std::optional<std::vector<uint8_t>> ReadInput(const std::string& argument, FileReport& report);

// Reports an input that could not be opened or read: "NAME: <cause>" with exit code 1, after
// "NAME: <open failure message>" when it could not be opened at all.
void ReportUnreadable(const std::string& argument, const Error& error, FileReport& report);

// Reads and parses a stage; a file is read piece by piece, never held whole beside the stage. A
// refusal is reported as "NAME: <refusal>" with exit code 1. When shown_log is given it receives
// the load log as the window shows it: the whole log of a loaded stage, and of a refused one
// everything before the refusal.
std::optional<Stage> LoadStageInput(const std::string& argument, FileReport& report,
                                    std::vector<std::string>* shown_log = nullptr);

// The load log of a stage as LoadStageInput gives it in shown_log, and its refusal reported the
// same way, without decoding the stage (ReadStageLog). False when the input was refused.
bool LoadLogInput(const std::string& argument, FileReport& report,
                  std::vector<std::string>& shown_log);

// Writes the output file of one input: "-" writes the bytes to standard output (commands of one
// input only), any other path is saved with SaveFileSafely. A failure is reported as
// "NAME: <cause>", exit code 1 (a failing standard output as such, once).
void WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes,
                     const std::string& name, FileReport& report);

// Writes a stage as the output of one input, as WriteOutputFile writes its bytes (a file written in
// place covered by a copy in the journal folder, journal/in_place_save.h); a stage the writer
// refuses (past the size limit) is reported as "NAME: Cannot save OUT: <cause>" and
// nothing is written.
void WriteStageOutput(const std::string& path, const Stage& stage, const std::string& name,
                      FileReport& report);

}  // namespace quillmere::cli

// Per-frame telemetry: the CSV lines a run writes, one per frame or per record. Any layer may add
// values; the frame loop writes the lines.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NorvikEngine::Host {

/// Per-frame telemetry, one CSV line per frame, or one per record when the frame has records (a
/// line per car): the loop writes frame, time, unscaled frame time and time scale on every line;
/// game code adds frame values with Set and records with AddRecord/SetInRecord. The header holds
/// the declared columns and those set before the first line; a column first seen later is left
/// out (with a warning). Lines are written and flushed as they are made, so memory stays bounded
/// and a run that dies keeps what it wrote.
class Telemetry {
public:
    static bool enabled();
    /// Adds columns to the header, in order; only before the first line is written.
    static void Declare(const std::vector<std::string>& columns);
    /// A value of the current frame, written on each of its lines.
    static void Set(std::string_view column, double value);
    /// Starts another line of the current frame; SetInRecord fills it.
    static void AddRecord();
    /// A value of the last record; an empty value leaves the field empty.
    static void SetInRecord(std::string_view column, std::optional<double> value);
    /// Runs at the end of every frame, just before the frame's lines are written (the game adds
    /// its records here). One source; an empty function removes it.
    static void SetFrameSource(std::function<void()> source);

    /// Loop side. OpenPath: a file, or "-" for standard output, which then carries the CSV alone:
    /// whatever else is written to standard output from then on goes to standard error. Returns
    /// false with a message when the file cannot be written.
    static bool OpenPath(const std::string& path, std::string& error);
    static void Open(std::ostream* out);
    static void WriteRow();
    static void Close();
};

} // namespace NorvikEngine::Host

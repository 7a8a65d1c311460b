// Telemetry lines: the header from the declared and early columns, one line per frame or record,
// written and flushed as they are made.
#include "host/core/Telemetry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <ext/stdio_filebuf.h>
#include <unistd.h>

namespace NorvikEngine::Host {

namespace {
using Values = std::vector<std::optional<double>>;
struct TelemetryState {
    // Null means telemetry is off, which is what the other calls test. The state does not own the
    // stream through this pointer; `owned` does when OpenPath made it.
    std::ostream* out = nullptr;
    std::unique_ptr<std::ostream> owned; ///< the file or the saved standard output
    // The stream buffer behind `owned` when the CSV goes to standard output, null for a plain
    // file. The stream only points at it, so it has to live as long as the stream.
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> stdoutBuffer;
    std::vector<std::string> columns;
    // Column name to its position in `columns`. The transparent comparison allows lookup by
    // string_view without building a string.
    std::map<std::string, std::size_t, std::less<>> index;
    bool headerWritten = false;
    std::set<std::string, std::less<>> dropped; ///< first seen after the header, warned once
    // Indexed like `columns` but possibly shorter; a position past the end counts as no value.
    Values frame;
    std::vector<Values> records;
    std::function<void()> source;
    std::string line;
};
TelemetryState& TS() {
    static TelemetryState t;
    return t;
}

// Returns the column's position, registering it while the header is still open. Open registers the
// loop's four columns as 0 to 3, so the next new name gets 4. After the header the set of columns
// is fixed, and an unknown name gives no position.
std::optional<std::size_t> Column(TelemetryState& t, std::string_view column) {
    if (auto it = t.index.find(column); it != t.index.end())
        return it->second;
    if (t.headerWritten) {
        // The insertion succeeds just the first time, which limits the warning to one per name.
        if (t.dropped.emplace(column).second)
            std::fprintf(stderr, "warning: telemetry column '%.*s' first set after the header; left out\n",
                         static_cast<int>(column.size()), column.data());
        return std::nullopt;
    }
    t.index.emplace(std::string(column), t.columns.size());
    t.columns.emplace_back(column);
    return t.columns.size() - 1;
}

void Put(Values& values, std::size_t i, std::optional<double> value) {
    // Skipped positions become empty: writing position 4 into an empty row makes five slots, the
    // first four without a value.
    if (values.size() <= i)
        values.resize(i + 1);
    values[i] = value;
}
} // namespace

bool Telemetry::enabled() {
    return TS().out != nullptr;
}

void Telemetry::Declare(const std::vector<std::string>& columns) {
    auto& t = TS();
    // Names declared while telemetry is off are not remembered, so Declare has to come after Open.
    if (!t.out)
        return;
    for (const std::string& c : columns)
        Column(t, c);
}

void Telemetry::Set(std::string_view column, double value) {
    auto& t = TS();
    if (!t.out)
        return;
    if (auto i = Column(t, column))
        Put(t.frame, *i, value);
}

void Telemetry::AddRecord() {
    auto& t = TS();
    if (t.out)
        t.records.emplace_back();
}

void Telemetry::SetInRecord(std::string_view column, std::optional<double> value) {
    auto& t = TS();
    if (!t.out)
        return;
    // Setting a value without AddRecord starts the first record by itself.
    if (t.records.empty())
        t.records.emplace_back();
    if (auto i = Column(t, column))
        Put(t.records.back(), *i, value);
}

void Telemetry::SetFrameSource(std::function<void()> source) {
    TS().source = std::move(source);
}

bool Telemetry::OpenPath(const std::string& path, std::string& error) {
    // Flushes and drops the previous output before the new one is set up, even if opening the new
    // one then fails.
    Close();
    std::unique_ptr<std::ostream> stream;
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer;
    if (path == "-") {
        // The CSV keeps the real standard output; everything else that writes to it (the engine's
        // start-up line, a demo's report) lands on standard error instead.
        std::cout.flush();
        // Text already buffered must leave before the descriptor changes, or it would come out on
        // standard error.
        std::fflush(stdout);
        const int csv = ::dup(STDOUT_FILENO);
        if (csv < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            error = "cannot redirect standard output";
            return false;
        }
        buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(csv, std::ios::out);
        stream = std::make_unique<std::ostream>(buffer.get());
    } else {
        auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
        if (!*file) {
            error = "cannot write telemetry to '" + path + "'";
            return false;
        }
        stream = std::move(file);
    }
    // Open replaces the whole state, so the stream and its buffer are handed over only afterwards;
    // stored earlier, they would be destroyed here.
    Open(stream.get());
    TS().owned = std::move(stream);
    TS().stdoutBuffer = std::move(buffer);
    return true;
}

void Telemetry::Open(std::ostream* out) {
    auto& t = TS();
    // The frame source outlives a change of output, so the game can register it before or after
    // opening.
    auto source = std::move(t.source);
    t = TelemetryState{};
    t.source = std::move(source);
    t.out = out;
    if (out) // the loop's own columns come first
        for (const char* c : {"frame", "time", "unscaled_dt", "time_scale"})
            Column(t, c);
}

void Telemetry::WriteRow() {
    auto& t = TS();
    if (!t.out)
        return;
    // Runs before the header is built, so columns the source sets for the first time on the first
    // row still get in.
    if (t.source)
        t.source();
    std::string& line = t.line;
    line.clear();
    if (!t.headerWritten) {
        for (std::size_t c = 0; c < t.columns.size(); ++c)
            (line += c ? "," : "") += t.columns[c];
        line += "\n";
        t.headerWritten = true;
    }
    char buf[32];
    const auto writeLine = [&](const Values* record) {
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            if (c)
                line += ',';
            // A record's own value comes first, then the frame's value, else the field stays empty
            // between its commas. With speed 5 in the frame and 7 in one record, that record's
            // line shows 7 and the others 5.
            std::optional<double> v;
            if (record && c < record->size() && (*record)[c])
                v = (*record)[c];
            else if (c < t.frame.size())
                v = t.frame[c];
            if (v) {
                std::snprintf(buf, sizeof buf, "%.9g", *v);
                line += buf;
            }
        }
        line += '\n';
    };
    // A frame without records still gets one line, made of frame values alone.
    if (t.records.empty())
        writeLine(nullptr);
    for (const Values& r : t.records)
        writeLine(&r);
    t.out->write(line.data(), static_cast<std::streamsize>(line.size()));
    t.out->flush();
    // Values do not carry over: a column not set again next frame is empty there.
    t.frame.clear();
    t.records.clear();
}

void Telemetry::Close() {
    auto& t = TS();
    if (t.out)
        t.out->flush();
    auto source = std::move(t.source);
    t = TelemetryState{};
    t.source = std::move(source);
}

} // namespace NorvikEngine::Host

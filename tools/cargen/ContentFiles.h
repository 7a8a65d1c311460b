// Writing generated content: every generator goes through these helpers so its output is byte for
// byte reproducible (fixed JSON formatting, no timestamps) and the list of written files is known.
#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace NorvikContent {

/// Collects the files one run writes under an assets root.
class ContentWriter {
public:
    explicit ContentWriter(std::filesystem::path root) : _root(std::move(root)) {}

    void WriteBytes(const std::string& relative, const void* data, std::size_t size) {
        const std::filesystem::path path = _root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
        _written.push_back(relative);
    }
    void WriteText(const std::string& relative, std::string_view text) {
        WriteBytes(relative, text.data(), text.size());
    }
    /// Pretty JSON (two-space indent) for files people read and edit; compact for bulk data.
    void WriteJson(const std::string& relative, const nlohmann::json& j, bool compact = false) {
        WriteText(relative, (compact ? j.dump() : j.dump(2)) + "\n");
    }

    const std::filesystem::path& root() const { return _root; }
    const std::vector<std::string>& written() const { return _written; }

private:
    std::filesystem::path _root;
    std::vector<std::string> _written;
};

/// Reads a whole JSON file; the error names the file.
inline nlohmann::json ReadJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

/// One option of a generator's command line: `flag VALUE`, with its default.
struct GeneratorOption {
    const char* flag;    ///< e.g. "--out"
    const char* metavar; ///< e.g. "ASSETS_DIR", for the usage line
    std::filesystem::path value;
};

/// The command line every generator shares: reads its options, runs `generate` with them and
/// prints each written file. Exit status: 0 written, 1 the generator failed, 2 usage.
inline int
RunGenerator(const char* name, int argc, char** argv, std::vector<GeneratorOption> options,
             const std::function<std::vector<std::string>(const std::vector<GeneratorOption>&)>& generate) {
    for (int i = 1; i < argc; ++i) {
        GeneratorOption* match = nullptr;
        for (GeneratorOption& o : options)
            if (std::strcmp(argv[i], o.flag) == 0 && i + 1 < argc)
                match = &o;
        if (!match) {
            std::cerr << "usage: " << name;
            for (const GeneratorOption& o : options)
                std::cerr << " [" << o.flag << " " << o.metavar << "]";
            std::cerr << "\n";
            return 2;
        }
        match->value = argv[++i];
    }
    try {
        for (const std::string& file : generate(options))
            std::cout << name << ": wrote " << file << "\n";
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace NorvikContent

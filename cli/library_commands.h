#pragma once
// velmora-query's chart library commands (命例库): --save, --list, --show,
// --delete, --export and --import, on the library file that --library or
// $VELMORA_LIBRARY names (else the user's own, DefaultLibraryPath()).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/answer.h"
#include "velmora/chart_store.h"

namespace velmora::cli {

enum class LibraryCommand { kSave, kList, kShow, kDelete, kExport, kImport };

// What the library options of one run ask.
struct LibraryRequest {
  std::optional<LibraryCommand> command;
  std::optional<std::string> library;  // --library PATH
  std::string name;                    // --save NAME
  std::optional<std::string> note;     // --note TEXT
  std::vector<std::string> tags;       // --tag TAG, each
  std::optional<std::string> search;   // --search TEXT
  std::vector<PillarFilter> pillars;   // --pillar P, each
  std::optional<Date> born_from;       // --born FROM..TO
  std::optional<Date> born_to;
  bool born = false;    // --born was given
  std::int64_t id = 0;  // --show ID, --delete ID
  std::string file;     // --export FILE, --import FILE ("-": standard output or input)
};

// Whether `arg` is one of the library's options.
bool IsLibraryOption(std::string_view arg);

// Reads the library option argv[i] and its value (advancing i past it) into
// `request`; the reason when it cannot, else "".
std::string ReadLibraryOption(int argc, char** argv, int& i, LibraryRequest& request);

// Whether the library options go together with the rest of the command line
// (the query's options only with --save, --chart also with --show; the four
// fields only with --save); the reason when they do not, else "".
std::string CheckLibraryRequest(const LibraryRequest& request, const AskOptions& ask,
                                const std::vector<std::string_view>& positional, bool batch, bool jobs);

// Runs the command; the exit code (0 done; 1 the library or a file could not
// be read or written, no chart with that id, or the output failed; 2 input
// refused: a birth the calendar rejects, a record the library refuses, an
// import with refused lines).
int RunLibraryCommand(const LibraryRequest& request, const AskOptions& ask,
                      const std::vector<std::string_view>& positional);

// The library's part of --help.
extern const std::string_view kLibraryUsage;

}  // namespace velmora::cli

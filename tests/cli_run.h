#pragma once
// Runs the real velmora-query for the command-line tests: its exit code,
// standard output and standard error. VELMORA_QUERY_PATH names the program.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

struct CliRun {
  int exit_code;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted.append("'");
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs velmora-query with `args`, its standard input redirected as the shell
// text `stdin_redirect` says, or else fed `input`; `environment` (shell
// assignments, "NAME=value …") set for it alone.
inline CliRun RunCliOn(const std::vector<std::string>& args, const std::string& input,
                       const std::string& stdin_redirect, const std::string& environment = "") {
  const auto dir =
      std::filesystem::temp_directory_path() / std::string("velmora-cli-").append(std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "in", std::ios::binary) << input;
  // Bounded, should a change make the program wait for input that never ends.
  std::string command = "env " + environment + " timeout 300 " + ShellQuote(VELMORA_QUERY_PATH);
  for (const std::string& arg : args) command.append(" ").append(ShellQuote(arg));
  if (stdin_redirect.empty()) {
    command.append(" <").append(ShellQuote((dir / "in").string()));
  } else {
    command.append(" ").append(stdin_redirect);
  }
  command.append(" >").append(ShellQuote((dir / "out").string()));
  command.append(" 2>").append(ShellQuote((dir / "err").string()));
  const int status = std::system(command.c_str());
  CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out"), ReadFile(dir / "err")};
  std::filesystem::remove_all(dir);
  return run;
}

// Runs velmora-query with `args`, feeding `input` on standard input.
inline CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "") {
  return RunCliOn(args, input, "");
}

}  // namespace velmora::test

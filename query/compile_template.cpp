// Build-time tool: compiles the embedded query script template with the same
// engine the program links, and writes the engine's bytecode dump of it to
// the file named by the first argument. The program loads that dump into
// each fresh engine instead of compiling the template again on every query.
// With a second argument it compiles that script file instead (the data the
// template's optional stages use), under the name given third.

#include <duktape.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "query/query_template.h"
#include "query/template_program.h"

namespace {

struct Source {
  std::string_view text;
  const char* name;
};

duk_ret_t CompileAndDump(duk_context* ctx, void* udata) {
  const auto& source = *static_cast<const Source*>(udata);
  duk_push_lstring(ctx, source.text.data(), source.text.size());
  duk_push_string(ctx, source.name);
  duk_compile(ctx, 0);
  duk_dump_function(ctx);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s OUTPUT [SOURCE NAME]\n", argv[0]);
    return 2;
  }
  std::string file_text;
  Source source{velmora::QueryTemplate(), velmora::kTemplateFileName};
  if (argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    file_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return 1;
    source = {file_text, argv[3]};
  }
  duk_context* ctx = duk_create_heap_default();
  if (!ctx) return 1;
  if (duk_safe_call(ctx, CompileAndDump, &source, 0, 1) != DUK_EXEC_SUCCESS) {
    std::fprintf(stderr, "%s does not compile: %s\n", source.name, duk_safe_to_string(ctx, -1));
    duk_destroy_heap(ctx);
    return 1;
  }
  duk_size_t size = 0;
  const void* bytes = duk_get_buffer_data(ctx, -1, &size);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  duk_destroy_heap(ctx);
  return out ? 0 : 1;
}

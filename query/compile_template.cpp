// Build-time tool: compiles the embedded query script template with the same
// engine the program links, and writes the engine's bytecode dump of it to
// the file named by the first argument. The program loads that dump into
// each fresh engine instead of compiling the template again on every query.

#include <duktape.h>

#include <cstdio>
#include <fstream>

#include "query/query_template.h"
#include "query/template_program.h"

namespace {

duk_ret_t CompileAndDump(duk_context* ctx, void*) {
  const std::string_view text = velmora::QueryTemplate();
  duk_push_lstring(ctx, text.data(), text.size());
  duk_push_string(ctx, velmora::kTemplateFileName);
  duk_compile(ctx, 0);
  duk_dump_function(ctx);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  duk_context* ctx = duk_create_heap_default();
  if (!ctx) return 1;
  if (duk_safe_call(ctx, CompileAndDump, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
    std::fprintf(stderr, "the query script template does not compile: %s\n", duk_safe_to_string(ctx, -1));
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

// Build-time tool: makes the engine images the program carries
// (engine_image.h) and writes them as a blob of bytes and a C++ source that
// describes them.
//
//   velmora_make_engine_images OUTPUT.cpp OUTPUT.bin
//
// For each set of programs below, a pristine engine is built at an address A
// and again at A + 4 GiB, each in fresh memory. Every word of the kept spans
// is then one of: the same in both and no address of this process (data);
// the same in both and the address of a known native or of the host context
// (recorded by its index in EngineNatives()); or larger by exactly 4 GiB in
// the second and inside the arena (a pointer into the heap). Last, each
// image is put back at a third address and compared, word for word, with an
// engine built there: the image must be the engine. Anything else, or
// addresses that cannot be had, and no image is made: the tool writes an
// empty table, the program builds every engine in the process as it did
// before, and the host's test that expects images fails, saying why not.

#include <link.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "query/duktape_engine.h"
#include "query/engine_build.h"
#include "query/engine_image.h"
#include "query/program_sets.h"
#include "query/query_action.h"
#include "query/script_modules.h"

namespace {

using velmora::EngineArena;

constexpr std::size_t kArenaBytes = std::size_t{16} << 20;
constexpr std::uint64_t kApart = std::uint64_t{1} << 32;

// Why images cannot be made here: the program is then built without them
// (and the host's test that expects them fails, saying so).
struct Unmade : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void Fail(const std::string& why) { throw Unmade(why); }

// Fresh zeroed memory at exactly `address`, or null.
std::byte* MapAt(std::uint64_t address) {
  void* memory = mmap(reinterpret_cast<void*>(address), kArenaBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  if (memory != reinterpret_cast<void*>(address)) {
    munmap(memory, kArenaBytes);
    return nullptr;
  }
  return static_cast<std::byte*>(memory);
}

// The address ranges this process has mapped, from /proc/self/maps.
std::vector<std::pair<std::uint64_t, std::uint64_t>> MappedRanges() {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::uint64_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) ranges.emplace_back(from, to);
  }
  if (ranges.empty()) Fail("cannot read /proc/self/maps");
  return ranges;
}

// Where this program is loaded, for naming an address by the program's
// symbols (nm).
std::uint64_t ProgramBias() {
  std::uint64_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        *static_cast<std::uint64_t*>(data) = info->dlpi_addr;
        return 1;
      },
      &bias);
  return bias;
}

struct Built {
  std::vector<std::byte> bytes;
  EngineArena::State state;
  std::uint64_t context = 0;
  std::vector<EngineArena::Span> spans;
};

// A pristine engine for `programs` built at `address`, in fresh memory.
Built BuildAt(std::uint64_t address, std::span<const std::string_view> programs) {
  std::byte* block = MapAt(address);
  if (!block) Fail("cannot map memory at a chosen address");
  EngineArena arena(block, kArenaBytes);
  void* ctx = velmora::BuildPristineEngine(arena, programs);
  if (!ctx) Fail("a pristine engine could not be built");
  Built built;
  built.bytes.assign(block, block + arena.Used());
  built.state = arena.Save();
  built.context = reinterpret_cast<std::uintptr_t>(ctx) - address;
  built.spans = arena.KeptSpans(velmora::kLeastSkippedHole);
  munmap(block, kArenaBytes);
  return built;
}

std::uint64_t WordAt(const std::vector<std::byte>& bytes, std::size_t offset) {
  std::uint64_t word;
  std::memcpy(&word, bytes.data() + offset, 8);
  return word;
}

std::uint64_t OffsetOf(const std::byte* pointer, std::uint64_t base) {
  return pointer ? reinterpret_cast<std::uintptr_t>(pointer) - base : velmora::kNoOffset;
}

struct Image {
  std::string name;
  std::vector<std::uint16_t> programs;
  std::vector<std::uint32_t> program_sizes;
  std::vector<std::byte> bytes;
  std::vector<std::uint32_t> spans, pointers, natives;
  std::vector<std::uint64_t> freed;
  std::uint64_t last = 0, context = 0;
  std::uint64_t checksum = 0;
  std::size_t blob_offset = 0;

  velmora::EmbeddedEngineImage View(std::uint64_t base) const {
    return {programs,
            program_sizes,
            bytes.data(),
            bytes.size(),
            spans,
            pointers,
            natives,
            base,
            last,
            freed,
            context,
            velmora_engine_layout(),
            0,
            0};
  }
};

Image MakeImage(const std::string& name, std::span<const std::string_view> programs, std::uint64_t base,
                const std::vector<const void*>& natives,
                const std::vector<std::pair<std::uint64_t, std::uint64_t>>& mapped) {
  const Built a = BuildAt(base, programs);
  const Built b = BuildAt(base + kApart, programs);
  if (a.bytes.size() != b.bytes.size() || a.context != b.context || a.spans.size() != b.spans.size())
    Fail(name + ": the two builds differ in size");
  Image image;
  image.name = name;
  for (const std::string_view program : programs) {
    const int id = velmora::ProgramId(program);
    if (id < 0) Fail(name + ": a program that is not one of the calendar's");
    image.programs.push_back(std::uint16_t(id));
    image.program_sizes.push_back(std::uint32_t(program.size()));
  }
  image.bytes = a.bytes;
  image.context = a.context;
  for (const EngineArena::Span& span : a.spans) {
    if (span.offset % 8 || span.length % 8) Fail(name + ": a span not of whole words");
    image.spans.push_back(std::uint32_t(span.offset));
    image.spans.push_back(std::uint32_t(span.length));
    for (std::size_t at = span.offset; at < span.offset + span.length; at += 8) {
      const std::uint64_t x = WordAt(a.bytes, at), y = WordAt(b.bytes, at);
      if (x == y) {
        if (x == 0) continue;
        bool known = false;
        for (std::size_t i = 0; i < natives.size(); ++i) {
          if (x == reinterpret_cast<std::uintptr_t>(natives[i])) {
            image.natives.push_back(std::uint32_t(at));
            image.natives.push_back(std::uint32_t(i));
            known = true;
            break;
          }
        }
        if (known) continue;
        for (const auto& [from, to] : mapped) {
          if (x >= from && x < to) {
            char where[160];
            std::snprintf(where, sizeof where,
                          ": the word at %zu holds an address of this process, 0x%lx (0x%lx in the program)", at, x,
                          x - ProgramBias());
            Fail(name + where);
          }
        }
      } else if (y - x == kApart && x >= base && x <= base + kArenaBytes) {
        image.pointers.push_back(std::uint32_t(at));
      } else {
        char where[160];
        std::snprintf(where, sizeof where, ": the word at %zu differs between the builds: 0x%lx, 0x%lx", at, x, y);
        Fail(name + where);
      }
    }
  }
  image.last = OffsetOf(a.state.last, base);
  for (std::byte* freed : a.state.freed) image.freed.push_back(OffsetOf(freed, base));
  // The state must agree too.
  if (OffsetOf(b.state.last, base + kApart) != image.last || a.state.used != b.state.used)
    Fail(name + ": the arenas' states differ");
  return image;
}

// Puts `image` back at a third address and compares it with an engine
// built there.
void Check(const Image& image, std::uint64_t base, std::uint64_t elsewhere, std::span<const std::string_view> programs,
           const std::vector<const void*>& natives) {
  const Built fresh = BuildAt(elsewhere, programs);
  std::byte* block = MapAt(elsewhere);
  if (!block) Fail("cannot map memory at a chosen address");
  EngineArena arena(block, kArenaBytes);
  velmora::EmbeddedEngineImage view = image.View(base);
  view.native_count = natives.size();
  void* ctx = velmora::PutBackImage(view, arena, natives);
  if (!ctx || reinterpret_cast<std::uintptr_t>(ctx) - elsewhere != fresh.context || arena.Used() != fresh.bytes.size())
    Fail(image.name + ": the image put back is not the engine");
  for (std::size_t i = 0; i < image.spans.size(); i += 2) {
    if (std::memcmp(block + image.spans[i], fresh.bytes.data() + image.spans[i], image.spans[i + 1]) != 0)
      Fail(image.name + ": the image put back differs from the engine built at its address");
  }
  const EngineArena::State put = arena.Save();
  if (OffsetOf(put.last, elsewhere) != OffsetOf(fresh.state.last, elsewhere)) Fail(image.name + ": state differs");
  for (std::size_t i = 0; i < put.freed.size(); ++i) {
    if (OffsetOf(put.freed[i], elsewhere) != OffsetOf(fresh.state.freed[i], elsewhere))
      Fail(image.name + ": freed lists differ");
  }
  munmap(block, kArenaBytes);
}

// The sets of programs imaged: the default query's, and the option queries
// a single command most often asks for.
std::vector<std::pair<std::string, std::vector<std::string_view>>> ImagedSets() {
  using velmora::ProgramsOfQuery;
  using velmora::QueryOptions;
  std::vector<std::pair<std::string, std::vector<std::string_view>>> sets;
  sets.emplace_back("the default query", std::vector<std::string_view>{velmora::QueryTemplateBytecode()});
  sets.emplace_back("an option query's facts", ProgramsOfQuery(QueryOptions{}, true));
  QueryOptions chart;
  chart.chart = true;
  chart.sex = velmora::Sex::kMale;
  sets.emplace_back("the chart", ProgramsOfQuery(chart, false));
  sets.emplace_back("the chart's facts", ProgramsOfQuery(chart, true));
  QueryOptions readings = chart;
  readings.relations = true;
  readings.shensha_set = std::string(velmora::kDefaultShenshaSet);
  sets.emplace_back("the chart with its readings", ProgramsOfQuery(readings, false));
  sets.emplace_back("the chart's facts with its readings", ProgramsOfQuery(readings, true));
  // Queries by the solar terms and by a lunar date, as text or facts (their
  // programs are the same for both), the almanac and the reverse lookup.
  QueryOptions solar_terms;
  solar_terms.convention = velmora::PillarConvention::kSolarTerms;
  sets.emplace_back("a query by the solar terms", ProgramsOfQuery(solar_terms, false));
  QueryOptions lunar;
  lunar.calendar = velmora::InputCalendar::kLunar;
  sets.emplace_back("a query by a lunar date", ProgramsOfQuery(lunar, false));
  sets.emplace_back("the almanac", velmora::AlmanacPrograms(false));
  sets.emplace_back("the reverse lookup", velmora::FindPrograms());
  // The lists the command line checks a lunar date's names against, and the
  // window fills its choices from.
  sets.emplace_back("the lists", velmora::ListsPrograms());
  return sets;
}

std::string Numbers(const auto& values) {
  std::ostringstream out;
  std::size_t column = 0;
  for (const auto value : values) {
    out << std::uint64_t(value) << "u,";
    if (++column % 16 == 0) out << "\n    ";
  }
  return out.str();
}

// The blob's path as an assembler string.
std::string Quoted(const std::string& path) {
  std::string quoted = "\\\"";
  for (const char c : path) {
    if (c == '"' || c == '\\') Fail("the blob's path holds a quote or a backslash");
    quoted += c;
  }
  return quoted + "\\\"";
}

// Makes the images and writes them to the two files.
void Make(const char* cpp_path, const char* bin_path) {
  const std::vector<const void*> natives = velmora::EngineNatives();
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> mapped = MappedRanges();
  // A, A + 4 GiB and A + 12 GiB, free in this process.
  std::uint64_t base = 0;
  for (std::uint64_t candidate = std::uint64_t{0x2000} << 32; candidate < (std::uint64_t{0x7000} << 32);
       candidate += std::uint64_t{0x100} << 32) {
    bool free = true;
    for (const std::uint64_t at : {candidate, candidate + kApart, candidate + 3 * kApart}) {
      std::byte* block = MapAt(at);
      free = free && block;
      if (block) munmap(block, kArenaBytes);
    }
    if (free) {
      base = candidate;
      break;
    }
  }
  if (!base) Fail("no free addresses to build at");

  std::vector<Image> images;
  std::vector<std::byte> blob;
  for (const auto& [name, programs] : ImagedSets()) {
    Image image = MakeImage(name, programs, base, natives, mapped);
    Check(image, base, base + 3 * kApart, programs, natives);
    velmora::EmbeddedEngineImage view = image.View(base);
    image.checksum = velmora::ImageChecksum(view);
    while (blob.size() % 64) blob.push_back(std::byte{0});
    image.blob_offset = blob.size();
    blob.insert(blob.end(), image.bytes.begin(), image.bytes.end());
    std::fprintf(stderr, "velmora_make_engine_images: %s: %zu bytes, %zu pointers, %zu natives\n", name.c_str(),
                 image.bytes.size(), image.pointers.size(), image.natives.size() / 2);
    images.push_back(std::move(image));
  }

  std::uint64_t blob_sum = 0;
  for (std::size_t at = 0; at + 8 <= blob.size(); at += 8) blob_sum = blob_sum * 31 + WordAt(blob, at);
  std::ofstream bin(bin_path, std::ios::binary);
  bin.write(reinterpret_cast<const char*>(blob.data()), std::streamsize(blob.size()));
  if (!bin.flush()) Fail("cannot write the blob");

  std::ostringstream out;
  out << "// Generated by velmora_make_engine_images: the engine images this build carries.\n"
      << "#include \"query/engine_image.h\"\n\n"
      << "// The blob's bytes, whose sum is " << blob_sum << ", so that this file changes with them.\n"
      << "asm(\".section .rodata.velmora_engine_images,\\\"a\\\",@progbits\\n\"\n"
      << "    \".balign 64\\n\"\n"
      << "    \".globl velmora_engine_image_bytes\\n\"\n"
      << "    \".hidden velmora_engine_image_bytes\\n\"\n"
      << "    \"velmora_engine_image_bytes:\\n\"\n"
      << "    \".incbin " << Quoted(bin_path) << "\\n\"\n"
      << "    \".previous\\n\");\n"
      << "extern \"C\" __attribute__((visibility(\"hidden\"))) const std::byte velmora_engine_image_bytes[];\n\n"
      << "namespace velmora {\nnamespace {\n\n";
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& image = images[i];
    const std::string n = std::to_string(i);
    out << "// " << image.name << "\n"
        << "constexpr std::uint16_t kPrograms" << n << "[] = {" << Numbers(image.programs) << "};\n"
        << "constexpr std::uint32_t kSizes" << n << "[] = {" << Numbers(image.program_sizes) << "};\n"
        << "constexpr std::uint32_t kSpans" << n << "[] = {\n    " << Numbers(image.spans) << "};\n"
        << "constexpr std::uint32_t kPointers" << n << "[] = {\n    " << Numbers(image.pointers) << "};\n"
        << "constexpr std::uint32_t kNatives" << n << "[] = {\n    " << Numbers(image.natives) << "};\n"
        << "constexpr std::uint64_t kFreed" << n << "[] = {\n    " << Numbers(image.freed) << "};\n\n";
  }
  out << "const EmbeddedEngineImage kImages[] = {\n";
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& image = images[i];
    const std::string n = std::to_string(i);
    out << "    {kPrograms" << n << ", kSizes" << n << ", velmora_engine_image_bytes + " << image.blob_offset << ", "
        << image.bytes.size() << "u, kSpans" << n << ", kPointers" << n << ", kNatives" << n << ", " << base << "u, "
        << image.last << "u, kFreed" << n << ", " << image.context << "u, " << velmora_engine_layout() << "u, "
        << natives.size() << "u, " << image.checksum << "u},\n";
  }
  out << "};\n\n}  // namespace\n\n"
      << "std::span<const EmbeddedEngineImage> EmbeddedEngineImages() { return kImages; }\n\n"
      << "}  // namespace velmora\n";
  std::ofstream cpp(cpp_path);
  cpp << out.str();
  if (!cpp.flush()) Fail("cannot write the source");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmora_make_engine_images OUTPUT.cpp OUTPUT.bin\n");
    return 2;
  }
  try {
    Make(argv[1], argv[2]);
    return 0;
  } catch (const Unmade& unmade) {
    std::fprintf(stderr, "velmora_make_engine_images: %s; the program is built without engine images\n", unmade.what());
  }
  // No images: every engine is built in the process, as without them.
  std::ofstream bin(argv[2], std::ios::binary | std::ios::trunc);
  std::ofstream cpp(argv[1]);
  cpp << "// Generated by velmora_make_engine_images, which could not make the images here.\n"
      << "#include \"query/engine_image.h\"\n\n"
      << "namespace velmora {\n\n"
      << "std::span<const EmbeddedEngineImage> EmbeddedEngineImages() { return {}; }\n\n"
      << "}  // namespace velmora\n";
  return bin.flush() && cpp.flush() ? 0 : 1;
}

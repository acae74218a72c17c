// ELF: the identification bytes, then the header of this build's class
// (32 or 64 bits) read in this machine's byte order, its program headers and
// the bytes each loaded segment takes from the file.
#include "core/platform/executable.h"

#include <elf.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace quarn::platform {
namespace {

#if defined(__x86_64__)
// The processor this build runs on; on any other, EM_NONE makes every program read as built for
// another processor.
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr std::uint16_t kMachine = EM_386;
#elif defined(__arm__)
constexpr std::uint16_t kMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t kMachine = EM_RISCV;
#else
constexpr std::uint16_t kMachine = EM_NONE;
#endif

// The ELF class expected is chosen by pointer width, as are the header types below.
constexpr bool k64 = sizeof(void*) == 8;
using Header = std::conditional_t<k64, Elf64_Ehdr, Elf32_Ehdr>;
using ProgramHeader = std::conditional_t<k64, Elf64_Phdr, Elf32_Phdr>;

// Copying avoids misaligned reads; the caller must have checked that sizeof(T) bytes exist at
// `at`.
template <typename T>
T read_at(std::string_view bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Whether [offset, offset + length) lies inside a file of `size` bytes.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  // Checking offset first keeps size - offset from wrapping: offset 10, length near 2^64, size 100
  // fails since length exceeds 90.
  return offset <= size && length <= size - offset;
}

}  // namespace

// Nothing when the bytes could run here, else the reason: magic, class, byte order, header length,
// type, processor, program headers and loaded segments are checked in that order.
std::optional<std::string> not_a_program(std::string_view bytes) {
  if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
    return "it is not an ELF executable";
  }
  if (bytes[EI_CLASS] != (k64 ? ELFCLASS64 : ELFCLASS32)) {
    return std::string("it is a ") + (k64 ? "32" : "64") + "-bit program, and this system runs " + (k64 ? "64" : "32") +
           "-bit ones";
  }
  const bool little = std::endian::native == std::endian::little;
  if (bytes[EI_DATA] != (little ? ELFDATA2LSB : ELFDATA2MSB)) return "it is built for another byte order";
  if (bytes.size() < sizeof(Header)) return "it is cut short inside its ELF header";
  const auto header = read_at<Header>(bytes, 0);
  // ET_DYN also covers position-independent executables.
  if (header.e_type != ET_EXEC && header.e_type != ET_DYN) return "it is an ELF file but not an executable";
  if (header.e_machine != kMachine) return "it is built for another processor";
  // The entry size must match exactly, so each header is read at the right stride; the 64-bit
  // product keeps the count times size from overflowing.
  if (header.e_phnum == 0 || header.e_phentsize != sizeof(ProgramHeader) ||
      !inside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ProgramHeader), bytes.size())) {
    return "it is cut short: its program headers are missing";
  }
  bool loads = false;
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    const auto segment = read_at<ProgramHeader>(bytes, header.e_phoff + i * sizeof(ProgramHeader));
    if (segment.p_type != PT_LOAD) continue;
    loads = true;
    // Each loaded segment's file bytes must lie inside the file; its size in memory is not
    // checked.
    if (!inside(segment.p_offset, segment.p_filesz, bytes.size())) return "it is cut short: a part it loads is missing";
  }
  if (!loads) return "it has nothing to load";
  return std::nullopt;
}

}  // namespace quarn::platform

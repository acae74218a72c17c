// PE: the DOS header's pointer to the PE signature, the file header's
// machine and flags, and the raw data of every section inside the file.
#include "core/platform/executable.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace quarn::platform {
namespace {

#if defined(_M_X64) || defined(__x86_64__)
// The machine this build runs as; a program whose file header names any other machine is refused
// below as built for another processor.
constexpr WORD kMachine = IMAGE_FILE_MACHINE_AMD64;
#elif defined(_M_ARM64) || defined(__aarch64__)
constexpr WORD kMachine = IMAGE_FILE_MACHINE_ARM64;
#else
constexpr WORD kMachine = IMAGE_FILE_MACHINE_I386;
#endif

// Copies sizeof(T) bytes from offset `at` with memcpy, so an unaligned offset is fine; each caller
// checks that the bytes reach that far first.
template <typename T>
T read_at(std::string_view bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Compares length with size minus offset only after offset <= size, so no sum can wrap: offset 10,
// length 5, size 12 gives 5 <= 2, false.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

}  // namespace

std::optional<std::string> not_a_program(std::string_view bytes) {
  if (bytes.size() < sizeof(IMAGE_DOS_HEADER) || read_at<WORD>(bytes, 0) != IMAGE_DOS_SIGNATURE) {
    return "it is not a Windows program";
  }
  // e_lfanew is signed, so a negative value becomes a huge unsigned offset, which inside() then
  // rejects.
  const std::uint64_t pe = read_at<IMAGE_DOS_HEADER>(bytes, 0).e_lfanew;
  if (!inside(pe, 4 + sizeof(IMAGE_FILE_HEADER), bytes.size()) || read_at<DWORD>(bytes, pe) != IMAGE_NT_SIGNATURE) {
    return "it is not a Windows program";
  }
  const auto file = read_at<IMAGE_FILE_HEADER>(bytes, pe + 4);
  if (file.Machine != kMachine) return "it is built for another processor";
  if (!(file.Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE) || (file.Characteristics & IMAGE_FILE_DLL)) {
    return "it is a Windows file but not a program";
  }
  // The section table starts right after the optional header, whose size the file header gives.
  const std::uint64_t sections = pe + 4 + sizeof(IMAGE_FILE_HEADER) + file.SizeOfOptionalHeader;
  if (file.NumberOfSections == 0 ||
      !inside(sections, std::uint64_t{file.NumberOfSections} * sizeof(IMAGE_SECTION_HEADER), bytes.size())) {
    return "it is cut short: its section table is missing";
  }
  for (std::size_t i = 0; i < file.NumberOfSections; ++i) {
    const auto section = read_at<IMAGE_SECTION_HEADER>(bytes, sections + i * sizeof(IMAGE_SECTION_HEADER));
    // Each section's raw data must lie wholly within the bytes.
    if (!inside(section.PointerToRawData, section.SizeOfRawData, bytes.size())) {
      return "it is cut short: a part it loads is missing";
    }
  }
  return std::nullopt;
}

}  // namespace quarn::platform

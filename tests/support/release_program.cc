// A stand-in for a released program in the updater's tests: a real
// executable of this system whose version is text appended to its own file
// ("\nquarn-test-version=0.3.0\n"), so a test makes any version of it by
// appending. Run plain, it prints the version; with --version it answers as
// the program does, unless a line "quarn-test-start=fails" was appended too,
// when it fails as a program that cannot start would.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  std::ifstream self("/proc/self/exe", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  // Made at run time, so the program's own text never holds the markers.
  const std::string prefix = "\nquarn-test-";
  const std::string marker = prefix + "version=";
  const std::string fails = prefix + "start=fails\n";
  const auto at = bytes.rfind(marker);
  const std::string version = at == std::string::npos
                                  ? "none"
                                  : bytes.substr(at + marker.size(), bytes.find('\n', at + 1) - at - marker.size());
  if (argc == 2 && std::string(argv[1]) == "--version") {
    if (bytes.find(fails) != std::string::npos) return 1;
    std::cout << "Quarn " << version << "\n";
    return 0;
  }
  std::cout << version << "\n";
  return 0;
}

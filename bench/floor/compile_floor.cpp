// The floor of `kolvane-cli compile`: the least work any compiler of a project has to do, as a
// process of its own without Qt. It parses the four project files with pugixml, reads every file
// of the Certificates folder, and writes two files of the bank files' sizes with the program's
// durability (see durable_write.h) into PROJECT_DIR/floor. bench_compile_process times it
// against kolvane-cli.
//
// Built a second time as bench_compile_floor_qt, which also loads Qt Core (and uses nothing of
// it): the difference between the two is what loading Qt costs a process.
//
// Usage: bench_compile_floor PROJECT_DIR BANK1_SIZE BANK2_SIZE
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "../durable_write.h"

#ifdef KOLVANE_FLOOR_LOADS_QT
#include <QtGlobal>
#endif

namespace {

// The program's read flags: the defaults, with line breaks in attribute values kept.
constexpr unsigned kReadFlags = pugi::parse_default & ~pugi::parse_wconv_attribute;

bool readWhole(const std::string& path, std::string* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[16384];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out->append(buf, size_t(n));
  ::close(fd);
  return n == 0;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "bench_compile_floor: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: bench_compile_floor PROJECT_DIR BANK1_SIZE BANK2_SIZE");
  const std::string dir = argv[1];
  const long sizes[2] = {std::atol(argv[2]), std::atol(argv[3])};
  if (sizes[0] <= 0 || sizes[1] <= 0) return fail("the bank sizes must be positive");
#ifdef KOLVANE_FLOOR_LOADS_QT
  if (!qVersion()) return fail("Qt Core is not loaded");  // a call, so that the library is linked in
#endif

  size_t nodes = 0;  // keeps the parse from being optimised away
  for (const char* name : {"ParGen.xml", "MQTT_Set_Topic.xml", "J1939_Rec_Frames.xml", "J1939_Send_Frames.xml"}) {
    pugi::xml_document doc;
    const std::string path = dir + "/" + name;
    const pugi::xml_parse_result r = doc.load_file(path.c_str(), kReadFlags);
    if (!r || !doc.document_element()) return fail(path + ": " + r.description());
    for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) ++nodes;
  }

  size_t certificateBytes = 0;
  const std::string certificates = dir + "/Certificates";
  if (DIR* d = ::opendir(certificates.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::string data;
      if (!readWhole(certificates + "/" + e->d_name, &data)) return fail("cannot read " + std::string(e->d_name));
      certificateBytes += data.size();
    }
    ::closedir(d);
  }

  const std::string out = dir + "/floor";
  if (::mkdir(out.c_str(), 0777) != 0 && errno != EEXIST) return fail("cannot create " + out);
  for (int bank = 0; bank < 2; ++bank) {
    std::vector<unsigned char> image(size_t(sizes[bank]));
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 31 + nodes + certificateBytes);
    std::string error;
    const std::string path = out + "/bank" + std::to_string(bank + 1) + ".bin";
    if (!kv::bench::durableWrite(path, image.data(), image.size(), &error)) return fail(error);
  }
  return 0;
}

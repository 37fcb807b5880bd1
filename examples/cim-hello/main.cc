// cim-hello: the smallest program on the installed CIM client layer. It
// opens an in-process repository holding the classes of a MOF file, creates
// an instance and reads it back.
//
// Usage: cim-hello FILE.mof   (hello.mof beside this file declares the class)

#include <vela/cim/OpenWBEM.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace OpenWBEM;

// `path` percent-encoded for a repository URL, where '?', '&' and '%' have a
// meaning.
static std::string urlEncoded(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '%' || c == '?' || c == '&') {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: cim-hello FILE.mof\n";
    return 2;
  }
  try {
    CIMClient client(String("memory:?mof=" + urlEncoded(argv[1])), "root/hello");

    CIMInstance greeting("Hello_Greeting");
    greeting.setProperty("Name", CIMValue("world"));
    greeting.setProperty("Text", CIMValue("Hello, world"));
    CIMObjectPath path = client.createInstance(greeting);

    CIMInstance stored = client.getInstance(path);
    std::cout << path.toString() << "\n" << stored.getPropertyValue("Text").toString() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "cim-hello: " << e.what() << "\n";
    return 1;
  }
}

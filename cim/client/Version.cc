/*
 * Reports the versions of this library and of the libraries under it; libcurl and SQLite are asked
 * at run time, while pugixml's number is fixed at compile time.
 */
#include "vela/cim/Version.h"

#include <curl/curl.h>
#include <sqlite3.h>

#include <pugixml.hpp>

namespace cim {

const char* libraryVersion() { return VELA_CIM_VERSION; }

std::string componentVersions() {
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  // A value of 1140 gives "1.14": 1140 / 1000 is 1, and 1140 % 1000 / 10 is 14.
  const int pugi = PUGIXML_VERSION;
  return std::string("libcurl ") + (curl && curl->version ? curl->version : "?") + ", SQLite " +
         sqlite3_libversion() + ", pugixml " + std::to_string(pugi / 1000) + "." +
         std::to_string(pugi % 1000 / 10);
}

}  // namespace cim
